// What the engine uses of the C library that this Emscripten's libc lacks.

#include <cstddef>

#include <sys/random.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

extern "C" {

// getrandom(2) from the browser's random source (crypto.getRandomValues,
// through getentropy, which takes at most 256 bytes a call).
ssize_t getrandom(void* buffer, size_t length, unsigned /*flags*/) {
    auto* p = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const std::size_t n = std::min<std::size_t>(256, length - done);
        if (getentropy(p + done, n) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += n;
    }
    return static_cast<ssize_t>(done);
}
}

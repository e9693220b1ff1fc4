#include "frontends/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace frontends::sdl {
namespace {

// One per process, made on first use and kept: wake() may be called from any
// thread at any time, even while no window is open.
int wakeFd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

}  // namespace

std::unique_ptr<DisplayWait> DisplayWait::open(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display || wakeFd() < 0)
        return nullptr;
    const int fd = XConnectionNumber(info.info.x11.display);
    if (fd < 0) return nullptr;
    return std::unique_ptr<DisplayWait>(new DisplayWait(fd));
#else
    (void)window;
    return nullptr;
#endif
}

DisplayWait::~DisplayWait() = default;

DisplayWait::Woke DisplayWait::wait(int ms) {
    pollfd fds[2] = {{displayFd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    int n;
    do {
        n = poll(fds, 2, ms);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return Woke::Timeout;
    if (fds[1].revents & POLLIN) {
        std::uint64_t count;
        while (read(wakeFd(), &count, sizeof count) == sizeof count) {
        }
        return Woke::Wake;
    }
    return Woke::Display;
}

void DisplayWait::wake() {
    const int fd = wakeFd();
    if (fd < 0) return;
    const std::uint64_t one = 1;
    // A full counter still wakes the reader: nothing to do when it fails.
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

}  // namespace frontends::sdl

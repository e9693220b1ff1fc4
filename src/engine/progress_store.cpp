#include "engine/progress_store.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#ifndef LUMITERA_STORE_KEY
#error "LUMITERA_STORE_KEY must be set by the build"
#endif

namespace engine {

std::int32_t MemoryProgressStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void MemoryProgressStore::setInt(const std::string& key, std::int32_t value) {
    values_[key] = value;
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// File format. All integers are little-endian.
//
//   magic "LMTRPROG" (8) | version u32 | payload size u32 | nonce u64
//   payload, obscured (payload size bytes)
//   checksum u64: keyed hash of every byte before it
//
// The payload in the clear is a count u32, then for each key in ascending
// byte order: key size u32, key bytes, value i32. The obscuring is a keystream
// drawn from the build's key and the nonce, which is fresh for every save.
// This keeps the file from being read or edited casually; it is not security.
// ---------------------------------------------------------------------------

constexpr std::uint8_t kMagic[8] = {'L', 'M', 'T', 'R', 'P', 'R', 'O', 'G'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kChecksumSize = 8;
constexpr std::size_t kEntryOverhead = 8;  // key size + value
// Far beyond any real progress; keeps a stray huge file from being read whole.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kDamagedInfix = ".damaged-";

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// The splitmix64 finaliser: a bijection with full avalanche.
std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

struct StoreKeys {
    std::uint64_t stream;
    std::uint64_t check;
};

StoreKeys deriveKeys(std::string_view key) {
    std::uint64_t h = kGolden ^ key.size();
    for (const char c : key) h = mix64(h ^ static_cast<unsigned char>(c)) + kGolden;
    // Two unrelated subkeys, so the keystream says nothing about the checksum.
    return {mix64(h ^ 0x53545245414D0001ULL), mix64(h ^ 0x434845434B000002ULL)};
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t keyedHash(std::uint64_t key, const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = mix64(key ^ size);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) h = mix64(h ^ load64(data + i)) + kGolden;
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i + k < size; ++k) tail |= std::uint64_t{data[i + k]} << (8 * k);
    h = mix64(h ^ tail ^ (std::uint64_t{size - i} << 56)) + kGolden;
    return mix64(h ^ key);
}

// XORs the keystream for (key, nonce) into data; applying it twice restores it.
void applyKeystream(std::uint64_t key, std::uint64_t nonce, std::uint8_t* data, std::size_t size) {
    const std::uint64_t base = mix64(key ^ mix64(nonce + kGolden));
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t block = mix64(mix64(base + (i / 8 + 1) * kGolden) ^ key);
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
            data[i + k] ^= static_cast<std::uint8_t>(block >> (8 * k));
        }
    }
}

// Random enough that two saves never share a nonce or a temporary name.
std::uint64_t freshRandom() {
    std::uint64_t r = 0;
    if (::getrandom(&r, sizeof r, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof r)) return r;
    static std::atomic<std::uint64_t> counter{0};
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return mix64(static_cast<std::uint64_t>(ts.tv_nsec) ^
                 static_cast<std::uint64_t>(ts.tv_sec) << 30 ^
                 static_cast<std::uint64_t>(::getpid()) << 48 ^ mix64(++counter));
}

// False when the store is too large to be read back.
bool encode(const std::map<std::string, std::int32_t>& values, const StoreKeys& keys,
            std::uint64_t nonce, Bytes& out) {
    std::size_t payload = 4;
    for (const auto& entry : values) {
        payload += kEntryOverhead + entry.first.size();
        if (kHeaderSize + payload + kChecksumSize > kMaxFileSize) return false;
    }
    out.clear();
    out.reserve(kHeaderSize + payload + kChecksumSize);
    out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
    put32(out, kVersion);
    put32(out, static_cast<std::uint32_t>(payload));
    put64(out, nonce);
    put32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        put32(out, static_cast<std::uint32_t>(key.size()));
        out.insert(out.end(), key.begin(), key.end());
        put32(out, static_cast<std::uint32_t>(value));
    }
    applyKeystream(keys.stream, nonce, out.data() + kHeaderSize, payload);
    put64(out, keyedHash(keys.check, out.data(), out.size()));
    return true;
}

// Fills `out` only when the whole file is intact.
bool decode(const Bytes& bytes, const StoreKeys& keys, std::map<std::string, std::int32_t>& out) {
    if (bytes.size() < kHeaderSize + 4 + kChecksumSize) return false;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    if (load32(bytes.data() + 8) != kVersion) return false;
    const std::size_t payload = load32(bytes.data() + 12);
    if (payload != bytes.size() - kHeaderSize - kChecksumSize) return false;
    const std::size_t body = kHeaderSize + payload;
    if (keyedHash(keys.check, bytes.data(), body) != load64(bytes.data() + body)) return false;

    Bytes plain(bytes.begin() + kHeaderSize, bytes.begin() + static_cast<std::ptrdiff_t>(body));
    applyKeystream(keys.stream, load64(bytes.data() + 16), plain.data(), plain.size());

    // The checksum already vouches for the bytes; these checks guard against a
    // file that a faulty writer produced with a valid checksum.
    std::size_t pos = 4;
    const std::uint32_t count = load32(plain.data());
    if (count > (plain.size() - pos) / kEntryOverhead) return false;
    std::map<std::string, std::int32_t> result;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (plain.size() - pos < kEntryOverhead) return false;
        const std::size_t keySize = load32(plain.data() + pos);
        pos += 4;
        if (plain.size() - pos < keySize + 4) return false;
        std::string key(reinterpret_cast<const char*>(plain.data() + pos), keySize);
        pos += keySize;
        const auto value = static_cast<std::int32_t>(load32(plain.data() + pos));
        pos += 4;
        if (!result.empty() && !(result.rbegin()->first < key)) return false;
        result.emplace_hint(result.end(), std::move(key), value);
    }
    if (pos != plain.size()) return false;
    out.swap(result);
    return true;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

enum class ReadResult { kOk, kMissing, kFailed };

ReadResult readWholeFile(const fs::path& path, Bytes& out) {
    // O_NONBLOCK so that a FIFO in the file's place cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) <= kMaxFileSize;
    out.clear();
    std::uint8_t buf[8192];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.insert(out.end(), buf, buf + n);
        ok = out.size() <= kMaxFileSize;
    }
    ::close(fd);
    return ok ? ReadResult::kOk : ReadResult::kFailed;
}

bool writeAll(int fd, const Bytes& bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFd(int fd) {
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

// Makes a rename in `dir` durable.
bool syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder at all; the rename stands there.
    const bool ok = syncFd(fd) || errno == EINVAL;
    ::close(fd);
    return ok;
}

fs::path folderOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "00000000-000000";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    }
    return text;
}

std::string hex64(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// FileProgressStore
// ---------------------------------------------------------------------------

FileProgressStore::FileProgressStore(std::filesystem::path path)
    : FileProgressStore(std::move(path), std::string_view(LUMITERA_STORE_KEY)) {}

FileProgressStore::FileProgressStore(std::filesystem::path path, std::string_view key)
    : path_(std::move(path)) {
    const StoreKeys keys = deriveKeys(key);
    streamKey_ = keys.stream;
    checkKey_ = keys.check;
    try {
        load();
    } catch (...) {
        // Only allocation can fail here; start empty like any unreadable file.
        values_.clear();
    }
}

std::int32_t FileProgressStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void FileProgressStore::setInt(const std::string& key, std::int32_t value) {
    try {
        values_[key] = value;
    } catch (...) {
        // Out of memory: the value is lost, as it would be in a crash.
    }
}

void FileProgressStore::save() {
    try {
        lastSaveOk_ = writeFile();
    } catch (...) {
        lastSaveOk_ = false;
    }
}

std::filesystem::path FileProgressStore::defaultPath() {
    try {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg != nullptr && *xdg != '\0') {
            fs::path base(xdg);
            if (base.is_absolute()) return base / "lumitera" / "progress.dat";
        }
        const char* home = std::getenv("HOME");
        if (home != nullptr && *home != '\0') {
            return fs::path(home) / ".local" / "share" / "lumitera" / "progress.dat";
        }
        return fs::path(".") / "lumitera" / "progress.dat";
    } catch (...) {
        return {};
    }
}

void FileProgressStore::load() {
    removeLeftoverTemps();
    Bytes bytes;
    switch (readWholeFile(path_, bytes)) {
        case ReadResult::kMissing:
            return;
        case ReadResult::kOk:
            if (decode(bytes, {streamKey_, checkKey_}, values_)) return;
            break;
        case ReadResult::kFailed:
            break;
    }
    values_.clear();
    damagedInPlace_ = !moveDamagedAside();
}

bool FileProgressStore::moveDamagedAside() {
    const std::string base = path_.string() + std::string(kDamagedInfix) + timeStamp();
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return false;
        if (::rename(path_.c_str(), aside.c_str()) != 0) {
            // Gone in the meantime: nothing is left to keep.
            return errno == ENOENT;
        }
        damagedCopy_ = aside;
        syncFolder(folderOf(path_));
        return true;
    }
    return false;
}

// A crash in the middle of a save leaves its temporary file behind.
void FileProgressStore::removeLeftoverTemps() const {
    const std::string name = path_.filename().string();
    if (name.empty()) return;
    const std::string prefix = name + std::string(kTempInfix);
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0) {
            leftovers.push_back(it->path());
        }
    }
    for (const fs::path& p : leftovers) ::unlink(p.c_str());
}

bool FileProgressStore::writeFile() {
    if (damagedInPlace_) {
        if (!moveDamagedAside()) return false;
        damagedInPlace_ = false;
    }

    const std::uint64_t nonce = freshRandom();
    Bytes bytes;
    if (!encode(values_, {streamKey_, checkKey_}, nonce, bytes)) return false;

    const fs::path dir = folderOf(path_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return false;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = path_.string() + std::string(kTempInfix) + std::to_string(::getpid()) + "-" +
               hex64(freshRandom());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes) && syncFd(fd);
    if (::close(fd) != 0 && errno != EINTR) ok = false;
    if (ok && ::rename(temp.c_str(), path_.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is in place; a failed folder sync only leaves it undurable.
    return syncFolder(dir);
}

}  // namespace engine

#include "engine/progress_store.h"

#include "engine/log.h"
#include "engine/store_files.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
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
    out.assign(std::begin(kMagic), std::end(kMagic));
    out.reserve(kHeaderSize + payload + kChecksumSize);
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

std::string nameOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string reason(int negativeErrno) { return std::strerror(-negativeErrno); }

const char* kindName(StoreFiles::Kind kind) {
    switch (kind) {
        case StoreFiles::Kind::kFolder: return "a folder";
        case StoreFiles::Kind::kDevice: return "a device";
        case StoreFiles::Kind::kFifo: return "a FIFO";
        case StoreFiles::Kind::kSocket: return "a socket";
        default: return "not a regular file";
    }
}

// A temporary file of this store's own saves: NAME.tmp-PID-16HEX.
bool isOurTemporary(const std::string& entry, const std::string& storeName) {
    const std::string prefix = storeName + std::string(kTempInfix);
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = entry.substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 16) return false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (i < dash ? !(c >= '0' && c <= '9')
                     : i > dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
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

// What a save keeps of a key that both the store and this instance hold.
std::int32_t mergedValue(MergeRule rule, std::int32_t stored, std::int32_t ours, bool setHere) {
    switch (rule) {
        case MergeRule::kHighest:
            return std::max(stored, ours);
        case MergeRule::kUnion:
            return stored | ours;
        case MergeRule::kLastSaved:
            break;
    }
    return setHere ? ours : stored;
}

// Holds the store's lock file locked while it lives.
class StoreLock {
public:
    StoreLock(StoreFiles& files, const std::string& path, bool wait) : files_(files) {
        fd_ = files_.openLock(path);
        if (fd_ < 0) {
            error_ = fd_;
            return;
        }
        error_ = files_.lock(fd_, wait);
    }
    ~StoreLock() {
        if (fd_ < 0) return;
        if (error_ == 0) files_.unlock(fd_);
        files_.close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // 0 when held, else -errno.
    int error() const { return error_; }

private:
    StoreFiles& files_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// FileProgressStore
// ---------------------------------------------------------------------------

FileProgressStore::FileProgressStore(std::filesystem::path path)
    : FileProgressStore(std::move(path), std::string_view(LUMITERA_STORE_KEY),
                        StoreFiles::system()) {}

FileProgressStore::FileProgressStore(std::filesystem::path path, StoreFiles& files)
    : FileProgressStore(std::move(path), std::string_view(LUMITERA_STORE_KEY), files) {}

FileProgressStore::FileProgressStore(std::filesystem::path path, std::string_view key,
                                     StoreFiles& files)
    : files_(files), path_(std::move(path)) {
    const StoreKeys keys = deriveKeys(key);
    streamKey_ = keys.stream;
    checkKey_ = keys.check;
    try {
        load();
    } catch (...) {
        // Only allocation can fail here; start empty, and save nothing over the file.
        values_.clear();
        openError_ = path_.string() + ": out of memory while reading it";
    }
}

std::int32_t FileProgressStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    std::int32_t sound = 0;
    return unsound(key, it->second, sound) ? sound : it->second;
}

void FileProgressStore::setInt(const std::string& key, std::int32_t value) {
    try {
        values_[key] = value;
        changed_.insert(key);
    } catch (...) {
        // Out of memory: the value is lost, as it would be in a crash.
    }
}

void FileProgressStore::save() {
    if (!openError_.empty()) {
        lastSaveError_ = openError_;
        return;
    }
    try {
        lastSaveError_ = saveLocked();
    } catch (...) {
        lastSaveError_ = "out of memory while saving " + file_.string();
    }
}

void FileProgressStore::takeUpStored() {
    if (!openError_.empty()) return;
    try {
        std::map<std::string, std::int32_t> stored;
        std::string error;
        if (readStored(stored, error) != Stored::kRead) return;
        makeSound(stored);
        // As a save takes up what it merged: the values that only grow.
        for (const auto& [key, value] : stored) {
            const MergeRule rule = ruleOf(key);
            if (rule == MergeRule::kLastSaved) continue;
            const auto it = values_.find(key);
            if (it == values_.end())
                values_.emplace(key, value);
            else
                it->second = mergedValue(rule, value, it->second, false);
        }
    } catch (...) {
        // Out of memory: nothing more is taken up; the next save merges it.
    }
}

bool FileProgressStore::unsound(const std::string& key, std::int32_t value, std::int32_t& defaultValue) const {
    if (!ranges_) return false;
    const std::optional<ValueRange> range = ranges_(key);
    if (!range || (value >= range->lowest && value <= range->highest)) return false;
    defaultValue = range->defaultValue;
    // Said once per key and value, however often it is read or saved.
    try {
        if (toldUnsound_.emplace(key, value).second)
            Log::debug("the saved \"" + key + "\" is " + std::to_string(value) + ", outside " +
                       std::to_string(range->lowest) + "-" + std::to_string(range->highest) + "; using " +
                       std::to_string(range->defaultValue));
    } catch (...) {
        // Out of memory: not said.
    }
    return true;
}

void FileProgressStore::makeSound(std::map<std::string, std::int32_t>& values) const {
    for (auto& [key, value] : values) {
        std::int32_t def = 0;
        if (unsound(key, value, def)) value = def;
    }
}

MergeRule FileProgressStore::ruleOf(const std::string& key) const {
    return rules_ ? rules_(key) : MergeRule::kLastSaved;
}

std::filesystem::path FileProgressStore::defaultPath(std::string* from) {
    try {
        auto said = [from](std::string text) {
            if (from) *from = std::move(text);
        };
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg != nullptr && *xdg != '\0') {
            fs::path base(xdg);
            if (base.is_absolute()) {
                said("from XDG_DATA_HOME");
                return base / "lumitera" / "progress.dat";
            }
        }
        const fs::path tail = fs::path(".local") / "share" / "lumitera" / "progress.dat";
        const char* home = std::getenv("HOME");
        if (home != nullptr && *home != '\0') {
            said("from HOME");
            return fs::path(home) / tail;
        }
        // No HOME (a service's or a cron job's environment): the home folder
        // the user database gives, as a login would set HOME; never the
        // current folder, which is wherever the app happened to be started.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && fs::path(found->pw_dir).is_absolute()) {
            said(std::string("HOME is not set: the home folder of ") + found->pw_name +
                 " in the user database");
            return fs::path(found->pw_dir) / tail;
        }
        said("neither XDG_DATA_HOME nor HOME is set, and the user database names no home folder");
        return {};
    } catch (...) {
        return {};
    }
}

std::vector<std::uint8_t> FileProgressStore::sealPayload(const std::vector<std::uint8_t>& plain,
                                                         std::uint64_t nonce) {
    const StoreKeys keys = deriveKeys(LUMITERA_STORE_KEY);
    Bytes out(std::begin(kMagic), std::end(kMagic));
    put32(out, kVersion);
    put32(out, static_cast<std::uint32_t>(plain.size()));
    put64(out, nonce);
    out.insert(out.end(), plain.begin(), plain.end());
    applyKeystream(keys.stream, nonce, out.data() + kHeaderSize, plain.size());
    put64(out, keyedHash(keys.check, out.data(), out.size()));
    return out;
}

FileProgressStore::Stored FileProgressStore::readStored(std::map<std::string, std::int32_t>& out,
                                                        std::string& error) {
    const std::string file = file_.string();
    StoreFiles::Kind kind = StoreFiles::Kind::kMissing;
    std::uint64_t size = 0;
    if (const int r = files_.stat(file, kind, size); r < 0) {
        error = file + ": cannot be looked at: " + reason(r);
        return Stored::kFailed;
    }
    if (kind == StoreFiles::Kind::kMissing) return Stored::kMissing;
    if (kind != StoreFiles::Kind::kRegular) {
        error = file + ": is " + kindName(kind) + ", not a progress file";
        return Stored::kFailed;
    }
    // Far too large to be ours; not worth reading.
    if (size > kMaxFileSize) return Stored::kDamaged;

    const int fd = files_.openRead(file);
    if (fd == -ENOENT) return Stored::kMissing;
    if (fd < 0) {
        error = file + ": cannot be read: " + reason(fd);
        return Stored::kFailed;
    }
    Bytes bytes;
    std::uint8_t buf[8192];
    long n = 0;
    while ((n = files_.read(fd, buf, sizeof buf)) > 0 && bytes.size() <= kMaxFileSize) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    files_.close(fd);
    if (n < 0) {
        error = file + ": cannot be read: " + reason(static_cast<int>(n));
        return Stored::kFailed;
    }
    return decode(bytes, {streamKey_, checkKey_}, out) ? Stored::kRead : Stored::kDamaged;
}

void FileProgressStore::load() {
    file_ = files_.resolve(path_.string());
    std::map<std::string, std::int32_t> stored;
    switch (readStored(stored, openError_)) {
        case Stored::kMissing:
            removeLeftoverTemps();
            return;
        case Stored::kRead:
            values_.swap(stored);
            removeLeftoverTemps();
            return;
        case Stored::kFailed:
            return;
        case Stored::kDamaged:
            break;
    }
    // Another instance may have just replaced it: look again under the lock.
    // Without the lock (a folder that cannot be written) the file stays where
    // it is, and the first save that can write moves it aside.
    StoreLock lock(files_, file_.string() + ".lock", true);
    if (lock.error() != 0) return;
    stored.clear();
    std::string error;
    switch (readStored(stored, error)) {
        case Stored::kRead:
            values_.swap(stored);
            break;
        case Stored::kDamaged:
            moveDamagedAside(error);
            break;
        case Stored::kFailed:
            openError_ = error;
            break;
        case Stored::kMissing:
            break;
    }
}

bool FileProgressStore::moveDamagedAside(std::string& error) {
    const std::string file = file_.string();
    const std::string base = file + std::string(kDamagedInfix) + timeStamp();
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        StoreFiles::Kind kind = StoreFiles::Kind::kMissing;
        std::uint64_t size = 0;
        if (files_.stat(aside, kind, size) != 0 || kind != StoreFiles::Kind::kMissing) continue;
        if (const int r = files_.rename(file, aside); r < 0) {
            // Gone in the meantime: nothing is left to keep.
            if (r == -ENOENT) return true;
            error = file + ": is damaged and cannot be moved aside: " + reason(r);
            return false;
        }
        damagedCopy_ = aside;
        const int dir = files_.openFolder(folderOf(file));
        if (dir >= 0) {
            files_.fsync(dir);
            files_.close(dir);
        }
        return true;
    }
    error = file + ": is damaged and there is no free name to keep it under";
    return false;
}

// A crash in the middle of a save leaves its temporary file behind. Only the
// names this store's saves give are removed, and only while no save runs.
void FileProgressStore::removeLeftoverTemps() {
    const std::string file = file_.string();
    const std::string name = nameOf(file);
    if (name.empty()) return;
    auto leftovers = [&] {
        std::vector<std::string> names, ours;
        if (files_.list(folderOf(file), names) == 0) {
            for (const std::string& entry : names) {
                if (isOurTemporary(entry, name)) ours.push_back(entry);
            }
        }
        return ours;
    };
    if (leftovers().empty()) return;
    // A save that holds the lock is writing its temporary file now.
    StoreLock lock(files_, file + ".lock", false);
    if (lock.error() != 0) return;
    for (const std::string& entry : leftovers()) files_.unlink(folderOf(file) + "/" + entry);
}

std::string FileProgressStore::syncFolder(const std::string& dir) {
    const int fd = files_.openFolder(dir);
    if (fd < 0) return "cannot sync the folder " + dir + ": " + reason(fd);
    const int r = files_.fsync(fd);
    files_.close(fd);
    // Some file systems cannot sync a folder at all; what is in it stands there.
    if (r < 0 && r != -EINVAL) return "cannot sync the folder " + dir + ": " + reason(r);
    return {};
}

// The folders up to `dir` that are missing, from the outermost in, each one
// synced into the folder that holds it before anything goes into it: until
// then a power cut may take the new folder, and the saved file with it.
std::string FileProgressStore::makeFolders(const std::string& dir) {
    std::vector<std::string> missing;
    for (std::string d = dir;;) {
        StoreFiles::Kind kind = StoreFiles::Kind::kMissing;
        std::uint64_t size = 0;
        if (const int r = files_.stat(d, kind, size); r < 0)
            return "cannot make the folder " + d + ": " + reason(r);
        if (kind == StoreFiles::Kind::kFolder) break;
        if (kind != StoreFiles::Kind::kMissing) return "cannot make the folder " + d + ": " + reason(-ENOTDIR);
        missing.push_back(d);
        const std::string parent = folderOf(d);
        if (parent == d) break;
        d = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Made meanwhile by another instance, which may not have synced it yet.
        if (const int r = files_.makeFolder(*it); r < 0 && r != -EEXIST)
            return "cannot make the folder " + *it + ": " + reason(r);
        if (std::string error = syncFolder(folderOf(*it)); !error.empty()) return error;
    }
    return {};
}

std::string FileProgressStore::saveLocked() {
    const std::string dir = folderOf(file_.string());
    if (std::string error = makeFolders(dir); !error.empty()) return error;
    StoreLock lock(files_, file_.string() + ".lock", true);
    if (lock.error() != 0)
        return "cannot lock " + file_.string() + ".lock: " + reason(lock.error());
    return writeFile();
}

std::string FileProgressStore::writeFile() {
    const std::string file = file_.string();
    const std::string dir = folderOf(file);

    // What another instance saved since: merged, never taken back.
    std::map<std::string, std::int32_t> merged;
    std::string error;
    switch (readStored(merged, error)) {
        case Stored::kFailed:
            return error;
        case Stored::kDamaged:
            merged.clear();
            if (!moveDamagedAside(error)) return error;
            break;
        case Stored::kMissing:
        case Stored::kRead:
            break;
    }
    makeSound(merged);
    makeSound(values_);
    for (const auto& [key, value] : values_) {
        const auto it = merged.find(key);
        if (it == merged.end()) {
            merged.emplace(key, value);
            continue;
        }
        it->second = mergedValue(ruleOf(key), it->second, value, changed_.count(key) != 0);
    }

    Bytes bytes;
    if (!encode(merged, {streamKey_, checkKey_}, freshRandom(), bytes))
        return "the progress is too large to save";

    std::string temp;
    int fd = -EEXIST;
    for (int attempt = 0; attempt < 8 && fd == -EEXIST; ++attempt) {
        temp = file + std::string(kTempInfix) + std::to_string(::getpid()) + "-" +
               hex64(freshRandom());
        fd = files_.createNew(temp);
    }
    if (fd < 0) return "cannot write in the folder " + dir + ": " + reason(fd);

    auto fail = [&](const std::string& what, int r) {
        files_.unlink(temp);
        return what + ": " + reason(r);
    };
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const long n = files_.write(fd, p, left);
        if (n <= 0) {
            files_.close(fd);
            return fail("cannot write a new copy of " + file, n < 0 ? static_cast<int>(n) : -EIO);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (const int r = files_.fsync(fd); r < 0) {
        files_.close(fd);
        return fail("cannot sync the new copy of " + file + " to the disk", r);
    }
    if (const int r = files_.close(fd); r < 0)
        return fail("cannot write a new copy of " + file, r);
    if (const int r = files_.rename(temp, file); r < 0)
        return fail("cannot put the new copy in place of " + file, r);

    // The new file is in place: this instance now holds what was merged.
    for (const auto& [key, value] : merged) {
        if (ruleOf(key) != MergeRule::kLastSaved) values_[key] = value;
    }
    changed_.clear();

    // Until the folder is synced the rename may not survive a power cut.
    return syncFolder(dir);
}

}  // namespace engine

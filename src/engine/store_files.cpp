/*
 * Carries out the store's file operations as POSIX calls and folds their -1 and errno into one
 * return value. Opens, reads, writes, syncs and locks that a signal interrupts are repeated until
 * they end in some other way. SystemFiles keeps no state of its own, so a descriptor it hands out
 * belongs to the caller, who gives it back through close.
 */
#include "engine/store_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace engine {

// Works on the text alone and does not ask the disk, so a slash at the end counts: "a/b/" gives
// "a/b", while "a/b" gives "a".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // Without this case "/x" would give an empty string, since nothing stands before the slash.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

// Must run straight after the system call, because a later call may overwrite errno.
int result(int r) { return r < 0 ? -errno : r; }

template <typename Call>
int retrying(Call call) {
    int r;
    do {
        r = call();
    } while (r < 0 && errno == EINTR);
    return result(r);
}

class SystemFiles final : public StoreFiles {
public:
    int stat(const std::string& path, Kind& kind, std::uint64_t& size) override {
        struct stat st {};
        size = 0;
        if (::stat(path.c_str(), &st) != 0) {
            // Set on every failure, so kind means something only once the return value is 0.
            kind = Kind::kMissing;
            // A file in place of a folder on the way: nothing is there yet.
            return errno == ENOENT || errno == ENOTDIR ? 0 : -errno;
        }
        size = static_cast<std::uint64_t>(st.st_size);
        if (S_ISREG(st.st_mode)) kind = Kind::kRegular;
        else if (S_ISDIR(st.st_mode)) kind = Kind::kFolder;
        else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) kind = Kind::kDevice;
        else if (S_ISFIFO(st.st_mode)) kind = Kind::kFifo;
        else if (S_ISSOCK(st.st_mode)) kind = Kind::kSocket;
        else kind = Kind::kOther;
        return 0;
    }

    // Follows one link per round and stops at the first path that is no link or does not exist, so
    // a dangling link still yields the place it points to. If "save/a" points to "b", the result
    // is "save/b".
    std::string resolve(const std::string& path) override {
        std::string current = path;
        // As many links as the system itself follows.
        for (int hops = 0; hops < 40; ++hops) {
            struct stat st {};
            if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
            if (n <= 0) return current;
            // readlink writes no terminating zero, so the count gives the length.
            std::string next(target, static_cast<std::size_t>(n));
            // A relative target counts from the link's folder, not from the working directory.
            if (next[0] != '/') next = folderOf(current) + "/" + next;
            current = next;
        }
        return current;
    }

    int openRead(const std::string& path) override {
        // O_NONBLOCK so that a FIFO put in the file's place cannot stall the open.
        return retrying([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    }
    // O_EXCL makes the check and the creation one step, and also refuses a symbolic link at that
    // name.
    int createNew(const std::string& path) override {
        return retrying(
            [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
    }
    int openLock(const std::string& path) override {
        return retrying([&] {
            return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        });
    }
    int openFolder(const std::string& path) override {
        return retrying([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    }

    // May return fewer bytes than asked for, and 0 at the end of the file. The loop is written out
    // because retrying would narrow the count to int.
    long read(int fd, void* buf, std::size_t size) override {
        ssize_t n;
        do {
            n = ::read(fd, buf, size);
        } while (n < 0 && errno == EINTR);
        return n < 0 ? -errno : static_cast<long>(n);
    }
    // A short count is a success too, so the caller must go on with the rest.
    long write(int fd, const void* buf, std::size_t size) override {
        ssize_t n;
        do {
            n = ::write(fd, buf, size);
        } while (n < 0 && errno == EINTR);
        return n < 0 ? -errno : static_cast<long>(n);
    }
    int fsync(int fd) override { return retrying([&] { return ::fsync(fd); }); }
    int close(int fd) override {
        // A close interrupted by a signal has still closed the descriptor.
        return ::close(fd) == 0 || errno == EINTR ? 0 : -errno;
    }
    // flock ties the lock to this open of the file, so closing its last descriptor releases it as
    // well.
    int lock(int fd, bool wait) override {
        return retrying([&] { return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)); });
    }
    int unlock(int fd) override { return retrying([&] { return ::flock(fd, LOCK_UN); }); }

    int rename(const std::string& from, const std::string& to) override {
        return result(::rename(from.c_str(), to.c_str()));
    }
    int unlink(const std::string& path) override { return result(::unlink(path.c_str())); }

    int makeFolder(const std::string& path) override {
        return ::mkdir(path.c_str(), 0700) == 0 ? 0 : -errno;
    }

    // The names come in the order the system lists them, unsorted; none are left when the folder
    // cannot be opened.
    int list(const std::string& folder, std::vector<std::string>& names) override {
        names.clear();
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return -errno;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        return 0;
    }
};

}  // namespace

StoreFiles& StoreFiles::system() {
    static SystemFiles files;
    return files;
}

}  // namespace engine

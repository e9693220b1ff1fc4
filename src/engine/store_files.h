#pragma once
// The file operations the progress store performs, behind one interface, so
// that tests can record their order, make any of them fail and build the
// files a machine would find after a power cut at any point of a save.
//
// Every call returns 0 (or a descriptor, or a count) on success and -errno on
// failure, like the system calls they stand for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class StoreFiles {
public:
    enum class Kind { kMissing, kRegular, kFolder, kDevice, kFifo, kSocket, kOther };

    virtual ~StoreFiles() = default;

    // What is at `path`, following symbolic links.
    virtual int stat(const std::string& path, Kind& kind, std::uint64_t& size) = 0;
    // `path` with every symbolic link of its last part followed: the file a
    // save must replace so that the link stays. `path` itself when it is none.
    virtual std::string resolve(const std::string& path) = 0;

    virtual int openRead(const std::string& path) = 0;
    // Creates a new file for writing (fails when it exists), mode 0600.
    virtual int createNew(const std::string& path) = 0;
    // Opens or creates the lock file.
    virtual int openLock(const std::string& path) = 0;
    virtual int openFolder(const std::string& path) = 0;

    virtual long read(int fd, void* buf, std::size_t size) = 0;
    virtual long write(int fd, const void* buf, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    // An exclusive advisory lock on the open lock file; `wait` false gives
    // -EWOULDBLOCK at once when another holds it.
    virtual int lock(int fd, bool wait) = 0;
    virtual int unlock(int fd) = 0;

    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // Makes one folder (mode 0700) in a folder that exists; -EEXIST when
    // something is there.
    virtual int makeFolder(const std::string& path) = 0;
    virtual int list(const std::string& folder, std::vector<std::string>& names) = 0;

    // The machine's own files.
    static StoreFiles& system();
};

// The folder that holds `path`: "." for a bare name, "/" for one at the root.
std::string folderOf(const std::string& path);

}  // namespace engine

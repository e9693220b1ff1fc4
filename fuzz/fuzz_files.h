/*
 * Answers the store's file calls from a map of full path to bytes, with /f as the one folder.
 * Opening hands out a number tied to a path and a read position, and read and write look the bytes
 * up by that path on each call. Failures return a negative errno value. The map is public, so a
 * caller can plant a file before the store opens and inspect what remains.
 */
#pragma once
// One progress file held in memory, for the store's fuzz target: every
// operation of the store works on it, nothing touches the disk.

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/store_files.h"

namespace fuzzing {

class OneFolderFiles final : public engine::StoreFiles {
public:
    std::map<std::string, std::string> files;  // full path -> bytes

    int stat(const std::string& path, Kind& kind, std::uint64_t& size) override {
        auto it = files.find(path);
        // A missing path is still a success here: the kind carries the answer, not the return
        // value.
        kind = it == files.end() ? (path == "/f" ? Kind::kFolder : Kind::kMissing) : Kind::kRegular;
        size = it == files.end() ? 0 : it->second.size();
        return 0;
    }
    std::string resolve(const std::string& path) override { return path; }
    int openRead(const std::string& path) override {
        if (!files.count(path)) return -ENOENT;
        return open(path, false);
    }
    int createNew(const std::string& path) override {
        if (files.count(path)) return -EEXIST;
        // Indexing alone creates the empty entry, so the file exists before its first write.
        files[path];
        return open(path, true);
    }
    int openLock(const std::string& path) override {
        files[path];
        return open(path, true);
    }
    int openFolder(const std::string&) override { return open("", false); }
    long read(int fd, void* buf, std::size_t size) override {
        Open& o = fds_[fd];
        const std::string& data = files[o.path];
        // The inner min keeps the unsigned subtraction from wrapping. With 10 bytes, position 8
        // and size 4, it gives 2; at position 10 it gives 0, the end of the file.
        const std::size_t n = std::min(size, data.size() - std::min(data.size(), o.pos));
        std::memcpy(buf, data.data() + o.pos, n);
        o.pos += n;
        return static_cast<long>(n);
    }
    long write(int fd, const void* buf, std::size_t size) override {
        files[fds_[fd].path].append(static_cast<const char*>(buf), size);
        return static_cast<long>(size);
    }
    int fsync(int) override { return 0; }
    int close(int fd) override {
        fds_.erase(fd);
        return 0;
    }
    int lock(int, bool) override { return 0; }
    int unlock(int) override { return 0; }
    int rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return -ENOENT;
        std::string bytes = std::move(it->second);
        // Erased before the target is assigned, so renaming a path to itself keeps its bytes.
        files.erase(it);
        files[to] = std::move(bytes);
        return 0;
    }
    int unlink(const std::string& path) override { return files.erase(path) ? 0 : -ENOENT; }
    int makeFolder(const std::string&) override { return -EEXIST; }
    int list(const std::string&, std::vector<std::string>& names) override {
        names.clear();
        // Drops the leading "/f/", so "/f/progress.dat" is listed as "progress.dat"; a key shorter
        // than three characters would throw.
        for (const auto& f : files) names.push_back(f.first.substr(3));
        return 0;
    }

private:
    struct Open {
        std::string path;
        std::size_t pos = 0;
    };
    int open(const std::string& path, bool) {
        fds_[next_] = {path};
        return next_++;
    }
    std::map<int, Open> fds_;
    int next_ = 3;
};

}  // namespace fuzzing

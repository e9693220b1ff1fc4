#pragma once
// Helpers for the story tests: a private copy of the committed data to plant
// faults in, and running a command in-process with its output captured.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/story_commands.h"
#include "story/checks/story_loader.h"

namespace story::testing {

inline std::filesystem::path committedData() {
    return LUMITERA_DATA_DIR;
}
inline std::filesystem::path fixtures() {
    return std::filesystem::path(LUMITERA_TEST_FIXTURES) / "story";
}

// The committed data, loaded once; null (with the faults printed) when it
// does not load.
inline const Story* committedStory() {
    static const LoadResult result = [] {
        LoadResult r = loadStory(committedData());
        printDiagnostics(std::cerr, r.diagnostics);
        return r;
    }();
    return result.story ? &*result.story : nullptr;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The entries of a script, without their line feeds.
inline std::vector<std::string> splitEntries(const std::string& bytes) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        entries.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

inline std::string joinEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (const auto& e : entries) out += e + "\n";
    return out;
}

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("lumitera-story-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A copy of the committed data in a temp folder: the files beside the
// scripts and the screen layouts, whose names the cue sheets use.
class DataCopy : public TempDir {
  public:
    DataCopy() {
        for (const auto& entry : std::filesystem::directory_iterator(committedData())) {
            if (entry.is_regular_file()) {
                std::filesystem::copy_file(entry.path(), path() / entry.path().filename());
            }
        }
        std::filesystem::copy(committedData() / "layouts", path() / "layouts");
    }

    std::filesystem::path file(const std::string& name) const { return path() / name; }
    std::string read(const std::string& name) const { return readFile(file(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        writeFile(file(name), bytes);
    }
    // Rewrites a script's entries.
    void editEntries(const std::string& name,
                     const std::function<void(std::vector<std::string>&)>& edit) const {
        auto entries = splitEntries(read(name));
        edit(entries);
        write(name, joinEntries(entries));
    }
    // Replaces the first occurrence of `from` in a file; false when absent.
    bool replace(const std::string& name, const std::string& from, const std::string& to) const {
        std::string bytes = read(name);
        const auto at = bytes.find(from);
        if (at == std::string::npos) return false;
        bytes.replace(at, from.size(), to);
        write(name, bytes);
        return true;
    }
};

// The 1-based line of the first occurrence of `needle` in a file, or 0.
inline int lineOfText(const std::filesystem::path& p, const std::string& needle) {
    const std::string bytes = readFile(p);
    const auto at = bytes.find(needle);
    if (at == std::string::npos) return 0;
    return 1 +
           static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n'));
}

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;

    std::vector<std::string> errLines() const { return splitEntries(err); }
};

// Runs a command function with std::cout and std::cerr captured.
inline CommandRun capture(const std::function<int()>& command) {
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    CommandRun run;
    run.status = command();
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// `lumitera check --data DIR`, in-process.
inline CommandRun runCheck(const std::filesystem::path& dir) {
    return capture([&] { return runCheckCommand(dir); });
}

// The messages of `run` reported at FILE:LINE, without that prefix.
inline std::vector<std::string> messagesAt(const CommandRun& run, const std::filesystem::path& file,
                                           int line) {
    const std::string prefix = file.string() + ":" + std::to_string(line) + ": ";
    std::vector<std::string> found;
    for (const auto& l : run.errLines()) {
        if (l.rfind(prefix, 0) == 0) found.push_back(l.substr(prefix.size()));
    }
    return found;
}

}  // namespace story::testing

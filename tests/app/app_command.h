#pragma once
// Running a built program as a user types it at a shell: its exit status,
// what it printed on each stream, and the scratch folder it ran in.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/app_run.h"

namespace apptest {

struct Run {
    int status = -1;
    std::string out, err;
    std::filesystem::path dir;

    int errLines() const {
        int n = 0;
        for (char c : err) n += c == '\n';
        return n;
    }
};

inline std::string slurp(const std::filesystem::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// Runs `command` (a shell command line; DIR in it stands for a fresh
// scratch folder) with no standard input; out and err are kept outside DIR so
// that what the program wrote into DIR can be told apart. A program that
// would run on (a window nobody sees) is killed after 10 s.
inline Run run(std::string command) {
    Run r;
    r.dir = testsupport::scratchDir("cli");
    const std::string dir = r.dir.string();
    for (std::size_t at; (at = command.find("DIR")) != std::string::npos;)
        command.replace(at, 3, dir);
    const std::filesystem::path streams = r.dir.string() + ".streams";
    std::filesystem::create_directories(streams);
    command +=
        " >" + (streams / "out").string() + " 2>" + (streams / "err").string() + " </dev/null";
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(streams / "out");
    r.err = slurp(streams / "err");
    std::filesystem::remove_all(streams);
    return r;
}

inline std::string lumitera(const std::string& args) {
    return std::string("timeout -s KILL 10 '") + LUMITERA_BINARY + "' " + args;
}

}  // namespace apptest

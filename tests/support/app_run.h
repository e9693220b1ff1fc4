#pragma once
// Running the `lumitera` program from a test: a scratch folder per run, the
// exit status, the trace it wrote as JSON Lines and what it said on stderr.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::filesystem::path scratchDir(const std::string& what) {
    static int n = 0;
    auto d = std::filesystem::temp_directory_path() /
             ("lumitera-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++n));
    std::filesystem::create_directories(d);
    return d;
}

struct AppRun {
    int status = -1;
    std::vector<nlohmann::json> trace;  // DIR/trace.jsonl, when the run wrote one
    std::string err;
    std::filesystem::path dir;

    std::vector<nlohmann::json> events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& l : trace)
            if (l["ev"] == ev) out.push_back(l);
        return out;
    }
};

// Runs the shell command, its stderr to DIR/err.txt and no stdin.
inline AppRun runApp(std::string command, const std::filesystem::path& dir) {
    AppRun r;
    r.dir = dir;
    command += " 2>" + (dir / "err.txt").string() + " </dev/null";
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream t(dir / "trace.jsonl");
    for (std::string line; std::getline(t, line);) r.trace.push_back(nlohmann::json::parse(line));
    std::stringstream e;
    e << std::ifstream(dir / "err.txt").rdbuf();
    r.err = e.str();
    return r;
}

// A script that plays day 1 of the committed story through its first answer into the bad
// end it leads to; the result screen then shows the loaded interstitial at
// once.
inline std::string playToTheFirstResultScreen() {
    // Day 1: seven pages to the first choice, the first answer, eighteen
    // pages to its bad end (line 25), and the wait for the result screen.
    auto turns = [](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += "wait 0.3\ntap NextPage\ntap NextPage\n";
        return t;
    };
    return "frames 1\n" + turns(7) + "wait 0.8\ntap Sentaku1\n" + turns(18) + "wait 3\n";
}

}  // namespace testsupport

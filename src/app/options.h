#pragma once
// Command-line options of lumitera.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    enum class Mode { Window, Headless, Help };
    Mode mode = Mode::Window;
    std::string script = "-";  // headless: script file, "-" for standard input
    std::string trace;         // trace file, "-" for standard output; headless default "-"
    float dt = 1.0f / 60.0f;   // headless frame time
    std::optional<std::uint64_t> seed;
    std::string store;    // progress file; default in the user's data folder
    std::string data;     // data folder; default the installed or source data/
    std::string layouts;  // layout folder; default DATA/layouts
    std::string screen = "StartAdmob";
    bool verbose = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // non-empty: print it with the usage and exit 2
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
const char* usage();

}  // namespace app

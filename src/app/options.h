#pragma once
// The command line of lumitera: the app (window or headless) and the
// writer's commands `check`, `routes`, `map` and `renumber`, read by one parser.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace app {

struct Options {
    enum class Mode { Window, Headless, Check, Routes, Map, Renumber };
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
    // phone stand-ins, both front-ends
    std::string ads;     // ads stand-in settings, e.g. "banner=fail,latency=1"
    std::string review;  // review stand-in settings, e.g. "fail-request,frames=5"
    engine::DisplayMetrics display;  // the phone display the canvas stands for
    std::string assets;  // pictures and sounds; default the installed or build assets/
    // window only
    std::string font;        // font file; default found with fontconfig
    std::string screenshot;  // PNG of the canvas after `frames` frames
    std::optional<long> frames;  // quit after this many frames
    int windowWidth = 540;
    int windowHeight = 960;
    // routes and map
    std::optional<int> day;  // walk or draw only this day
    // map only: files to write, "-" for standard output
    std::string mapSvg;
    std::string mapDot;
    // renumber: the day (in `day`), the first line moved and by how much
    std::int32_t renumberFrom = 0;
    std::int32_t renumberBy = 0;
};

// What the command line asks for: options to run with, or an end at once
// (help or the version on standard output with status 0, or one line on
// standard error with status 2).
struct ParsedOptions {
    Options options;
    bool finished = false;
    int status = 0;
    std::string text;  // when finished: what to print, ending in a new line
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
// "WIDTHxHEIGHT@SCALE[,safe=W]"; none when malformed.
std::optional<engine::DisplayMetrics> parseDisplay(const std::string& text);

}  // namespace app

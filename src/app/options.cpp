#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

const char* usage() {
    return "usage: lumitera [--data DIR] [--store FILE] [--seed N] [--verbose]\n"
           "       lumitera [--window WxH] [--screenshot FILE] [--frames N] [--script FILE] ...\n"
           "       lumitera --headless [--script FILE|-] [--trace FILE|-] [--dt SECONDS] ...\n"
           "       lumitera check [--data DIR]\n"
           "       lumitera routes [--data DIR] [--day N]\n"
           "options:\n"
           "  --headless        run without a window, steered by a script, writing a trace\n"
           "  --script FILE     script to play ('-' reads standard input; the headless default)\n"
           "  --trace FILE      trace as JSON Lines ('-' writes standard output, the headless default)\n"
           "  --dt SECONDS      headless frame time (default 1/60)\n"
           "  --seed N          seed of the random source, for reproducible runs\n"
           "  --store FILE      progress file (default: $XDG_DATA_HOME/lumitera/progress.dat)\n"
           "  --data DIR        story data folder (default: the installed data)\n"
           "  --layouts DIR     screen layouts (default: DATA/layouts)\n"
           "  --screen NAME     first screen (default: StartAdmob)\n"
           "  --verbose         debug log on standard error\n"
           "  --ads SETTINGS    ads stand-in: banner=ok|fail, interstitial=ok|fail|never,\n"
           "                    latency=S, close=S|manual, comma-separated\n"
           "  --review SETTINGS review stand-in: ok|fail-request|fail-launch[,frames=N]\n"
           "  --display WxH@S[,safe=W]  the phone display (default 1080x1920@2.625)\n"
           "window options:\n"
           "  --window WxH      first size of the window (default 540x960)\n"
           "  --assets DIR      pictures and sounds (default: the installed assets)\n"
           "  --font FILE       font of the labels (default: found with fontconfig)\n"
           "  --frames N        quit after N frames\n"
           "  --screenshot FILE save the canvas as PNG and quit: after --frames, else once the\n"
           "                    first page is drawn whole (its fade-in over)\n";
}

std::optional<engine::DisplayMetrics> parseDisplay(const std::string& text) {
    engine::DisplayMetrics d;
    int w = 0, h = 0, safe = -1, used = 0;
    float scale = 0;
    // WIDTHxHEIGHT@SCALE, then optionally ,safe=W
    if (std::sscanf(text.c_str(), "%dx%d@%f%n", &w, &h, &scale, &used) != 3) return std::nullopt;
    std::string rest = text.substr(static_cast<std::size_t>(used));
    if (!rest.empty()) {
        int more = 0;
        if (std::sscanf(rest.c_str(), ",safe=%d%n", &safe, &more) != 1 ||
            static_cast<std::size_t>(more) != rest.size())
            return std::nullopt;
    }
    if (w <= 0 || h <= 0 || !(scale > 0) || safe < -1 || safe > w) return std::nullopt;
    d.width = w;
    d.height = h;
    d.scale = scale;
    d.safeWidth = safe < 0 ? w : safe;
    return d;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    bool traceGiven = false;
    bool scriptGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                out.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.mode = Options::Mode::Headless;
        } else if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::Help;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--script") {
            if (auto v = value("a file name or -")) o.script = *v, scriptGiven = true;
        } else if (a == "--trace") {
            if (auto v = value("a file name or -")) o.trace = *v, traceGiven = true;
        } else if (a == "--dt") {
            if (auto v = value("a number of seconds")) {
                char* end = nullptr;
                errno = 0;
                double d = std::strtod(v->c_str(), &end);
                if (errno || end != v->c_str() + v->size() || !std::isfinite(d) || d <= 0 || d > 1)
                    out.error = "--dt needs a number of seconds above 0 and at most 1";
                else
                    o.dt = static_cast<float>(d);
            }
        } else if (a == "--seed") {
            if (auto v = value("a whole number")) {
                char* end = nullptr;
                errno = 0;
                unsigned long long s = std::strtoull(v->c_str(), &end, 10);
                if (errno || v->empty() || end != v->c_str() + v->size() || (*v)[0] == '-')
                    out.error = "--seed needs a whole number of 0 or more";
                else
                    o.seed = s;
            }
        } else if (a == "--ads") {
            if (auto v = value("ads settings")) o.ads = *v;
        } else if (a == "--review") {
            if (auto v = value("review settings")) o.review = *v;
        } else if (a == "--display") {
            if (auto v = value("WIDTHxHEIGHT@SCALE[,safe=W]")) {
                if (auto d = parseDisplay(*v))
                    o.display = *d;
                else
                    out.error = "--display needs WIDTHxHEIGHT@SCALE[,safe=W], e.g. 1080x1920@2.625";
            }
        } else if (a == "--store") {
            if (auto v = value("a file name")) o.store = *v;
        } else if (a == "--data") {
            if (auto v = value("a folder")) o.data = *v;
        } else if (a == "--layouts") {
            if (auto v = value("a folder")) o.layouts = *v;
        } else if (a == "--screen") {
            if (auto v = value("a screen name")) o.screen = *v, o.screenGiven = true;
        } else if (a == "--assets") {
            if (auto v = value("a folder")) o.assets = *v;
        } else if (a == "--font") {
            if (auto v = value("a font file")) o.font = *v;
        } else if (a == "--screenshot") {
            if (auto v = value("a file name")) o.screenshot = *v;
        } else if (a == "--frames") {
            if (auto v = value("a whole number")) {
                char* end = nullptr;
                errno = 0;
                long n = std::strtol(v->c_str(), &end, 10);
                if (errno || v->empty() || end != v->c_str() + v->size() || n < 1)
                    out.error = "--frames needs a whole number of 1 or more";
                else
                    o.frames = n;
            }
        } else if (a == "--window") {
            if (auto v = value("a size WxH")) {
                int w = 0, h = 0;
                char tail = 0;
                if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 ||
                    w > 16384 || h > 16384)
                    out.error = "--window needs a size such as 540x960";
                else
                    o.windowWidth = w, o.windowHeight = h;
            }
        } else {
            out.error = "unknown option '" + a + "'";
        }
        if (!out.error.empty()) return out;
    }
    if (o.mode == Options::Mode::Headless && !traceGiven) o.trace = "-";
    if (o.mode == Options::Mode::Headless && (!o.screenshot.empty() || o.frames))
        out.error = "--screenshot and --frames are for the window; a headless script saves "
                    "the canvas with `screenshot FILE`";
    // The window plays interactively unless it is given a script.
    if (o.mode == Options::Mode::Window && !scriptGiven) o.script.clear();
    return out;
}

}  // namespace app

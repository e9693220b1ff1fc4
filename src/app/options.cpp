#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

const char* usage() {
    return "usage: lumitera [--data DIR] [--store FILE] [--seed N] [--verbose]\n"
           "       lumitera --headless [--script FILE|-] [--trace FILE|-] [--dt SECONDS] ...\n"
           "       lumitera check [--data DIR]\n"
           "       lumitera routes [--data DIR] [--day N]\n"
           "options:\n"
           "  --headless        run without a window, steered by a script, writing a trace\n"
           "  --script FILE     headless script ('-' reads standard input, the default)\n"
           "  --trace FILE      trace as JSON Lines ('-' writes standard output, the headless default)\n"
           "  --dt SECONDS      headless frame time (default 1/60)\n"
           "  --seed N          seed of the random source, for reproducible runs\n"
           "  --store FILE      progress file (default: $XDG_DATA_HOME/lumitera/progress.dat)\n"
           "  --data DIR        story data folder (default: the installed data)\n"
           "  --layouts DIR     screen layouts (default: DATA/layouts)\n"
           "  --screen NAME     first screen (default: StartAdmob)\n"
           "  --verbose         debug log on standard error\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    bool traceGiven = false;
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
            if (auto v = value("a file name or -")) o.script = *v;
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
        } else if (a == "--store") {
            if (auto v = value("a file name")) o.store = *v;
        } else if (a == "--data") {
            if (auto v = value("a folder")) o.data = *v;
        } else if (a == "--layouts") {
            if (auto v = value("a folder")) o.layouts = *v;
        } else if (a == "--screen") {
            if (auto v = value("a screen name")) o.screen = *v;
        } else {
            out.error = "unknown option '" + a + "'";
        }
        if (!out.error.empty()) return out;
    }
    if (o.mode == Options::Mode::Headless && !traceGiven) o.trace = "-";
    return out;
}

}  // namespace app

/*
 * Turns the argument list into a CommandLine in two stages: a loop reads the options one at a time
 * into the fields, then the checks after it decide whether the combination makes sense. A fault at
 * either stage sets the error text and returns nothing, and the first one found ends the parse.
 * Reading starts at element 0, so the list must not hold the program's name.
 */
#include "assetgen/command_line.h"

#include <charconv>

namespace assetgen {

const char* CommandLine::usage() {
    return "usage: lumitera-assetgen --cast CAST.json --out DIR [--jobs N]\n"
           "       lumitera-assetgen --icons DIR\n"
           "       lumitera-assetgen --cast CAST.json --music-levels [--jobs N]\n"
           "       lumitera-assetgen --help | --version\n"
           "Paints the pictures and synthesises the music and sounds named in the cast sheet,\n"
           "plus the interface pieces, into DIR. The same sheet always gives the same bytes.\n"
           "--icons paints the desktop icon in every theme size, as DIR/NxN/apps/lumitera.png.\n"
           "--music-levels composes every piece of music and prints its tempo, loudness, peak\n"
           "and loop seam (the level of its first 200 ms against its last), writing nothing;\n"
           "it exits 1 when a seam is more than 1 dB.\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --name=value is --name value.
        const std::size_t eq = args[i].rfind("--", 0) == 0 ? args[i].find('=') : std::string::npos;
        // Without an equals sign eq is npos and substr keeps the whole argument; --jobs=4 gives a
        // as --jobs and joined as 4.
        const std::string a = args[i].substr(0, eq);
        std::string joined;
        if (eq != std::string::npos) joined = args[i].substr(eq + 1);
        auto value = [&](const char* what) -> const std::string* {
            if (eq != std::string::npos) return &joined;
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            // Stepping i here makes the loop skip the value. Whatever follows is taken, even
            // another option: --cast --out sets cast to --out.
            return &args[++i];
        };
        if (a == "--cast") {
            const std::string* v = value("a file");
            if (!v) return std::nullopt;
            cl.cast = *v;
        } else if (a == "--out") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            cl.out = *v;
        } else if (a == "--icons") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            cl.icons = *v;
        } else if (a == "--music-levels") {
            if (eq != std::string::npos) {
                error = "--music-levels takes no value";
                return std::nullopt;
            }
            cl.musicLevels = true;
        } else if (a == "--jobs") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            int n = 0;
            const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // from_chars stops at the first character that is no digit, so the end check is what
            // refuses 8x; a number too big for int shows up in ec.
            if (ec != std::errc() || end != v->data() + v->size() || n < 1 || n > 256) {
                error = "--jobs wants a whole number from 1 to 256, not \"" + *v + "\"";
                return std::nullopt;
            }
            cl.jobs = n;
        } else {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Tested first, because an icon run needs neither sheet nor output folder and would fail the
    // last check.
    if (!cl.icons.empty() && cl.cast.empty() && cl.out.empty()) return cl;
    if (cl.musicLevels) {
        if (cl.cast.empty() || !cl.out.empty() || !cl.icons.empty()) {
            error = "--music-levels takes --cast alone (and --jobs)";
            return std::nullopt;
        }
        return cl;
    }
    // An empty path counts as not given, so --out= lands here too.
    if (cl.cast.empty() || cl.out.empty()) {
        error = "both --cast and --out are needed";
        return std::nullopt;
    }
    return cl;
}

}  // namespace assetgen

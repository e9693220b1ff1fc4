/*
 * Turns the words of the command line into one set of options, or into a text and an exit status
 * when the run is to end at once. CLI11 splits the words first, storing names and paths straight
 * into the options and keeping values that have a range as raw strings. Then the command or
 * front-end is settled, words that nothing took are refused, and the raw strings that were given
 * are checked and converted. The first fault ends the reading, so the options are fit to run with
 * only while `finished` is false.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>

#include "engine/typed_number.h"
#include "services/ads_stand_in.h"
#include "services/review_stand_in.h"

namespace app {
namespace {

// The options whose values are read here rather than by the parser, so that
// a bad one is named with what it needs.
struct Values {
    // An option that was not given leaves its string empty, but so may one given an empty value.
    // That is why checkValues asks `given` first instead of testing for an empty string.
    std::string dt, seed, display, frames, window, ads, review, day;
};

// The ranges of what a frame time and a display may be: a frame of a
// ten-thousandth of a second to one of a second; sides of a screen or a
// window up to 16384 pixels (the largest texture a renderer is asked for);
// the pixels per point of a phone's display, with a margin either side.
constexpr double kMinDt = 0.0001, kMaxDt = 1;
constexpr int kMaxSide = 16384;
constexpr double kMinScale = 0.5, kMaxScale = 10;

// "WIDTHxHEIGHT" at the start of `text`, each side 1..kMaxSide; `rest` is
// where the text goes on after it.
struct Size {
    int width, height;
    std::size_t rest;
};
std::optional<Size> parseSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    std::size_t end = x + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const auto w = engine::typedWholeNumber(std::string_view(text).substr(0, x), kMaxSide);
    const auto h = engine::typedWholeNumber(std::string_view(text).substr(x + 1, end - x - 1), kMaxSide);
    // The upper bound went into the two calls above, so only the lower one is left to test. It
    // keeps a size of 0 from reaching a window or a display.
    if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
    return Size{static_cast<int>(*w), static_cast<int>(*h), end};
}

// What a front-end understands that the other does not.
constexpr const char* kWindowOnly[] = {"--window", "--font", "--frames", "--screenshot"};
constexpr const char* kHeadlessOnly[] = {"--dt"};

// Reads the values given (`given` tells which) into `o`; the first fault as
// one line, else empty.
template <typename Given>
std::string checkValues(const Values& v, const Given& given, Options& o) {
    if (given("--dt")) {
        // Below a ten-thousandth of a second a frame barely moves the clock
        // (1e-300 is 0 as a float): `wait 1` would never end.
        const auto d = engine::typedDecimal(v.dt);
        if (!d || *d < kMinDt || *d > kMaxDt)
            return "--dt needs a number of seconds from 0.0001 to 1, not '" + v.dt + "'";
        o.dt = static_cast<float>(*d);
    }
    if (given("--store")) {
        // An empty name would fall back to the user's own progress file; a
        // name ending in a slash is a folder, which no save can replace.
        if (o.store.empty()) return "--store needs the name of a file";
        // `filename()` is the part after the last slash: "saves/" gives an empty name and
        // "saves/.." gives "..", so both are refused, while "saves/a.dat" gives "a.dat" and
        // passes. Only the text is looked at here, not the disk.
        const std::string last = std::filesystem::path(o.store).filename().string();
        if (last.empty() || last == "." || last == "..")
            return "--store needs a file, not a folder: '" + o.store + "'";
    }
    if (given("--seed")) {
        // strtoull skips leading spaces and takes a sign, and would turn "-1" into the largest
        // 64-bit value. Requiring digits alone rules out both.
        const bool digits = !v.seed.empty() && v.seed.find_first_not_of("0123456789") == std::string::npos;
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so a value left by an
        // earlier call would look like a fault. With it cleared, 18446744073709551615 is accepted
        // and one more is refused as out of range.
        errno = 0;
        const unsigned long long s = std::strtoull(v.seed.c_str(), &end, 10);
        if (!digits || errno || end != v.seed.c_str() + v.seed.size())
            return "--seed needs a whole number of 0 or more";
        o.seed = s;
    }
    if (given("--display")) {
        const auto d = parseDisplay(v.display);
        if (!d)
            return "--display needs WIDTHxHEIGHT@SCALE[,safe=W] (sides 1 to 16384 pixels, scale 0.5 "
                   "to 10, safe 0 to WIDTH), e.g. 1080x1920@2.625, not '" +
                   v.display + "'";
        o.display = *d;
    }
    if (given("--frames")) {
        // The bound is the largest `long`, so the cast below cannot lose anything, whatever the
        // width of `long` on the platform.
        const auto n = engine::typedWholeNumber(v.frames, std::numeric_limits<long>::max());
        if (!n || *n < 1) return "--frames needs a whole number of 1 or more";
        o.frames = static_cast<long>(*n);
    }
    if (given("--window")) {
        const auto size = parseSize(v.window);
        // The size must use up the whole text: "540x960" ends at 7, its length, but "540x960@2"
        // stops at 7 of 9 characters and is refused.
        if (!size || size->rest != v.window.size())
            return "--window needs a size such as 540x960 (sides 1 to 16384)";
        o.windowWidth = size->width;
        o.windowHeight = size->height;
    }
    if (given("--day")) {
        // Which days there are is the story's to say; the command checks it.
        const bool digits = !v.day.empty() && v.day.size() <= 6 && v.day[0] != '0' &&
                            v.day.find_first_not_of("0123456789") == std::string::npos;
        // At most six digits are let through, so the largest value is 999999 and the `stoi` below
        // can neither throw nor overflow. A leading zero is refused, which rules out "0" as well
        // as "01".
        if (!digits) return "--day needs the number of a day of the story (1, 2, ...), not '" + v.day + "'";
        o.day = std::stoi(v.day);
    }
    // The stand-ins read their settings again when they are made; a bad one
    // is refused here, before anything opens.
    std::string error;
    // These two run whether or not the options were given. The parsed settings are dropped and
    // only the texts are kept, since PhoneStandIns::create parses them anew from the options.
    if (!services::AdsSettings::parse(v.ads, error)) return "--ads: " + error;
    if (!services::ReviewSettings::parse(v.review, error)) return "--review: " + error;
    o.ads = v.ads;
    o.review = v.review;
    // An empty string means that no fault was found.
    return {};
}

// The first word that no option took: an unknown option or a stray word.
std::string leftOver(const std::vector<std::string>& remaining) {
    // Only the first word is reported, even when several are left.
    if (remaining.empty()) return {};
    const std::string& a = remaining.front();
    // A lone "-" counts as a stray word, not as an option. The value is cut off after '=', so
    // "--colour=red" is named as '--colour'; without a '=' `find` gives npos and the whole word is
    // kept.
    if (a.size() > 1 && a[0] == '-') return "unknown option '" + a.substr(0, a.find('=')) + "'";
    return "unexpected argument '" + a + "'";
}

constexpr const char* kDescription =
    "ルミテラ (Lumitera): a branching novel told over days.\n"
    "Without a command it opens the window; with --headless it runs without one,\n"
    "steered by a script and writing a trace.";

}  // namespace

std::optional<engine::DisplayMetrics> parseDisplay(const std::string& text) {
    // WIDTHxHEIGHT@SCALE, then optionally ,safe=W
    const auto size = parseSize(text);
    // The length is tested before the character is read, so a bare "1080x1920", which ends right
    // after its height, is turned down without reading past the text.
    if (!size || size->rest >= text.size() || text[size->rest] != '@') return std::nullopt;
    const std::string rest = text.substr(size->rest + 1);
    const std::size_t comma = rest.find(',');
    // For "2.625,safe=1000" the comma is at 5 and the scale is read from "2.625". Without a comma
    // npos makes `substr` take all of the rest, so one call serves both forms.
    const auto scale = engine::typedDecimal(std::string_view(rest).substr(0, comma));
    if (!scale || *scale < kMinScale || *scale > kMaxScale) return std::nullopt;
    engine::DisplayMetrics d;
    d.width = size->width;
    d.height = size->height;
    d.scale = static_cast<float>(*scale);
    // Without ",safe=W" the whole width counts as safe; the part below only replaces this value.
    d.safeWidth = size->width;
    if (comma != std::string::npos) {
        const std::string_view safe = std::string_view(rest).substr(comma + 1);
        if (safe.substr(0, 5) != "safe=") return std::nullopt;
        // The width itself is the upper bound, so the safe part cannot be wider than the display.
        // Zero is allowed here, unlike for the sides.
        const auto w = engine::typedWholeNumber(safe.substr(5), size->width);
        if (!w) return std::nullopt;
        d.safeWidth = static_cast<int>(*w);
    }
    return d;
}

// `args` holds the words after the program's name: a command is looked for in args[0]. Faults in
// the words are not thrown to the caller but come back as a finished result with status 2.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    Values v;

    CLI::App app(kDescription, "lumitera");
    app.set_version_flag("--version", std::string("lumitera ") + LUMITERA_VERSION);
    // A repeated option takes its last value, as a shell alias expects.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Words that CLI11 does not know are kept in `remaining()` instead of ending the parse with
    // its own message. leftOver then names them in the app's words; the subcommands below do the
    // same for theirs.
    app.allow_extras();
    app.footer(
        "Commands have their own help: lumitera check --help, lumitera routes --help,\n"
        "lumitera map --help.");

    const char* both = "Both front-ends";
    // Kept out of Options because it only chooses the mode, and that is set once it is known that
    // no command was named.
    bool headless = false;
    app.add_flag("--headless", headless,
                 "Run without a window, steered by a script, writing a trace");
    app.add_option("--script", o.script,
                   "Script to play ('-' reads standard input; the headless default)")
        ->type_name("FILE")
        ->group(both);
    app.add_option("--trace", o.trace,
                   "Trace as JSON Lines ('-' writes standard output, the headless default)")
        ->type_name("FILE")
        ->group(both);
    app.add_option("--seed", v.seed, "Seed of the random source, for reproducible runs (default 0)")
        ->type_name("N")
        ->group(both);
    app.add_option("--store", o.store,
                   "Progress file (default $XDG_DATA_HOME/lumitera/progress.dat)")
        ->type_name("FILE")
        ->group(both);
    app.add_option("--data", o.data, "Story data folder (default: the installed data)")
        ->type_name("DIR")
        ->group(both);
    app.add_option("--layouts", o.layouts, "Screen layouts (default: DATA/layouts)")
        ->type_name("DIR")
        ->group(both);
    app.add_option("--screen", o.screen, "First screen (default StartAdmob)")
        ->type_name("NAME")
        ->group(both);
    app.add_option("--assets", o.assets, "Pictures and sounds (default: the installed assets)")
        ->type_name("DIR")
        ->group(both);
    app.add_flag("--verbose", o.verbose, "Debug log on standard error")->group(both);

    const char* phone = "The phone's stand-ins";
    app.add_option("--ads", v.ads,
                   "Comma-separated: banner=ok|fail, interstitial=ok|fail|never, latency=S, "
                   "close=S|manual")
        ->type_name("SETTINGS")
        ->group(phone);
    app.add_option("--review", v.review,
                   "One of ok, fail-request, fail-launch, then optionally ,frames=N")
        ->type_name("SETTINGS")
        ->group(phone);
    app.add_option("--display", v.display, "The phone display (default 1080x1920@2.625)")
        ->type_name("WxH@S[,safe=W]")
        ->group(phone);

    app.add_option("--dt", v.dt, "Frame time in seconds, from 0.0001 to 1 (default 1/60)")
        ->type_name("SECONDS")
        ->group("Headless only");

    const char* window = "Window only";
    app.add_option("--window", v.window, "First size of the window (default 540x960)")
        ->type_name("WxH")
        ->group(window);
    app.add_option("--font", o.font, "Font of the labels (default: found with fontconfig)")
        ->type_name("FILE")
        ->group(window);
    app.add_option("--frames", v.frames, "Quit after N frames")->type_name("N")->group(window);
    app.add_option("--screenshot", o.screenshot,
                   "Save the canvas as PNG and quit: after --frames, else once the first page is "
                   "drawn whole (its fade-in over)")
        ->type_name("FILE")
        ->group(window);

    // Each command has its own string for `--data`, and the one that belongs to the command run is
    // copied into the options after the parse. `--day` can share v.day among the commands because
    // no more than one of them is run.
    std::string checkData, routesData;
    CLI::App* check = app.add_subcommand("check", "Checks the story data and reports every fault");
    check->footer(
        "Checks the day scripts, the choice texts, the branch tables and the cue sheets in DIR,\n"
        "the cue sheets against the objects of DIR/layouts/Main.json, and every screen layout\n"
        "in DIR/layouts as the app reads it at start; reports every fault as FILE:LINE: message.\n"
        "Exit status 0 when all holds, 2 otherwise.");
    check->add_option("--data", checkData, "Story data folder (default: the installed data)")
        ->type_name("DIR");
    check->allow_extras();
    CLI::App* routes =
        app.add_subcommand("routes", "Follows every answer of every day and prints the endings");
    routes->footer(
        "Walks every route of every day (or of day N) from line 0 through every answer and\n"
        "prints the endings, the answers that reach each, the highest line reached and the\n"
        "lines that no route reaches. Exit status 2 when the data fails `lumitera check`, or\n"
        "when a route leaves its list, loops or ends anywhere but a run-end line.");
    routes->add_option("--data", routesData, "Story data folder (default: the installed data)")
        ->type_name("DIR");
    routes->add_option("--day", v.day, "Walk only day N (a day of the story: 1, 2, ...)")->type_name("N");
    routes->allow_extras();
    std::string mapData;
    CLI::App* map =
        app.add_subcommand("map", "Draws each day's branch structure for the story's writers");
    map->footer(
        "Draws every day (or day N): the passages between the choices with their checkpoints,\n"
        "self-turning lines and background changes; each choice with its question and answers;\n"
        "the bad ends with their titles and retries; merge jumps; the clear. --dot writes the\n"
        "Graphviz graph, --svg has Graphviz's dot program (found on PATH) lay it out; FILE may\n"
        "be - for standard output. Exit status 2 when the data fails `lumitera check` (with its\n"
        "messages), when --svg is asked without dot, or when a file cannot be written.");
    map->add_option("--data", mapData, "Story data folder (default: the installed data)")
        ->type_name("DIR");
    map->add_option("--day", v.day, "Draw only day N (a day of the story: 1, 2, ...)")->type_name("N");
    map->add_option("--svg", o.mapSvg, "Write the map as SVG, laid out by Graphviz")
        ->type_name("FILE");
    map->add_option("--dot", o.mapDot, "Write the map as a Graphviz DOT graph")->type_name("FILE");
    map->allow_extras();
    std::string renumberData, renumberFrom, renumberBy;
    CLI::App* renumber = app.add_subcommand(
        "renumber", "Moves the line numbers of a day after lines were inserted or removed");
    renumber->footer(
        "After K lines were inserted at line N of day D's script (or -K lines removed from N\n"
        "on), moves every reference to a line >= N of that day by K: in its branch table, its\n"
        "cue sheet and DIR/story/badends.tsv. A removal is refused while a file still names a\n"
        "removed line. Each file is written whole; every change is printed; the branch table\n"
        "records the renumbering, so that a reader's earlier marks keep their lines; then the\n"
        "folder is checked as by `lumitera check`. Exit status 0 when all holds, 2 otherwise\n"
        "(nothing is written when the request is refused).");
    renumber->add_option("--data", renumberData, "Story data folder (default: the installed data)")
        ->type_name("DIR");
    renumber->add_option("--day", v.day, "The day whose lines moved")->type_name("D")->required();
    renumber->add_option("--from", renumberFrom, "The first line that moved")->type_name("N")->required();
    renumber->add_option("--by", renumberBy, "Lines inserted (negative: removed)")
        ->type_name("K")
        ->required();
    renumber->allow_extras();
    // No command means the app itself; two commands at once are not accepted.
    app.require_subcommand(0, 1);

    // The command named, for the messages: "lumitera check: ...".
    std::string who = "lumitera";
    // A parse that fails throws before the command can be asked for, so the name is taken from the
    // first word. With options ahead of the command, as in `lumitera --seed 1 check`, it stays
    // "lumitera" until the parse has succeeded.
    if (!args.empty() &&
        (args[0] == "check" || args[0] == "routes" || args[0] == "map" || args[0] == "renumber"))
        who += " " + args[0];
    // Captures by reference, so a later change of `who` shows in the messages that follow. For
    // `map` without a file the text is "lumitera map: nothing to write: give --svg FILE or --dot
    // FILE; see lumitera map --help". It returns a copy of `out`, which lets callers write `return
    // refuse(...)`.
    auto refuse = [&](const std::string& message) {
        out.finished = true;
        out.status = 2;
        out.text = who + ": " + message + "; see " + who + " --help\n";
        return out;
    };

    try {
        // CLI11 reads the words last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        // CLI11 reports help, version and faults alike by throwing, and its exceptions all derive
        // from ParseError. The handlers must therefore go from the special to the general, or a
        // request for help would end as a fault with status 2.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out.finished = true;
        // The app passes the request on to the subcommand that was chosen, so `lumitera map
        // --help` prints the help of `map`. The status keeps its default of 0.
        out.text = app.help();
        if (out.text.empty() || out.text.back() != '\n') out.text += '\n';
        return out;
    } catch (const CLI::CallForVersion&) {
        out.finished = true;
        out.text = app.version() + "\n";
        return out;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--script: 1 required FILE missing": say it in the app's words.
        const std::string what = e.what();
        const std::size_t colon = what.find(':');
        const std::size_t required = what.find(" required ");
        const std::size_t missing = what.rfind(" missing");
        // All three marks must be there, and in order, before the text is cut. In the example the
        // name is what precedes the colon, and "FILE" is what stands between " required ", ten
        // characters long, and " missing", giving "--script needs a value (FILE)". A message of
        // another shape is passed on as it is.
        if (colon != std::string::npos && required != std::string::npos &&
            missing != std::string::npos && required < missing)
            return refuse(what.substr(0, colon) + " needs a value (" +
                          what.substr(required + 10, missing - required - 10) + ")");
        return refuse(what);
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }

    CLI::App* command = check->parsed()      ? check
                        : routes->parsed()   ? routes
                        : map->parsed()      ? map
                        : renumber->parsed() ? renumber
                                             : nullptr;
    if (command) {
        // From here the name comes from the parse, so it is right even when the command was not
        // the first word.
        who = "lumitera " + command->get_name();
        // The app's options mean nothing to a command, before it or after.
        for (const CLI::Option* opt : app.get_options())
            if (opt->count() > 0 && opt->get_name() != "--help")
                return refuse(opt->get_name() + " is not an option of `" + command->get_name() +
                              "`");
        if (std::string bad = leftOver(command->remaining()); !bad.empty()) return refuse(bad);
        o.mode = command == check      ? Options::Mode::Check
                 : command == routes   ? Options::Mode::Routes
                 : command == renumber ? Options::Mode::Renumber
                                       : Options::Mode::Map;
        // The app's own `--data` was refused above, so nothing is overwritten. When the command
        // was not given one the string is empty, which stands for the default folder.
        o.data = command == check      ? checkData
                 : command == routes   ? routesData
                 : command == renumber ? renumberData
                                       : mapData;
        if (command == renumber) {
            // Reads up to seven digits, after one sign if `sign` allows it, so the `stoi` stays
            // far inside 32 bits. "-3" skips one character, finds one digit and gives -3; "-"
            // alone has no digits left and fails. `value` is written only on success.
            const auto whole = [](const std::string& text, bool sign, std::int32_t& value) {
                std::size_t i = sign && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
                if (text.size() <= i || text.size() - i > 7 ||
                    text.find_first_not_of("0123456789", i) != std::string::npos)
                    return false;
                value = std::stoi(text);
                return true;
            };
            if (!whole(renumberFrom, false, o.renumberFrom))
                return refuse("--from needs a line number (0 or more), not '" + renumberFrom + "'");
            // Zero is tested after the conversion, so "-0" and "+0" are refused like "0".
            if (!whole(renumberBy, true, o.renumberBy) || o.renumberBy == 0)
                return refuse("--by needs the number of lines inserted, or removed with a minus "
                              "(not 0), not '" + renumberBy + "'");
        }
        if (command == map && o.mapSvg.empty() && o.mapDot.empty())
            return refuse("nothing to write: give --svg FILE or --dot FILE");
        // Two documents written one after the other to the same stream could not be told apart by
        // a reader.
        if (command == map && o.mapSvg == "-" && o.mapDot == "-")
            return refuse("--svg and --dot cannot both write the standard output");
    } else {
        // Mode::Window is the default in Options, so only `--headless` has to change it.
        if (std::string bad = leftOver(app.remaining()); !bad.empty()) return refuse(bad);
        if (headless) o.mode = Options::Mode::Headless;
    }
    CLI::App* const valuesOf = command ? command : &app;
    const auto given = [valuesOf](const char* name) {
        try {
            // `count` throws for a name the parser does not define, for instance `--dt` when
            // `check` was named. Taking that as not given lets checkValues ask for every option
            // whichever parser is in charge.
            return valuesOf->count(name) > 0;
        } catch (const CLI::OptionNotFound&) {
            return false;
        }
    };
    // Comes after the leftover words, so an unknown option is reported before a bad value.
    if (std::string bad = checkValues(v, given, o); !bad.empty()) return refuse(bad);

    if (o.mode == Options::Mode::Headless) {
        for (const char* name : kWindowOnly)
            if (app.count(name))
                return refuse(std::string(name) +
                              " is an option of the window, not of --headless (a headless script "
                              "saves the canvas with `screenshot FILE`)");
        // The trace has no default in Options because only a headless run writes one unasked; the
        // window leaves it empty.
        if (!app.count("--trace")) o.trace = "-";
    }
    if (o.mode == Options::Mode::Window) {
        for (const char* name : kHeadlessOnly)
            if (app.count(name))
                return refuse(std::string(name) +
                              " is an option of --headless; the window's frames take the "
                              "display's own time");
        // The window plays interactively unless it is given a script.
        if (!app.count("--script")) o.script.clear();
    }
    return out;
}

}  // namespace app

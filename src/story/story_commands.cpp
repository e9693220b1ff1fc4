/*
 * Runs the writer's two commands: each parses its arguments, reads the sources under the data
 * folder and turns the faults it finds into an exit status. parseOptions() prints nothing; it
 * hands back an Options value, in which the commands look at the help flag before the error. The
 * check joins the story's faults with those of the screen check passed in, while the routes
 * command walks the chosen days and gathers faults as it goes. Results go to the standard output
 * and faults to the standard error.
 */
#include "story/story_commands.h"

#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "story/message_text.h"
#include "story/route_walker.h"
#include "story/story_loader.h"

namespace story {
namespace {

struct Options {
    std::filesystem::path dataDir;
    std::optional<int> day;
    bool help = false;
    std::string error;
};

Options parseOptions(const std::vector<std::string>& args, const std::filesystem::path& defaultDir,
                     bool allowDay) {
    Options o;
    o.dataDir = defaultDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help does not end the parse, but the commands test it first: `--help --bogus` still
        // prints the help, while `--bogus --help` stops at the first word and reports it.
        if (a == "-h" || a == "--help") {
            o.help = true;
            continue;
        }
        const std::size_t eq = a.find('=');
        // Without an equals sign eq is npos, and substr then yields the whole argument as the
        // name.
        const std::string name = a.substr(0, eq);
        if (name != "--data" && !(allowDay && name == "--day")) {
            o.error = "unknown argument " + quoteText(a);
            return o;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so `--data --help` names a folder
            // called --help. Advancing i keeps the value from being parsed again as an option.
            value = args[++i];
        } else {
            o.error = name + " needs a value";
            return o;
        }
        // A repeated option replaces the earlier value. The day must be one character, so 12 and
        // 03 are refused; the comparison with '0' + kDayCount works only while there are at most
        // nine days.
        if (name == "--data") {
            o.dataDir = value;
        } else if (value.size() == 1 && value[0] >= '1' && value[0] <= '0' + kDayCount) {
            o.day = value[0] - '0';
        } else {
            o.error = "--day must be 1, 2, 3 or 4, not " + quoteText(value);
            return o;
        }
    }
    return o;
}

constexpr const char* kCheckUsage =
    "usage: lumitera check [--data DIR]\n"
    "Checks the day scripts, the choice texts, the branch tables and the cue\n"
    "sheets in DIR, the cue sheets against the objects of DIR/layouts/Main.json,\n"
    "every screen layout in DIR/layouts as the app reads it at start,\n"
    "and reports every fault as FILE:LINE: message. Exit status 0 when all\n"
    "holds, 2 otherwise.\n";

constexpr const char* kRoutesUsage =
    "usage: lumitera routes [--data DIR] [--day N]\n"
    "Walks every route of every day (or of day N) from line 0 through every\n"
    "answer and prints the endings, the answers that reach each, the highest\n"
    "line reached and the lines that no route reaches. Exit status 2 when a\n"
    "route leaves its list, loops or ends anywhere but a run-end line.\n";

void printDay(std::ostream& out, int day, const ScriptFile& script, const DayBranches& table,
              const DayRoutes& routes) {
    out << "Day " << day << " (" << script.path << ", " << script.size() << " lines)\n";
    out << "  endings reached: " << routes.endings.size() << "\n";
    for (const auto& ending : routes.endings) {
        // The label is put together first because setw pads only the next item written; "bad end,
        // retry at " and its number must count as one column.
        std::ostringstream kind;
        // The clear line is tested before the rewind table, and an ending found in neither is a
        // plain run end.
        if (ending.line == table.clearLine) {
            kind << "clear";
        } else if (auto rewind = table.retryRewind(ending.line)) {
            kind << "bad end, retry at " << *rewind;
        } else {
            kind << "run end";
        }
        // The ending's line serves directly as an index, so the walker must report endings that
        // lie within this script's entries.
        const auto& text = script.entries[static_cast<std::size_t>(ending.line)];
        // std::left stays in force on the stream, so std::right is restored before the next row's
        // line number is padded.
        out << "    " << std::setw(4) << ending.line << "  " << std::left << std::setw(22)
            << kind.str() << std::right << "  " << formatAnswers(ending.answers) << "  "
            << printableText(text, 40) << "\n";
    }
    out << "  highest line reached: " << routes.highest << "\n";
    const auto unreached = routes.unreached();
    out << "  lines no route reaches: " << (unreached.empty() ? "none" : formatLineList(unreached))
        << "\n";
}

}  // namespace

int runCheckCommand(const std::vector<std::string>& args,
                    const std::filesystem::path& defaultDataDir, const ScreenCheck& screenCheck) {
    const Options o = parseOptions(args, defaultDataDir, false);
    if (o.help) {
        std::cout << kCheckUsage;
        return 0;
    }
    if (!o.error.empty()) {
        std::cerr << "lumitera check: " << o.error << "\n" << kCheckUsage;
        return 2;
    }
    // The screen check is optional: when the caller passes an empty one, only the story's own
    // faults decide the result.
    const Diagnostics faults = checkStory(readStorySources(o.dataDir));
    const std::vector<std::string> screenFaults =
        screenCheck ? screenCheck(o.dataDir / "layouts") : std::vector<std::string>{};
    if (faults.empty() && screenFaults.empty()) {
        std::cout << "lumitera check: " << o.dataDir.string() << ": all checks hold (" << kDayCount
                  << " days, " << kChoiceCount << " choices)\n";
        return 0;
    }
    printDiagnostics(std::cerr, faults);
    for (const std::string& line : screenFaults) std::cerr << line << '\n';
    const std::size_t count = faults.size() + screenFaults.size();
    std::cerr << "lumitera check: the data in " << o.dataDir.string() << " has faults ("
              << count << (count == 1 ? " message" : " messages") << " above)\n";
    return 2;
}

int runRoutesCommand(const std::vector<std::string>& args,
                     const std::filesystem::path& defaultDataDir) {
    const Options o = parseOptions(args, defaultDataDir, true);
    if (o.help) {
        std::cout << kRoutesUsage;
        return 0;
    }
    if (!o.error.empty()) {
        std::cerr << "lumitera routes: " << o.error << "\n" << kRoutesUsage;
        return 2;
    }
    ParsedStory parsed;
    // An exception while reading or parsing ends the command before any route output. Faults of a
    // single day do not come this way; they wait in the parsed story until the loop below.
    try {
        parsed = parseStory(readStorySources(o.dataDir));
    } catch (const std::exception& e) {
        std::cerr << "lumitera routes: " << e.what() << "\n";
        return 2;
    }
    // Collected over all the days and printed after the last, so a day that cannot be walked does
    // not keep the others from being shown.
    Diagnostics faults;
    std::cout << "Routes of " << o.dataDir.string() << " (answers written as marker:answer)\n";
    for (int day = 1; day <= kDayCount; ++day) {
        if (o.day && *o.day != day) continue;
        // Days count from 1 and the arrays from 0: day 3 is at index 2.
        const auto d = static_cast<std::size_t>(day - 1);
        const ScriptFile& script = parsed.scripts[d];
        const BranchTableFile& table = parsed.tables[d];
        if (!parsed.scriptRead[d] || !table.table) {
            // Without both files there is nothing to walk; say why.
            if (!parsed.scriptRead[d]) {
                faults.insert(faults.end(), parsed.scriptFaults[d].begin(),
                              parsed.scriptFaults[d].end());
            }
            // Table faults are added in either case, script faults only when the script was not
            // read. A day with a readable script but no table therefore lists the table's faults
            // alone.
            faults.insert(faults.end(), parsed.tableFaults[d].begin(), parsed.tableFaults[d].end());
            std::cout << "Day " << day << ": not walked; its files cannot be read\n";
            continue;
        }
        RouteWalker walker(script.lines, *table.table);
        const DayRoutes routes = walker.walkAll();
        printDay(std::cout, day, script, *table.table, routes);
        for (const auto& fault : routes.faults) {
            // A fault with a negative line is placed at entry 0; cast without the max, -1 would
            // become a huge unsigned index.
            faults.push_back({script.path,
                              entryLine(static_cast<std::size_t>(std::max(fault.line, 0))),
                              fault.message});
        }
    }
    // Flushed before the faults are printed, so that the day reports come first when both streams
    // go to the same terminal.
    std::cout.flush();
    if (faults.empty()) return 0;
    printDiagnostics(std::cerr, faults);
    return 2;
}

}  // namespace story

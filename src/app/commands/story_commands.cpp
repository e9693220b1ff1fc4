/*
 * Checks a story folder, and prints every route through its days. Both commands read the sources
 * and run the same check first; routes are walked only when it finds no fault. Reports go to
 * standard output and faults to standard error, and both commands end with status 2 as soon as
 * there is a fault. The wording of day ranges is shared with other commands that take a day.
 */
#include "app/commands/story_commands.h"

#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "story/readers/message_text.h"
#include "story/checks/route_walker.h"
#include "story/checks/story_loader.h"

namespace story {
namespace {

void printDay(std::ostream& out, int day, const ScriptFile& script, const DayBranches& table,
              const DayRoutes& routes) {
    out << "Day " << day << " (" << script.path << ", " << script.size() << " lines)\n";
    out << "  endings reached: " << routes.endings.size() << "\n";
    for (const auto& ending : routes.endings) {
        std::ostringstream kind;
        // The order decides the label: the clear line first, then a line with a retry target, and
        // whatever is left is a run end. The label is built in its own stream so that setw(22)
        // below pads it as a whole.
        if (ending.line == table.clearLine) {
            kind << "clear";
        } else if (auto rewind = table.retryRewind(ending.line)) {
            kind << "bad end, retry at " << *rewind;
        } else {
            kind << "run end";
        }
        // Line numbers index the entries directly, counting from 0, with no range check here.
        const auto& text = script.entries[static_cast<std::size_t>(ending.line)];
        // setw holds for one item but left and right persist, so right is restored before the next
        // row's line number.
        out << "    " << std::setw(4) << ending.line << "  " << std::left << std::setw(22)
            << kind.str() << std::right << "  " << formatAnswers(ending.answers) << "  "
            << printableText(text, 40) << "\n";
    }
    out << "  highest line reached: " << routes.highest << "\n";
    const auto unreached = routes.unreached();
    out << "  lines no route reaches: " << (unreached.empty() ? "none" : formatLineList(unreached))
        << "\n";
}

// Prints the faults and a closing line; the exit status of faulty data.
int reportFaults(const char* command, const std::filesystem::path& dataDir,
                 const Diagnostics& faults, const char* after,
                 const std::vector<std::string>& screenFaults = {}) {
    printDiagnostics(std::cerr, faults);
    for (const std::string& line : screenFaults) std::cerr << line << '\n';
    const std::size_t count = faults.size() + screenFaults.size();
    std::cerr << command << ": the data in " << dataDir.string() << " has faults (" << count
              << (count == 1 ? " message" : " messages") << " above)" << after << "\n";
    return 2;
}

}  // namespace

std::string dayRange(int days) {
    // Zero days also end up here.
    if (days <= 1) return "day 1 only";
    std::string out = "days ";
    // The separator follows each number: none after the last, " or " before the last, a comma
    // elsewhere. Two days give "days 1 or 2".
    for (int d = 1; d <= days; ++d)
        out += std::to_string(d) + (d == days ? "" : d + 1 == days ? " or " : ", ");
    return out;
}

int runCheckCommand(const std::filesystem::path& dataDir, const ScreenCheck& screenCheck) {
    ParsedStory parsed;
    const StorySources sources = readStorySources(dataDir);
    const Diagnostics faults = checkStory(sources, &parsed);
    std::optional<Story> story;
    // Built only from data without faults; otherwise it stays empty and the screen check receives
    // null.
    if (faults.empty()) story = loadStory(sources).story;
    // Runs even when the data has faults, so that one run reports the faults of both.
    const std::vector<std::string> screenFaults =
        screenCheck ? screenCheck(dataDir / "layouts", story ? &*story : nullptr)
                    : std::vector<std::string>{};
    if (!faults.empty() || !screenFaults.empty())
        return reportFaults("lumitera check", dataDir, faults, "", screenFaults);
    std::size_t choices = 0;
    for (const BranchTableFile& t : parsed.tables) choices += t.table ? t.table->markers.size() : 0;
    std::cout << "lumitera check: " << dataDir.string() << ": all checks hold ("
              << parsed.dayCount() << (parsed.dayCount() == 1 ? " day, " : " days, ") << choices
              << (choices == 1 ? " choice)\n" : " choices)\n");
    return 0;
}

int runRoutesCommand(const std::filesystem::path& dataDir, std::optional<int> day) {
    // Routes are walked only on data that holds: on any other the walk would
    // report the faults of the files as faults of the routes, or none at all.
    ParsedStory parsed;
    const Diagnostics checked = checkStory(readStorySources(dataDir), &parsed);
    if (!checked.empty())
        return reportFaults("lumitera routes", dataDir, checked, "; no route walked");
    // Collected over all days and printed after the last one, so that they do not break up the
    // report.
    Diagnostics faults;
    std::cout << "Routes of " << dataDir.string() << " (answers written as marker:answer)\n";
    if (day && (*day < 1 || *day > parsed.dayCount())) {
        std::cerr << "lumitera routes: --day " << *day << ": the story in " << dataDir.string()
                  << " has " << dayRange(parsed.dayCount()) << "\n";
        return 2;
    }
    for (int d = 1; d <= parsed.dayCount(); ++d) {
        if (day && *day != d) continue;
        // Day d lies at index d - 1 in both the scripts and the tables.
        const auto k = static_cast<std::size_t>(d - 1);
        const ScriptFile& script = parsed.scripts[k];
        // Dereferenced without a test: the return above has already dealt with data that failed
        // the check.
        const DayBranches& table = *parsed.tables[k].table;
        RouteWalker walker(script.lines, table);
        const DayRoutes routes = walker.walkAll();
        printDay(std::cout, d, script, table, routes);
        for (const auto& fault : routes.faults) {
            // A fault with a negative line is reported at the first entry, since the cast to an
            // unsigned type would make it huge.
            faults.push_back({script.path,
                              entryLine(static_cast<std::size_t>(std::max(fault.line, 0))),
                              fault.message});
        }
    }
    // Flushed first so that the report comes before the faults when both streams go to one
    // terminal.
    std::cout.flush();
    if (faults.empty()) return 0;
    printDiagnostics(std::cerr, faults);
    return 2;
}

}  // namespace story

/*
 * Walks the day's script through its branch table and reports where a route ends up somewhere
 * other than the table promises. One walker follows the opening and then each marker's two answers
 * separately, comparing every stop with the expected one. A second walker then takes the whole
 * tree of routes from entry 0, and the lines it reached are set against neverShown and the
 * slider's maximum. Markers must be listed in reading order, because a right answer is expected to
 * lead to the next one in the list.
 */
#include "story/checks/route_check.h"

#include <algorithm>
#include <set>

#include "engine/utf.h"
#include "story/checks/route_walker.h"

namespace story {
namespace {

std::string num(std::int32_t n) {
    return std::to_string(n);
}

// Words the place where a walk stopped, as the second half of a message after its semicolon.
std::string describe(const RouteStop& stop, const std::vector<std::u16string>& lines,
                     const DayBranches& t) {
    switch (stop.kind) {
        case RouteStop::Kind::Marker: {
            // A Marker stop comes from a line inside the list, so the index is within range.
            const Marker* m = t.markerOf(lines[static_cast<std::size_t>(stop.line)]);
            return "it reaches the marker \"" + (m ? engine::utf16ToUtf8(m->text) : "?") +
                   "\" at entry " + num(stop.line);
        }
        case RouteStop::Kind::RunEnd:
            return stop.line == t.clearLine ? "it ends at the clear line " + num(stop.line)
                                            : "it ends at the run-end line " + num(stop.line);
        case RouteStop::Kind::LeftList:
            return "it leaves the list at " + num(stop.line);
        case RouteStop::Kind::Loop:
            return "it loops back to entry " + num(stop.line);
        case RouteStop::Kind::GaveUp:
            return "the walk gave up at entry " + num(stop.line);
    }
    return {};
}

}  // namespace

void checkRoutes(const ScriptFile& script, const BranchTableFile& tableFile, Diagnostics& out) {
    // Dereferenced without a test, so the caller must have made sure that the table is set.
    const DayBranches& t = *tableFile.table;
    // Without markers the whole check is skipped, including neverShown and the slider. The code
    // below may then read markers[0].
    if (t.markers.empty()) return;
    const std::string& tablePath = tableFile.path;
    RouteWalker walker(script.lines, t);

    const RouteStop opening = walker.follow(0);
    if (opening.kind != RouteStop::Kind::Marker || opening.line != t.markers[0].line) {
        out.push_back({script.path, 1,
                       "the opening must lead to the marker \"" +
                           engine::utf16ToUtf8(t.markers[0].text) + "\" at entry " +
                           num(t.markers[0].line) + "; " + describe(opening, script.lines, t)});
    }

    for (std::size_t k = 0; k < t.markers.size(); ++k) {
        const Marker& m = t.markers[k];
        const std::string where = "markers[" + std::to_string(k) + "]";
        const std::string label =
            "marker \"" + engine::utf16ToUtf8(m.text) + "\" (entry " + num(m.line) + ")";
        const bool last = k + 1 == t.markers.size();
        for (int answer = 1; answer <= 2; ++answer) {
            const RouteStop stop = walker.follow(answer == 1 ? m.answer1 : m.answer2);
            const std::string which = "answer " + std::to_string(answer);
            // `wrong` is compared with 1 and 2, and the other answer counts as the right one.
            if (answer == m.wrong) {
                // The route has to stop on the second line of the bad end. Stopping already on the
                // first is a mismatch too.
                if (stop.kind != RouteStop::Kind::RunEnd || stop.line != m.badEndSecond) {
                    out.push_back({tablePath, tableFile.lineOf(where),
                                   label + ": " + which +
                                       " is the wrong answer, so its route must end at the bad "
                                       "end " +
                                       num(m.badEndFirst) + ", " + num(m.badEndSecond) + "; " +
                                       describe(stop, script.lines, t)});
                }
                continue;
            }
            // The last marker has to be dealt with before markers[k + 1] is read, since it has no
            // successor.
            if (last) {
                if (stop.kind != RouteStop::Kind::RunEnd || stop.line != t.clearLine) {
                    out.push_back({tablePath, tableFile.lineOf(where),
                                   label + ": " + which +
                                       " is the right answer of the day's last marker, so its "
                                       "route must end at the clear line " +
                                       num(t.clearLine) + "; " + describe(stop, script.lines, t)});
                }
                continue;
            }
            const Marker& next = t.markers[k + 1];
            if (stop.kind != RouteStop::Kind::Marker || stop.line != next.line) {
                out.push_back({tablePath, tableFile.lineOf(where),
                               label + ": " + which +
                                   " is the right answer, so its route must go on to the marker "
                                   "\"" +
                                   engine::utf16ToUtf8(next.text) + "\" at entry " +
                                   num(next.line) + "; " + describe(stop, script.lines, t)});
            } else if (!stop.passedCheckpoint) {
                // Tested only when the route reached the right marker, so a stray route gets one
                // message, not two.
                out.push_back({tablePath, tableFile.lineOf(where),
                               label + ": " + which +
                                   " is the right answer, but its route meets no checkpoint "
                                   "before the marker \"" +
                                   engine::utf16ToUtf8(next.text) + "\""});
            }
        }
    }

    // A fresh walker is needed because the first has marked lines as reached while following
    // answers on their own, whether or not a route from the opening gets there. Its step count
    // starts afresh as well.
    RouteWalker full(script.lines, t);
    const DayRoutes routes = full.walkAll();
    for (const auto& fault : routes.faults) {
        // A fault can carry the start of a route not yet walked, which may be negative. Without
        // the clamp the cast would turn it into a huge index.
        out.push_back({script.path, entryLine(static_cast<std::size_t>(std::max(fault.line, 0))),
                       fault.message});
    }
    // The set serves the lookups by line. The loop after it goes back to the vector, because it
    // needs the index k to find the file line of the table entry.
    const std::set<std::int32_t> neverShown(t.neverShown.begin(), t.neverShown.end());
    for (std::int32_t i : routes.unreached()) {
        if (!neverShown.count(i)) {
            out.push_back({script.path, entryLine(static_cast<std::size_t>(i)),
                           entryName(static_cast<std::size_t>(i)) +
                               " is reached by no route, but neverShown in " + tablePath +
                               " does not list it"});
        }
    }
    for (std::size_t k = 0; k < t.neverShown.size(); ++k) {
        // A negative entry becomes a huge number in this cast and fails the size test, so it is
        // passed over.
        const auto i = static_cast<std::size_t>(t.neverShown[k]);
        if (i < routes.reached.size() && routes.reached[i]) {
            out.push_back(
                {tablePath, tableFile.lineOf("neverShown[" + std::to_string(k) + "]"),
                 "neverShown lists " + num(t.neverShown[k]) + ", but a route reaches it"});
        }
    }
    for (std::size_t i = 0; i < routes.reached.size(); ++i) {
        // Lines that no route reaches cannot move the slider on screen, so their values do not
        // count.
        if (!routes.reached[i]) continue;
        const std::int32_t shown = t.shownValue(static_cast<std::int32_t>(i));
        if (shown > t.sliderMax) {
            out.push_back({tablePath, tableFile.lineOf("slider"),
                           "the slider would show " + num(shown) + " at entry " +
                               std::to_string(i) + ", past its maximum " + num(t.sliderMax)});
            // One message is enough: with a maximum set too low, many later entries would repeat
            // it.
            break;
        }
    }
}

}  // namespace story

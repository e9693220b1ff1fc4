/*
 * Simulates reading a day by stepping from entry to entry and taking merge jumps until something
 * stops the walk. The constructor folds the table's lists into one record per line, follow() walks
 * a single stretch over those records, and walkAll() joins stretches into routes, splitting in two
 * at each marker. The reached flags and the step count belong to the walker and add up over its
 * calls, so only a fresh walker shows what the opening alone can reach. The marker pointers come
 * from the table, which must stay alive as long as the walker.
 */
#include "story/checks/route_walker.h"

#include <algorithm>

#include "engine/utf.h"

namespace story {

// Joins the answers as marker:answer, such as "A:1 B:2". With 25 answers the first 20 are printed,
// followed by the total.
std::string formatAnswers(const std::vector<RouteAnswer>& answers) {
    // A sound day gives at most ten; a runaway route is cut short.
    constexpr std::size_t kShown = 20;
    if (answers.empty()) return "no answers";
    std::string out;
    for (std::size_t i = 0; i < answers.size() && i < kShown; ++i) {
        if (!out.empty()) out += ' ';
        out += answers[i].marker + ":" + std::to_string(answers[i].answer);
    }
    if (answers.size() > kShown) out += " … (" + std::to_string(answers.size()) + " answers)";
    return out;
}

// Folds runs of consecutive numbers: 3, 4, 5, 9 becomes "3-5, 9". The input should be ascending,
// because only a step of exactly +1 extends a run.
std::string formatLineList(const std::vector<std::int32_t>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(lines[i]);
        if (j > i) out += "-" + std::to_string(lines[j]);
        // Continues after the run's last number, so no line is printed twice.
        i = j + 1;
    }
    return out;
}

std::vector<std::int32_t> DayRoutes::unreached() const {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (!reached[i]) out.push_back(static_cast<std::int32_t>(i));
    }
    return out;
}

// The three vectors have one element per script line, so an index valid for one is valid for the
// others.
RouteWalker::RouteWalker(const std::vector<std::u16string>& lines, const DayBranches& table)
    : lines_(lines),
      kinds_(lines.size()),
      reached_(lines.size(), false),
      seenInFollow_(lines.size(), 0) {
    // Gives null for an entry outside the script, so the loops below ignore such table entries
    // instead of writing out of bounds.
    auto at = [this](std::int32_t i) -> LineKind* {
        return i >= 0 && static_cast<std::size_t>(i) < kinds_.size()
                   ? &kinds_[static_cast<std::size_t>(i)]
                   : nullptr;
    };
    // The first entry of a list wins, as the table's own lookups do.
    for (auto it = table.mergeJumps.rbegin(); it != table.mergeJumps.rend(); ++it) {
        if (LineKind* k = at(it->line)) k->mergeTarget = it->target;
    }
    for (auto i : table.runEnds) {
        if (LineKind* k = at(i)) k->runEnd = true;
    }
    for (auto i : table.checkpoints) {
        if (LineKind* k = at(i)) k->checkpoint = true;
    }
    // Markers are found by the text of the line, not by its number, so the walk stops at any line
    // whose text the table knows.
    for (std::size_t i = 0; i < lines.size(); ++i) kinds_[i].marker = table.markerOf(lines[i]);
}

RouteStop RouteWalker::follow(std::int32_t start) {
    // A new stamp makes the marks of earlier calls stale, which saves clearing the vector for each
    // stretch.
    ++stamp_;
    RouteStop stop;
    // Signed and wider than the index, so a negative entry is compared as it is and not converted
    // to unsigned.
    const auto size = static_cast<std::int64_t>(lines_.size());
    std::int32_t i = start;
    // The last entry visited, or the start itself if none was. walkAll() uses it to tell a bad
    // start from a bad jump.
    std::int32_t from = start;
    while (true) {
        if (i < 0 || i >= size) {
            stop.kind = RouteStop::Kind::LeftList;
            stop.line = i;
            stop.from = from;
            return stop;
        }
        const auto at = static_cast<std::size_t>(i);
        // Has to come before the line is marked below, or every line would look like a loop.
        if (seenInFollow_[at] == stamp_) {
            stop.kind = RouteStop::Kind::Loop;
            stop.line = i;
            return stop;
        }
        // Counts over all calls on this walker, so it bounds the whole walk and not one stretch.
        if (++steps_ > kMaxSteps) {
            stop.kind = RouteStop::Kind::GaveUp;
            stop.line = i;
            return stop;
        }
        seenInFollow_[at] = stamp_;
        // Set before the line's kind is looked at, so merge lines, run ends and markers count as
        // reached too.
        reached_[at] = true;
        from = i;
        const LineKind& kind = kinds_[at];
        // The page builder replaces a merge line's page by its target's before
        // anything of it is seen, so the jump comes first.
        if (kind.mergeTarget >= 0) {
            // `from` stays on the merge line, so a target outside the list can be reported with
            // the place it was jumped from.
            i = kind.mergeTarget;
            continue;
        }
        if (kind.runEnd) {
            stop.kind = RouteStop::Kind::RunEnd;
            stop.line = i;
            return stop;
        }
        if (kind.marker) {
            stop.kind = RouteStop::Kind::Marker;
            stop.line = i;
            return stop;
        }
        // Comes after the other kinds, so a checkpoint on a merge line, run end or marker line is
        // not counted.
        if (kind.checkpoint) stop.passedCheckpoint = true;
        ++i;
    }
}

DayRoutes RouteWalker::walkAll(std::size_t maxRoutes) {
    struct Pending {
        std::int32_t start;
        std::vector<RouteAnswer> answers;
        // The entries of the markers this route has passed, one for each item in `answers`.
        std::vector<std::int32_t> markersPassed;
    };
    DayRoutes routes;
    std::vector<Pending> pending;
    pending.push_back({0, {}, {}});
    std::size_t finished = 0;
    while (!pending.empty()) {
        Pending route = std::move(pending.back());
        pending.pop_back();
        // Tested only while another route is waiting, so a day with exactly maxRoutes routes
        // raises no fault.
        if (finished >= maxRoutes) {
            routes.faults.push_back(
                {route.start, "the day has more than " + std::to_string(maxRoutes) +
                                  " routes; the walk stops here (do branches rejoin before "
                                  "their bad end?)"});
            break;
        }
        const RouteStop stop = follow(route.start);
        // Built before the switch because the RunEnd case moves the answers away.
        const std::string who = "route " + formatAnswers(route.answers);
        switch (stop.kind) {
            case RouteStop::Kind::RunEnd:
                routes.endings.push_back({stop.line, std::move(route.answers)});
                ++finished;
                break;
            case RouteStop::Kind::LeftList: {
                const std::string range = lines_.empty()
                                              ? ", but the list is empty"
                                              : ", outside the list (entries 0 to " +
                                                    std::to_string(lines_.size() - 1) + ")";
                if (stop.from == stop.line) {
                    // The route began outside the list: an answer-2 target.
                    const std::int32_t marker =
                        route.markersPassed.empty() ? 0 : route.markersPassed.back();
                    routes.faults.push_back(
                        {marker, who + " starts at entry " + std::to_string(stop.line) + range});
                } else if (stop.line == stop.from + 1) {
                    routes.faults.push_back({stop.from, who + " runs past the last entry (" +
                                                            std::to_string(stop.from) +
                                                            ") without reaching a run-end line"});
                } else {
                    routes.faults.push_back({stop.from, who + " jumps from entry " +
                                                            std::to_string(stop.from) + " to " +
                                                            std::to_string(stop.line) + range});
                }
                ++finished;
                break;
            }
            case RouteStop::Kind::Loop:
                // This is a loop within one stretch. A loop that passes through a marker spans
                // several follow() calls and is caught in the Marker case.
                routes.faults.push_back({stop.line, who + " comes back to entry " +
                                                        std::to_string(stop.line) +
                                                        " and would loop for ever"});
                ++finished;
                break;
            case RouteStop::Kind::GaveUp:
                routes.faults.push_back({stop.line, "the walk gives up after following " +
                                                        std::to_string(kMaxSteps) + " lines (at " +
                                                        who + ")"});
                // The steps are used up for good, so each waiting route would give up at once.
                // Dropping them ends the walk with a single fault.
                pending.clear();
                break;
            case RouteStop::Kind::Marker: {
                const bool again = std::find(route.markersPassed.begin(), route.markersPassed.end(),
                                             stop.line) != route.markersPassed.end();
                if (again || route.markersPassed.size() >= kMaxMarkersPerRoute) {
                    routes.faults.push_back(
                        {stop.line,
                         again ? who + " comes back to the marker line " +
                                     std::to_string(stop.line) + " and would loop for ever"
                               : who + " passes more than " + std::to_string(kMaxMarkersPerRoute) +
                                     " marker lines; the walk stops it here"});
                    ++finished;
                    break;
                }
                const Marker* marker = kinds_[static_cast<std::size_t>(stop.line)].marker;
                const std::string markerText = engine::utf16ToUtf8(marker->text);
                // Done before the copy below, so both branches remember this marker.
                route.markersPassed.push_back(stop.line);
                // Copies the answers before this marker's answer 1 is added, otherwise the second
                // branch would carry both answers.
                Pending second{marker->answer2, route.answers, route.markersPassed};
                second.answers.push_back({markerText, 2});
                route.answers.push_back({markerText, 1});
                route.start = stop.line + 1;
                pending.push_back(std::move(second));
                // Pushed last and so taken first: everything under answer 1 is walked before
                // answer 2 begins.
                pending.push_back(std::move(route));
                break;
            }
        }
    }
    // Being stable, the sort keeps endings on the same line in the order they were walked.
    std::stable_sort(routes.endings.begin(), routes.endings.end(),
                     [](const Ending& a, const Ending& b) { return a.line < b.line; });
    routes.reached = reached_;
    for (std::size_t i = 0; i < reached_.size(); ++i) {
        // The loop goes upwards, so the last reached index is the one that stays.
        if (reached_[i]) routes.highest = static_cast<std::int32_t>(i);
    }
    return routes;
}

}  // namespace story

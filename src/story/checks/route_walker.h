#pragma once
// Walks a day the way the reader can: from line 0, line by line, through every
// answer at every marker, following merge jumps and automatic advances, to the
// run-end lines. It uses the same lookups as the page builder and the answer
// control, so what it finds is what the app does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "story/model/day_branches.h"

namespace story {

struct RouteAnswer {
    std::string marker;  // the marker text, "1", "2", ...
    int answer = 0;      // 1 or 2
};

// "1:2 2:1 3:1" (marker:answer); "no answers" for the opening alone; a very
// long route is cut short with its count.
std::string formatAnswers(const std::vector<RouteAnswer>& answers);

struct RouteStop {
    enum class Kind {
        Marker,    // `line` is a marker line
        RunEnd,    // `line` is a run-end line
        LeftList,  // `line` lies outside the list; `from` is the last line inside it
        Loop,      // `line` was met a second time
        GaveUp,    // the walk's step budget ran out at `line`
    };
    Kind kind = Kind::Marker;
    std::int32_t line = 0;
    std::int32_t from = 0;
    bool passedCheckpoint = false;
};

struct Ending {
    std::int32_t line = 0;  // a run-end line
    std::vector<RouteAnswer> answers;
};

struct RouteFault {
    std::int32_t line = 0;  // the entry where the route went wrong
    std::string message;
};

struct DayRoutes {
    std::vector<Ending> endings;  // in ascending order of line
    std::vector<bool> reached;    // per entry; merge lines count as reached
    std::int32_t highest = -1;    // the highest entry any route reaches
    std::vector<RouteFault> faults;

    std::vector<std::int32_t> unreached() const;
};

class RouteWalker {
  public:
    // A malformed day can branch without end; the walk gives up past this
    // many routes, past this many markers on one route, or after this many
    // lines followed in all. A sound day stays far below each.
    static constexpr std::size_t kMaxRoutes = 4096;
    static constexpr std::size_t kMaxMarkersPerRoute = 100;
    static constexpr std::size_t kMaxSteps = 4'000'000;

    // Both must outlive the walker.
    RouteWalker(const std::vector<std::u16string>& lines, const DayBranches& table);

    // From `start` up to the next marker line or run-end line.
    RouteStop follow(std::int32_t start);

    // Every route of the day, from line 0.
    DayRoutes walkAll(std::size_t maxRoutes = kMaxRoutes);

  private:
    // What the table says of each line, looked up once rather than per step.
    struct LineKind {
        std::int32_t mergeTarget = -1;
        bool runEnd = false;
        bool checkpoint = false;
        const Marker* marker = nullptr;
    };

    const std::vector<std::u16string>& lines_;
    std::vector<LineKind> kinds_;
    std::vector<bool> reached_;
    std::size_t steps_ = 0;
    std::vector<std::uint32_t> seenInFollow_;  // stamp per line; a stamp per call of follow()
    std::uint32_t stamp_ = 0;
};

// "464" or "189, 258, 509-514".
std::string formatLineList(const std::vector<std::int32_t>& sortedLines);

}  // namespace story

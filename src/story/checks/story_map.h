#pragma once
// The writer's map of a day: the day cut into passages (runs of lines read
// one after another), the choices between them, the bad ends and the clear,
// joined the way a reader moves through them. Built from the loaded story's
// own branch table, choice texts and cue sheet, so the map shows what the app
// does; drawing it is the DOT writer's (story_map_dot.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace story {

class ChoiceTexts;
class CueSheet;
class Story;
struct DayBranches;

// The background a line shows; `object` is empty where no background is cued.
struct MapBackground {
    std::int32_t line = 0;
    std::string object;

    bool operator==(const MapBackground&) const = default;
};

struct MapNode {
    enum class Kind {
        Passage,  // lines first..last, read one after another
        Choice,   // the marker line `first` (== last)
        BadEnd,   // its two lines; `last` is the run-end line
        Clear,    // the clear line
    };
    Kind kind = Kind::Passage;
    std::int32_t first = 0;  // both included
    std::int32_t last = 0;

    // Passage
    std::string opening;                    // its first line, shortened
    std::vector<std::int32_t> checkpoints;  // in ascending order
    std::vector<std::int32_t> autoAdvance;  // lines that turn by themselves
    // The background at `first`, then each line where it changes.
    std::vector<MapBackground> backgrounds;

    // Choice
    std::string marker;  // the marker text, "1", "2", ...
    std::string question;
    std::string answers[2];
    std::int32_t targets[2] = {0, 0};  // the line each answer leads to
    int wrong = 0;  // the answer, 1 or 2, that leads to the bad end

    // BadEnd
    std::string title;
    std::int32_t retryAt = -1;  // the marker line the retry rewinds to
};

struct MapEdge {
    enum class Kind {
        Next,    // the next line follows
        Answer,  // `answer` chosen at a choice
        Merge,   // the empty merge line `line` jumps on
        Retry,   // the result screen's retry, back from a bad end
    };
    std::size_t from = 0;  // indices into DayMap::nodes
    std::size_t to = 0;
    Kind kind = Kind::Next;
    int answer = 0;
    std::int32_t line = 0;
};

struct DayMap {
    int day = 0;
    std::int32_t lines = 0;
    std::vector<MapNode> nodes;  // nodes[0] is where the day starts
    std::vector<MapEdge> edges;
    std::vector<std::int32_t> neverShown;  // lines no route reaches, ascending

    std::size_t count(MapNode::Kind kind) const;
};

// `cues` may be null (no background is then shown). The day's data is taken
// as checked: a route that would leave the list just stops.
DayMap buildDayMap(int day, const std::vector<std::u16string>& lines, const DayBranches& table,
                   const ChoiceTexts& choices, const CueSheet* cues);

// The day (1 to its last day) of a loaded story.
DayMap buildDayMap(const Story& story, int day);

}  // namespace story

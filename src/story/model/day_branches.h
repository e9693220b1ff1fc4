#pragma once
// The branch table of one day: every line index on which its story turns.
// The numbers are data (Bun0N.branch.json); the lookups below are what the
// page builder, the answer control and the result screen ask.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace story {

struct Marker {
    std::int32_t line = 0;     // the marker line
    std::u16string text;       // its whole text: the choice's number, "1", "2", ...
    std::int32_t answer1 = 0;  // always line + 1
    std::int32_t answer2 = 0;  // the answer-2 target
    std::int32_t wrong = 0;    // the answer, 1 or 2, that ends in the bad end
    std::int32_t badEndFirst = 0;
    std::int32_t badEndSecond = 0;  // a run-end line that rewinds to `line`
};

struct MergeJump {
    std::int32_t line = 0;  // an empty line that is never shown
    std::int32_t target = 0;
};

struct RetryRewind {
    std::int32_t runEnd = 0;
    std::int32_t marker = 0;
};

struct SliderSegment {
    std::int32_t first = 0;  // first and last index, both included
    std::int32_t last = 0;
    std::int32_t value = 0;  // what the slider shows on them
};

// The steps of a page build after the choice panel, in the order a day takes
// them (the ones after the merge jump act on its target line).
enum class BuildStep { Checkpoint, MergeJump, Slider, Pictures, PictureFadeFlags, Blood, SoundEffects, Music };
// "checkpoint", "mergeJump", ... as a branch table's "buildOrder" names them.
const char* buildStepName(BuildStep step);
std::optional<BuildStep> buildStepNamed(std::string_view name);
inline constexpr int kBuildStepCount = 8;

// A renumbering the writer's tool made: every line >= `from` moved by `by`
// (lines from .. from - by - 1 removed when `by` is negative). Kept in order,
// so that marks saved against line numbers of an earlier version of the day
// find their lines again.
struct Renumbering {
    std::int32_t from = 0;
    std::int32_t by = 0;
};

struct DayBranches {
    std::int32_t day = 0;
    std::int32_t lines = 0;             // entries in the day's script
    std::int32_t clearLine = 0;         // the run end that clears the day
    std::vector<Marker> markers;        // in ascending order of line and of text
    std::vector<std::int32_t> runEnds;  // bad-end second lines, then the clear line
    std::vector<RetryRewind> retryRewinds;
    std::vector<std::int32_t> autoAdvance;
    std::vector<std::int32_t> checkpoints;
    std::vector<MergeJump> mergeJumps;
    std::int32_t sliderMax = 0;
    std::u16string sliderLabel;
    std::vector<SliderSegment> sliderSegments;
    std::vector<std::int32_t> neverShown;  // lines that no route reaches
    // Optional: the clear's title ("1日目クリア「TITLE」" on the result and
    // endings screens); empty for none.
    std::u16string clearTitle;
    // Optional: the order of the page build's later steps; empty for the
    // day's default (defaultBuildOrder).
    std::vector<BuildStep> buildOrder;
    // Optional: whether the review prompt comes on this day; unset leaves it
    // to the default (day 2).
    std::optional<bool> reviewPrompt;
    std::vector<Renumbering> renumbered;

    // buildOrder, or the default of the day.
    std::vector<BuildStep> effectiveBuildOrder() const;
    static std::vector<BuildStep> defaultBuildOrder(int day);
    // The index that line `old` of the day's version before every
    // renumbering has now, or none when it was removed.
    std::optional<std::int32_t> currentIndexOf(std::int32_t old) const;
    // The other way: the index line `index` had before every renumbering,
    // or none when it was added since.
    std::optional<std::int32_t> originalIndexOf(std::int32_t index) const;

    // The first marker, in ascending order, whose text equals `text` as a whole.
    const Marker* markerOf(std::u16string_view text) const;
    std::optional<std::int32_t> answer2Target(std::u16string_view text) const;
    bool isRunEnd(std::int32_t index) const;
    bool isAutoAdvance(std::int32_t index) const;
    bool isCheckpoint(std::int32_t index) const;
    std::optional<std::int32_t> mergeTarget(std::int32_t index) const;
    // The value of the segment holding `index`, else `index` itself.
    std::int32_t shownValue(std::int32_t index) const;
    std::optional<std::int32_t> retryRewind(std::int32_t index) const;
};

}  // namespace story

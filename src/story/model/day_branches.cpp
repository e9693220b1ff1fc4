/*
 * Answers questions about one day's branch table by scanning its lists from the front, so where
 * entries repeat or overlap the first one wins. The page build's step order is the table's own
 * when it has one, else a default picked by day. Renumberings are replayed front to back to bring
 * an old index up to date, and undone back to front for the reverse.
 */
#include "story/model/day_branches.h"

#include <cstdint>
#include <utility>

#include <algorithm>

namespace story {
namespace {

bool contains(const std::vector<std::int32_t>& list, std::int32_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

}  // namespace

// The pointer is into markers, so it holds only until that vector changes.
const Marker* DayBranches::markerOf(std::u16string_view text) const {
    for (const auto& marker : markers) {
        if (marker.text == text) return &marker;
    }
    return nullptr;
}

std::optional<std::int32_t> DayBranches::answer2Target(std::u16string_view text) const {
    if (const Marker* marker = markerOf(text)) return marker->answer2;
    return std::nullopt;
}

bool DayBranches::isRunEnd(std::int32_t index) const {
    return contains(runEnds, index);
}

bool DayBranches::isAutoAdvance(std::int32_t index) const {
    return contains(autoAdvance, index);
}

bool DayBranches::isCheckpoint(std::int32_t index) const {
    return contains(checkpoints, index);
}

// Follows a single jump: a target that is itself a jump line is not resolved further.
std::optional<std::int32_t> DayBranches::mergeTarget(std::int32_t index) const {
    for (const auto& jump : mergeJumps) {
        if (jump.line == index) return jump.target;
    }
    return std::nullopt;
}

// With a segment 5 to 8 of value 7, index 6 gives 7, while index 9 lies in no segment and gives 9.
std::int32_t DayBranches::shownValue(std::int32_t index) const {
    for (const auto& segment : sliderSegments) {
        if (index >= segment.first && index <= segment.last) return segment.value;
    }
    return index;
}

std::optional<std::int32_t> DayBranches::retryRewind(std::int32_t index) const {
    for (const auto& rewind : retryRewinds) {
        if (rewind.runEnd == index) return rewind.marker;
    }
    return std::nullopt;
}

namespace {

// Searched in both directions, so a step without a row here would get an empty name and could not
// be found by name.
constexpr std::pair<BuildStep, const char*> kStepNames[] = {
    {BuildStep::Checkpoint, "checkpoint"},   {BuildStep::MergeJump, "mergeJump"},
    {BuildStep::Slider, "slider"},           {BuildStep::Pictures, "pictures"},
    {BuildStep::PictureFadeFlags, "pictureFadeFlags"}, {BuildStep::Blood, "blood"},
    {BuildStep::SoundEffects, "soundEffects"}, {BuildStep::Music, "music"},
};

}  // namespace

const char* buildStepName(BuildStep step) {
    for (auto& [s, n] : kStepNames)
        if (s == step) return n;
    return "";
}

std::optional<BuildStep> buildStepNamed(std::string_view name) {
    for (auto& [s, n] : kStepNames)
        if (name == n) return s;
    return std::nullopt;
}

std::vector<BuildStep> DayBranches::defaultBuildOrder(int day) {
    using S = BuildStep;
    // The first two days came with orders of their own; every later day
    // takes the third unless its table names one.
    if (day == 1)
        return {S::Checkpoint, S::MergeJump, S::Slider, S::Pictures, S::PictureFadeFlags, S::Blood,
                S::SoundEffects, S::Music};
    // Slider comes before MergeJump here, so it acts on the line jumped from; the other two orders
    // run it after the jump.
    if (day == 2)
        return {S::Pictures, S::PictureFadeFlags, S::Blood, S::Checkpoint, S::Slider, S::MergeJump,
                S::Music, S::SoundEffects};
    return {S::Pictures, S::PictureFadeFlags, S::Blood, S::Checkpoint, S::MergeJump, S::Slider,
            S::Music, S::SoundEffects};
}

std::vector<BuildStep> DayBranches::effectiveBuildOrder() const {
    return buildOrder.empty() ? defaultBuildOrder(day) : buildOrder;
}

std::optional<std::int32_t> DayBranches::currentIndexOf(std::int32_t old) const {
    std::int64_t i = old;
    for (const Renumbering& r : renumbered) {
        if (i < r.from) continue;
        if (r.by < 0 && i < static_cast<std::int64_t>(r.from) - r.by) return std::nullopt;
        i += r.by;
    }
    // The sum is kept in 64 bits, so a result outside the index range is caught here before the
    // cast.
    if (i < 0 || i > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(i);
}

std::optional<std::int32_t> DayBranches::originalIndexOf(std::int32_t index) const {
    std::int64_t i = index;
    // The last renumbering is undone first, since each from counts in the numbering left by those
    // before it.
    for (auto r = renumbered.rbegin(); r != renumbered.rend(); ++r) {
        if (r->by > 0) {
            if (i < r->from) continue;
            if (i < static_cast<std::int64_t>(r->from) + r->by) return std::nullopt;  // added
            i -= r->by;
        } else if (i >= r->from) {
            i -= r->by;
        }
    }
    return static_cast<std::int32_t>(i);
}

}  // namespace story

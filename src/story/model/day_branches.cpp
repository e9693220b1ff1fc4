/*
 * Answers questions about a line or marker text by scanning the day's lists from the front, so the
 * first match wins. A miss gives null, nullopt or false, except in shownValue(), which falls back
 * to the index.
 */
#include "story/model/day_branches.h"

#include <algorithm>

namespace story {
namespace {

bool contains(const std::vector<std::int32_t>& list, std::int32_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

}  // namespace

const Marker* DayBranches::markerOf(std::u16string_view text) const {
    for (const auto& marker : markers) {
        // The pointer goes into markers, so it holds only until that vector changes.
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

std::optional<std::int32_t> DayBranches::mergeTarget(std::int32_t index) const {
    for (const auto& jump : mergeJumps) {
        if (jump.line == index) return jump.target;
    }
    return std::nullopt;
}

std::int32_t DayBranches::shownValue(std::int32_t index) const {
    for (const auto& segment : sliderSegments) {
        // With a segment {100, 115, 7}, both 100 and 115 show 7, while 116 shows 116 unless
        // another segment holds it.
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

}  // namespace story

#pragma once
// The branch tables of the four days, looked up by (day, line index) or
// (day, line text). A day outside 1..4 finds nothing in any of them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "story/model/day_branches.h"
#include "story/model/story_shape.h"

namespace story {

class BranchTable {
  public:
    BranchTable() = default;
    explicit BranchTable(std::array<DayBranches, kDayCount> days) : days_(std::move(days)) {}

    // The day's table, or null outside 1..4.
    const DayBranches* day(int day) const;

    const Marker* markerOf(int day, std::u16string_view lineText) const;
    std::optional<std::int32_t> answer2Target(int day, std::u16string_view lineText) const;
    bool isRunEnd(int day, std::int32_t index) const;
    bool isAutoAdvance(int day, std::int32_t index) const;
    bool isCheckpoint(int day, std::int32_t index) const;
    std::optional<std::int32_t> mergeTarget(int day, std::int32_t index) const;
    std::optional<std::int32_t> shownValue(int day, std::int32_t index) const;
    std::optional<std::int32_t> sliderMax(int day) const;
    std::optional<std::u16string_view> sliderLabel(int day) const;
    std::optional<std::int32_t> clearLine(int day) const;
    std::optional<std::int32_t> retryRewind(int day, std::int32_t index) const;

  private:
    std::array<DayBranches, kDayCount> days_{};
};

}  // namespace story

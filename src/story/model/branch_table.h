#pragma once
// The branch tables of the story's days, looked up by (day, line index) or
// (day, line text). A day outside the story finds nothing in any of them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "story/model/day_branches.h"
#include <vector>

namespace story {

class BranchTable {
  public:
    BranchTable() = default;
    explicit BranchTable(std::vector<DayBranches> days) : days_(std::move(days)) {}

    int dayCount() const { return static_cast<int>(days_.size()); }
    // The day's table, or null outside the story.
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
    // Whether the review prompt comes on `day`: the days whose tables say so,
    // or day 2 when no table says either way.
    bool isReviewDay(int day) const;

  private:
    std::vector<DayBranches> days_;
};

}  // namespace story

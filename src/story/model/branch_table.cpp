/*
 * Answers questions about a day's branches by finding that day's DayBranches and asking it. The
 * range check sits in day() alone; the other lookups go through it and turn its null into null,
 * false or nullopt. Only isReviewDay also looks at the tables of other days.
 */
#include "story/model/branch_table.h"

namespace story {

// With 3 days, day 3 is element 2, and days 0 and 4 give null.
const DayBranches* BranchTable::day(int day) const {
    return day >= 1 && day <= dayCount() ? &days_[static_cast<std::size_t>(day - 1)] : nullptr;
}

const Marker* BranchTable::markerOf(int d, std::u16string_view lineText) const {
    const DayBranches* t = day(d);
    return t ? t->markerOf(lineText) : nullptr;
}

std::optional<std::int32_t> BranchTable::answer2Target(int d, std::u16string_view lineText) const {
    const DayBranches* t = day(d);
    return t ? t->answer2Target(lineText) : std::nullopt;
}

bool BranchTable::isRunEnd(int d, std::int32_t index) const {
    const DayBranches* t = day(d);
    return t && t->isRunEnd(index);
}

bool BranchTable::isAutoAdvance(int d, std::int32_t index) const {
    const DayBranches* t = day(d);
    return t && t->isAutoAdvance(index);
}

bool BranchTable::isCheckpoint(int d, std::int32_t index) const {
    const DayBranches* t = day(d);
    return t && t->isCheckpoint(index);
}

std::optional<std::int32_t> BranchTable::mergeTarget(int d, std::int32_t index) const {
    const DayBranches* t = day(d);
    return t ? t->mergeTarget(index) : std::nullopt;
}

std::optional<std::int32_t> BranchTable::shownValue(int d, std::int32_t index) const {
    const DayBranches* t = day(d);
    if (!t) return std::nullopt;
    return t->shownValue(index);
}

std::optional<std::int32_t> BranchTable::sliderMax(int d) const {
    const DayBranches* t = day(d);
    if (!t) return std::nullopt;
    return t->sliderMax;
}

// The view points into the table's own string and must not outlive it.
std::optional<std::u16string_view> BranchTable::sliderLabel(int d) const {
    const DayBranches* t = day(d);
    if (!t) return std::nullopt;
    return std::u16string_view(t->sliderLabel);
}

std::optional<std::int32_t> BranchTable::clearLine(int d) const {
    const DayBranches* t = day(d);
    if (!t) return std::nullopt;
    return t->clearLine;
}

std::optional<std::int32_t> BranchTable::retryRewind(int d, std::int32_t index) const {
    const DayBranches* t = day(d);
    return t ? t->retryRewind(index) : std::nullopt;
}

// A single table that states a value, even false, switches off the day 2 default for the whole
// story: if only day 5 says false, no day has the prompt, not even day 2.
bool BranchTable::isReviewDay(int d) const {
    bool stated = false;
    for (const DayBranches& t : days_) stated = stated || t.reviewPrompt.has_value();
    if (!stated) return d == 2 && day(d) != nullptr;
    const DayBranches* t = day(d);
    return t && t->reviewPrompt.value_or(false);
}

}  // namespace story

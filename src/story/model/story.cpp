/*
 * Gives bounds-checked access to the loaded story, with days counted from 1 and stored from 0. A
 * request outside it gets a shared empty value or null, so callers need no check of their own
 * before reading a line.
 */
#include "story/model/story.h"

#include "engine/log.h"

namespace story {
namespace {

const std::u16string kEmptyLine;
const Story::Lines kNoLines;

}  // namespace

const Story::Lines& Story::day(int d) const {
    return hasDay(d) ? days_[static_cast<std::size_t>(d - 1)] : kNoLines;
}

// Only the number of days is checked, so cues_ must hold one sheet for each day.
const CueSheet* Story::cues(int d) const {
    return hasDay(d) ? &cues_[static_cast<std::size_t>(d - 1)] : nullptr;
}

int Story::choiceCount() const {
    int n = 0;
    for (int d = 1; d <= dayCount(); ++d)
        if (const DayBranches* t = branches_.day(d)) n += static_cast<int>(t->markers.size());
    return n;
}

const std::u16string& Story::line(int d, std::int32_t index) const {
    if (!hasDay(d)) {
        engine::Log::debug("story: day " + std::to_string(d) + " has no script; line " +
                           std::to_string(index) + " reads as empty");
        return kEmptyLine;
    }
    const Lines& lines = days_[static_cast<std::size_t>(d - 1)];
    // The sign is tested first, since a negative index would turn into a huge one in the cast.
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) {
        engine::Log::debug("story: line " + std::to_string(index) + " lies outside day " +
                           std::to_string(d) + " (" + std::to_string(lines.size()) +
                           " lines); it reads as empty");
        return kEmptyLine;
    }
    return lines[static_cast<std::size_t>(index)];
}

}  // namespace story

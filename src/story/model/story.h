#pragma once
// The loaded story: the day scripts, the choice texts, the branch tables
// and the cue sheets. Immutable once built; the run state lives in the story
// state.

#include <cstdint>
#include <string>
#include <vector>

#include "story/model/branch_table.h"
#include "story/model/choice_texts.h"
#include "story/model/cue_sheet.h"
#include "story/model/story_shape.h"

namespace story {

class Story {
  public:
    using Lines = std::vector<std::u16string>;

    Story() = default;
    Story(std::vector<Lines> days, ChoiceTexts choices, BranchTable branches,
          std::vector<CueSheet> cues)
        : days_(std::move(days)),
          choices_(std::move(choices)),
          branches_(std::move(branches)),
          cues_(std::move(cues)) {}

    // The entry at `index` of day `day`. No route reads outside a list; if a
    // caller does, it gets the empty line and a debug log entry.
    const std::u16string& line(int day, std::int32_t index) const;

    // The days are 1 .. dayCount().
    int dayCount() const { return static_cast<int>(days_.size()); }
    bool hasDay(int day) const { return day >= 1 && day <= dayCount(); }
    // Choices over every day.
    int choiceCount() const;

    // The day's list; the empty list outside the story.
    const Lines& day(int day) const;

    const ChoiceTexts& choices() const { return choices_; }
    const BranchTable& branches() const { return branches_; }
    // The day's cue sheet, or null outside the story.
    const CueSheet* cues(int day) const;

  private:
    friend class AllNovel;

    std::vector<Lines> days_;
    ChoiceTexts choices_;
    BranchTable branches_;
    std::vector<CueSheet> cues_;
};

}  // namespace story

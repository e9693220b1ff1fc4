#pragma once
// The day scripts as class-level lists that outlive every screen: day d's is
// AllNovel::Bun(d) (Bun(1) is the script Bun01.txt). They are built once, from
// the story the app loaded and checked at start, and are read-only
// afterwards. The branch tables, choice texts and cue sheets of that story
// are kept beside them.

#include <cstdint>
#include <string>
#include <vector>

#include "story/model/story.h"

namespace story {

class AllNovel {
  public:
    // The day's list; the empty list outside the story.
    static const std::vector<std::u16string>& Bun(int day) { return story().day(day); }
    static int dayCount() { return story().dayCount(); }
    static bool hasDay(int day) { return story().hasDay(day); }

    // Takes the story the first time; later calls change nothing and return false.
    static bool build(Story story);
    static bool isBuilt();

    // Day 1 reads Bun01.txt's lines, and so on. Outside a list, or before the build,
    // the empty line and a debug log entry.
    static const std::u16string& line(int day, std::int32_t index);

    static const Story& story();
    static const BranchTable& branches() { return story().branches(); }
    static const ChoiceTexts& choices() { return story().choices(); }
    // The day's cue sheet, or null outside the story (and before the build).
    static const CueSheet* cues(int day) { return story().cues(day); }
};

}  // namespace story

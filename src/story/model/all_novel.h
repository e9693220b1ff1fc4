#pragma once
// The day scripts as class-level lists that outlive every screen:
// AllNovel::Bun01 .. AllNovel::Bun04. They are built once, from the story the
// app loaded and checked at start, and are read-only afterwards. The branch
// tables, choice texts and cue sheets of that story are kept beside them.

#include <cstdint>
#include <string>
#include <vector>

#include "story/model/story.h"

namespace story {

class AllNovel {
  public:
    static const std::vector<std::u16string>& Bun01;
    static const std::vector<std::u16string>& Bun02;
    static const std::vector<std::u16string>& Bun03;
    static const std::vector<std::u16string>& Bun04;

    // Takes the story the first time; later calls change nothing and return false.
    static bool build(Story story);
    static bool isBuilt();

    // Day 1 reads Bun01, ... day 4 Bun04. Outside a list, or before the build,
    // the empty line and a debug log entry.
    static const std::u16string& line(int day, std::int32_t index);

    static const Story& story();
    static const BranchTable& branches() { return story().branches(); }
    static const ChoiceTexts& choices() { return story().choices(); }
    // The day's cue sheet, or null outside 1..4; before the build, a sheet
    // without cues.
    static const CueSheet* cues(int day) { return story().cues(day); }
};

}  // namespace story

#pragma once
// The story's endings, read off the loaded story: per day one bad end for each
// marker (its run-end line, its title from the bad-end line) in story order,
// then the day's clear. An ending's place in its day's list is its bit in the
// reached-endings record, so the list's order is part of the saved form.

#include <cstdint>
#include <string>
#include <vector>

#include "story/model/story.h"

namespace story {

struct StoryEnding {
    int day = 0;
    int bit = 0;                // place in the day's list
    std::int32_t line = 0;      // its run-end line
    std::int32_t firstLine = 0; // the page before it that shows the same line
    bool clear = false;         // the day's clear, else a bad end
    std::int32_t marker = -1;   // a bad end's marker line, where a replay starts
    std::u16string markerText;  // "1" .. "40"; empty for a clear
    std::u16string title;       // the bad end's title, or "N日目クリア"
};

class Endings {
  public:
    Endings() = default;
    explicit Endings(const Story& story);

    // The day's endings in story order, the clear last; empty outside the story.
    const std::vector<StoryEnding>& day(int day) const;
    // The ending whose run-end line `line` is, or null.
    const StoryEnding* at(int day, std::int32_t line) const;
    // The bad end shown on the page of line `line`, either of its two lines,
    // or null.
    const StoryEnding* badEndShownAt(int day, std::int32_t line) const;
    int total() const { return total_; }
    int dayCount() const { return static_cast<int>(days_.size()); }

    // "溺れる灯" from "BADEND「溺れる灯」"; the line itself when it is not of that form.
    static std::u16string badEndTitle(const std::u16string& line);
    static std::u16string clearTitle(int day);

  private:
    std::vector<std::vector<StoryEnding>> days_;
    int total_ = 0;
};

}  // namespace story

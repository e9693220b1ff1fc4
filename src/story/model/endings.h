#pragma once
// The story's endings, read off the loaded story: per day one bad end for each
// marker (its run-end line, its title from the bad-end line) in story order,
// then the day's clear. An ending is kept as reached under its identity (its
// marker's number, or the day's clear), never under its place in the list.

#include <cstdint>
#include <string>
#include <vector>

#include "story/model/story.h"

namespace story {

struct StoryEnding {
    int day = 0;
    int place = 0;              // place in the day's list
    std::int32_t line = 0;      // its run-end line
    std::int32_t firstLine = 0; // the page before it that shows the same line
    bool clear = false;         // the day's clear, else a bad end
    std::int32_t marker = -1;   // a bad end's marker line, where a replay starts
    std::u16string markerText;  // the marker's number, "1", "2", ...; empty for a clear
    std::u16string title;       // the bad end's title, or "N日目クリア" (with its 「title」)
    // What the ending is, whatever the story's order: "M" and the marker
    // text for a bad end ("M12"), "D" and the day for a clear ("D3").
    std::string identity;
    // Its bit in an earlier release's record of the day ("EndingsDay1"): the
    // day's endings of that release in line order, the clear last. -1 for a
    // choice added since (its marker line is newer than every renumbering
    // the day's table records).
    int legacyPlace = -1;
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
    // "N日目クリア", or "N日目クリア「TITLE」" when the day's table gives one.
    static std::u16string clearTitle(int day, std::u16string_view title = {});

  private:
    std::vector<std::vector<StoryEnding>> days_;
    int total_ = 0;
};

}  // namespace story

#pragma once
// A line's identity: what stays true of it when lines are inserted or removed
// elsewhere in its day. It is made of the line's text (a 64-bit FNV-1a hash of
// its UTF-8, as 16 hex digits) and, when earlier lines of the day say the
// same, which repeat it is (".1" for the first repeat, ".2" ...). A line whose
// text is edited gets a new identity. Marks the reader keeps against lines
// (read lines, a page to come back to) are keyed by it, with the day:
//
//     LineIdentities ids(story);
//     std::string id = ids.of(day, index);          // to keep
//     std::optional<std::int32_t> back = ids.find(day, id);  // where it is now

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "story/model/story.h"

namespace story {

class LineIdentities {
  public:
    LineIdentities() = default;
    explicit LineIdentities(const Story& story);

    // The identity of line `index` of `day`; empty outside the story.
    const std::string& of(int day, std::int32_t index) const;
    // The line of `day` that has this identity now, or none.
    std::optional<std::int32_t> find(int day, std::string_view identity) const;

    // The index line `index` of `day` had before every renumbering the day's
    // branch table records: where marks kept by line number (a store of an
    // earlier release) put it. None for a line added since.
    std::optional<std::int32_t> originalIndexOf(int day, std::int32_t index) const;

    static std::string identityOf(std::u16string_view text, int repeat);

  private:
    struct Day {
        std::vector<std::string> ids;
        std::unordered_map<std::string, std::int32_t> lines;
        const DayBranches* table = nullptr;
    };
    std::vector<Day> days_;
};

// The identities of the story the app loaded (none before it is built).
const LineIdentities& storyLineIdentities();

}  // namespace story

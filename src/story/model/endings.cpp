/*
 * Builds the list of endings for each day once, in the constructor, from the branch table's
 * markers and the script lines they point to. A bad end takes its title from its second line, and
 * the day's clear is appended after the bad ends. The lookups then scan a single day's list and
 * return pointers into it, which stay good as long as the Endings object is neither changed nor
 * destroyed.
 */
#include "story/model/endings.h"

#include <string_view>

#include "engine/utf.h"

namespace story {
namespace {

constexpr std::u16string_view kBadEndHead = u"BADEND「";
constexpr std::u16string_view kBadEndTail = u"」";

// Returned by reference for a day out of range, so it has to outlive the call.
const std::vector<StoryEnding> kNone;

}  // namespace

std::u16string Endings::badEndTitle(const std::u16string& line) {
    const std::u16string_view text(line);
    // The strict comparison leaves a line with nothing between the brackets as it is. A match of
    // 12 units loses 7 in front and 1 behind, which leaves a title of 4.
    if (text.size() > kBadEndHead.size() + kBadEndTail.size() &&
        text.substr(0, kBadEndHead.size()) == kBadEndHead &&
        text.substr(text.size() - kBadEndTail.size()) == kBadEndTail)
        return std::u16string(
            text.substr(kBadEndHead.size(), text.size() - kBadEndHead.size() - kBadEndTail.size()));
    return line;
}

std::u16string Endings::clearTitle(int day, std::u16string_view title) {
    std::u16string text;
    for (char c : std::to_string(day)) text += static_cast<char16_t>(c);
    text += u"日目クリア";
    if (!title.empty()) text += u"「" + std::u16string(title) + u"」";
    return text;
}

Endings::Endings(const Story& story) {
    for (int d = 1; d <= story.dayCount(); ++d) {
        std::vector<StoryEnding> list;
        const DayBranches* table = story.branches().day(d);
        if (table) {
            for (const Marker& m : table->markers) {
                StoryEnding e;
                e.day = d;
                e.place = static_cast<int>(list.size());
                e.line = m.badEndSecond;
                e.firstLine = m.badEndFirst;
                e.marker = m.line;
                e.markerText = m.text;
                e.title = badEndTitle(story.line(d, m.badEndSecond));
                e.identity = "M" + engine::utf16ToUtf8(m.text);
                list.push_back(std::move(e));
            }
            // An earlier release kept bits by place in its own list of the day.
            int old = 0;
            for (StoryEnding& e : list)
                if (table->originalIndexOf(e.marker)) e.legacyPlace = old++;
            StoryEnding clear;
            clear.day = d;
            clear.place = static_cast<int>(list.size());
            clear.line = table->clearLine;
            clear.firstLine = table->clearLine - 1;
            clear.clear = true;
            clear.title = clearTitle(d, table->clearTitle);
            clear.identity = "D" + std::to_string(d);
            clear.legacyPlace = old;
            list.push_back(std::move(clear));
        }
        total_ += static_cast<int>(list.size());
        // A day without a table still adds its empty list, because day d is looked up at d - 1.
        days_.push_back(std::move(list));
    }
}

const std::vector<StoryEnding>& Endings::day(int d) const {
    if (d < 1 || d > static_cast<int>(days_.size())) return kNone;
    return days_[static_cast<std::size_t>(d - 1)];
}

const StoryEnding* Endings::at(int d, std::int32_t line) const {
    for (const StoryEnding& e : day(d))
        if (e.line == line) return &e;
    return nullptr;
}

// Clears are skipped because they fill in firstLine as well and would otherwise match.
const StoryEnding* Endings::badEndShownAt(int d, std::int32_t line) const {
    for (const StoryEnding& e : day(d))
        if (!e.clear && (e.line == line || e.firstLine == line)) return &e;
    return nullptr;
}

}  // namespace story

/*
 * Links the run-end lines of the story to stored bits. record finds the ending by day and line,
 * sets its bit through Progress and notes it in LastEnding; reached tests the same bit, reachedOn
 * filters a day with it, and count adds up the days. storyEndings supplies the list once the story
 * is built.
 */
#include "story/state/reached_endings.h"

#include <optional>

#include "engine/log.h"
#include "story/model/all_novel.h"
#include "story/state/progress.h"

namespace story {
namespace {

// An int32 of bits holds at most 31 endings a day without touching the sign.
constexpr int kBitsPerDay = 31;

// Bit 0 gives 1 and bit 30 gives 0x40000000; from 31 on the result is 0, which callers take as
// "cannot be kept".
std::int32_t bitOf(const StoryEnding& e) {
    return e.bit < kBitsPerDay ? static_cast<std::int32_t>(1) << e.bit : 0;
}

}  // namespace

int LastEnding::Day = 0;
std::int32_t LastEnding::Line = 0;
bool LastEnding::First = false;

void LastEnding::reset() {
    Day = 0;
    Line = 0;
    First = false;
}

const Endings& storyEndings() {
    // The story is built once and never changes; before that, there is none.
    static std::optional<Endings> built;
    static const Endings none;
    if (built) return *built;
    // The empty list is not cached as the answer, so a later call still gets the real one. A
    // ReachedEndings made with the empty list keeps referring to it.
    if (!AllNovel::isBuilt()) return none;
    built.emplace(AllNovel::story());
    return *built;
}

bool ReachedEndings::reached(const StoryEnding& e) const {
    const std::int32_t bit = bitOf(e);
    return bit != 0 && (Progress(store_).reachedEndings(e.day) & bit) != 0;
}

std::vector<const StoryEnding*> ReachedEndings::reachedOn(int day) const {
    std::vector<const StoryEnding*> out;
    for (const StoryEnding& e : endings_.day(day))
        if (reached(e)) out.push_back(&e);
    return out;
}

int ReachedEndings::count() const {
    int n = 0;
    for (int d = 1; d <= endings_.dayCount(); ++d) n += static_cast<int>(reachedOn(d).size());
    return n;
}

const StoryEnding* ReachedEndings::record(int day, std::int32_t line) {
    const StoryEnding* e = endings_.at(day, line);
    // A line without an ending returns before LastEnding is touched, which then still names the
    // earlier ending.
    if (!e) return nullptr;
    const std::int32_t bit = bitOf(*e);
    if (bit == 0) engine::Log::debug("ending " + std::to_string(e->bit) + " of day " +
                                     std::to_string(day) + " has no bit to be kept in");
    LastEnding::Day = day;
    LastEnding::Line = line;
    LastEnding::First = bit != 0 && Progress(store_).addReachedEndings(day, bit);
    return e;
}

}  // namespace story

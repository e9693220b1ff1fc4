#include "story/state/reached_endings.h"

#include <optional>

#include "story/model/all_novel.h"
#include "story/state/progress.h"

namespace story {
namespace {

// An earlier release's int32 of bits held at most 31 endings a day.
constexpr int kLegacyBitsPerDay = 31;

}  // namespace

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
    const Progress progress(store_);
    if (progress.reached(e.identity)) return true;
    if (e.legacyPlace < 0 || e.legacyPlace >= kLegacyBitsPerDay) return false;
    return (progress.legacyEndings(e.day) >> e.legacyPlace) & 1;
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

const StoryEnding* ReachedEndings::record(int day, std::int32_t line, LastEnding& last) {
    const StoryEnding* e = endings_.at(day, line);
    if (!e) return nullptr;
    last.Day = day;
    last.Line = line;
    const bool before = reached(*e);
    // Kept under its identity even when an earlier release's bit says so, so
    // that the mark no longer hangs on that release's order.
    const bool added = Progress(store_).addReached(e->identity);
    last.First = !before && added;
    return e;
}

}  // namespace story

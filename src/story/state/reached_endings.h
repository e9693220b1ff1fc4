#pragma once
// Which endings the reader has reached, kept in the progress store under each
// ending's identity (Progress::reachedKey; an earlier release's bits a day are
// read too), and the ending whose run-end page showed last, for the result
// screen that follows it.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/progress_store.h"
#include "story/model/endings.h"

namespace story {

// The endings of the story the app loaded (empty before it is built).
const Endings& storyEndings();

// The ending of the last run-end page shown, and whether that page reached
// it for the first time (kept in the game's state for the result screen that
// follows). Day 0 before any.
struct LastEnding {
    int Day = 0;
    std::int32_t Line = 0;
    bool First = false;
};

class ReachedEndings {
  public:
    ReachedEndings(engine::ProgressStore& store, const Endings& endings)
        : store_(store), endings_(endings) {}

    bool reached(const StoryEnding& e) const;
    // The day's reached endings, in story order.
    std::vector<const StoryEnding*> reachedOn(int day) const;
    // Reached endings over every day.
    int count() const;

    // Records the ending whose run-end line this is, if any (and saves when
    // it is new); returns it, or null. Sets `last` to it.
    const StoryEnding* record(int day, std::int32_t line, LastEnding& last);

  private:
    engine::ProgressStore& store_;
    const Endings& endings_;
};

}  // namespace story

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

// Class-level: the ending of the last run-end page shown, and whether that
// page reached it for the first time. Day 0 before any.
struct LastEnding {
    static int Day;
    static std::int32_t Line;
    static bool First;
    static void reset();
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
    // it is new); returns it, or null. Sets LastEnding.
    const StoryEnding* record(int day, std::int32_t line);

  private:
    engine::ProgressStore& store_;
    const Endings& endings_;
};

}  // namespace story

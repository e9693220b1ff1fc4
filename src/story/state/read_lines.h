#pragma once
// The lines the reader has been shown, kept in the progress store so that
// they survive restarts and edits of the story: one key a line, named by the
// day and the line's identity ("Seen1.9f0c1d2e3a4b5c6d", story/model/
// line_identity.h), so a line keeps its mark when lines are inserted or
// removed before it (an edited line counts as unread). Stores of earlier
// releases kept one bit a line by index, 31 lines to a key ("Read1.0" holds
// lines 0-30 of day 1, "Read1.1" lines 31-61, ...): those marks are still
// read, through the renumberings the day's branch table records, and never
// written. A store without either reads as nothing read. Marks are only ever
// set, so two instances saving the same store keep both sets.

#include <cstdint>
#include <string>

#include "engine/progress_store.h"
#include "story/model/line_identity.h"

namespace story {

class ReadLines {
public:
    static constexpr const char* kPrefix = "Seen";
    // The earlier releases' keys.
    static constexpr int kLinesPerLegacyKey = 31;
    static constexpr const char* kLegacyPrefix = "Read";

    explicit ReadLines(engine::ProgressStore& store,
                       const LineIdentities& lines = storyLineIdentities())
        : store_(store), lines_(lines) {}
    // The identities are kept by reference: never a temporary's.
    ReadLines(engine::ProgressStore& store, const LineIdentities&& lines) = delete;

    bool isRead(int day, std::int32_t line) const;
    // Sets the line's mark (no save); true when it was not set before.
    bool markRead(int day, std::int32_t line);

    // "Seen1.<identity>"; empty for a line outside the story.
    std::string keyOf(int day, std::int32_t line) const;
    // "Read1.0": where an earlier release kept line `line` of that release.
    static std::string legacyKeyOf(int day, std::int32_t line);
    // Whether a store key is one of these, new or earlier (for the merge rules).
    static bool isReadKey(const std::string& key);
    static bool isLegacyReadKey(const std::string& key);

private:
    bool legacyRead(int day, std::int32_t line) const;

    engine::ProgressStore& store_;
    const LineIdentities& lines_;
};

}  // namespace story

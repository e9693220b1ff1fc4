#pragma once
// The lines the reader has been shown, kept in the progress store so that
// they survive restarts: one bit a line, 31 lines to a key ("Read1.0" holds
// lines 0-30 of day 1, "Read1.1" lines 31-61, ...). A store without these keys
// reads as nothing read. Bits are only ever set, so two instances saving the
// same store merge by taking both sets together.

#include <cstdint>
#include <string>

#include "engine/progress_store.h"

namespace story {

class ReadLines {
public:
    static constexpr int kLinesPerKey = 31;
    static constexpr const char* kPrefix = "Read";

    explicit ReadLines(engine::ProgressStore& store) : store_(store) {}

    bool isRead(int day, std::int32_t line) const;
    // Sets the line's bit (no save); true when it was not set before.
    bool markRead(int day, std::int32_t line);

    static std::string keyOf(int day, std::int32_t line);
    // Whether a store key is one of these (for the store's merge rules).
    static bool isReadKey(const std::string& key);

private:
    engine::ProgressStore& store_;
};

}  // namespace story

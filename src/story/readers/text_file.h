#pragma once
// Splitting a supplied text file into its lines, with the faults that every
// supplied text file can have: a byte-order mark, carriage returns, a last
// line without its line feed, malformed UTF-8 and characters outside the
// Basic Multilingual Plane.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "story/model/diagnostic.h"

namespace story {

struct TextLines {
    bool hasBom = false;
    bool endsWithLineFeed = true;
    // Raw bytes of each line, without its line feed, the BOM or a carriage
    // return before the line feed (those are reported).
    std::vector<std::string> lines;
    // The same lines decoded; malformed bytes (reported) become U+FFFD.
    std::vector<std::u16string> decoded;
};

// `name(i)` names line i (0-based) in a message, e.g. "entry 12".
TextLines splitTextFile(const std::string& path, std::string_view bytes,
                        const std::function<std::string(std::size_t)>& name, Diagnostics& out);

}  // namespace story

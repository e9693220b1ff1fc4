#pragma once
// A day script as supplied: one entry per line, each followed by a line feed.
// Reading keeps the raw bytes for the checker and the UTF-16 text that the
// story shows (label lengths and letter indices count 16-bit units).

#include <string>
#include <string_view>
#include <vector>

#include "story/model/diagnostic.h"

namespace story {

struct ScriptFile {
    std::string path;
    bool hasBom = false;
    std::vector<std::string> entries;   // raw bytes, without the line feed
    std::vector<std::u16string> lines;  // the entries decoded; malformed bytes become U+FFFD

    std::size_t size() const { return entries.size(); }
};

// Reports the faults of the file's encoding and line ends (see text_file.h).
ScriptFile readScript(const std::string& path, std::string_view bytes, Diagnostics& out);

// "entry 12": how a message names the entry at a 0-based index.
std::string entryName(std::size_t index);

// The 1-based file line of an entry.
inline int entryLine(std::size_t index) {
    return static_cast<int>(index + 1);
}

}  // namespace story

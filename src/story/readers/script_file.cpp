/*
 * Wraps splitTextFile for a day script: entryName labels the entries in its messages, and both
 * line vectors are moved over together, so entries[i] and lines[i] describe the same line.
 */
#include "story/readers/script_file.h"

#include "story/readers/text_file.h"

namespace story {

std::string entryName(std::size_t index) {
    return "entry " + std::to_string(index);
}

ScriptFile readScript(const std::string& path, std::string_view bytes, Diagnostics& out) {
    TextLines text = splitTextFile(path, bytes, entryName, out);
    ScriptFile script;
    script.path = path;
    script.hasBom = text.hasBom;
    script.entries = std::move(text.lines);
    script.lines = std::move(text.decoded);
    return script;
}

}  // namespace story

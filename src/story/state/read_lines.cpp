#include "story/state/read_lines.h"

namespace story {

std::string ReadLines::keyOf(int day, std::int32_t line) {
    return std::string(kPrefix) + std::to_string(day) + "." + std::to_string(line / kLinesPerKey);
}

bool ReadLines::isReadKey(const std::string& key) {
    if (key.rfind(kPrefix, 0) != 0) return false;
    const std::string rest = key.substr(std::char_traits<char>::length(kPrefix));
    const auto dot = rest.find('.');
    // Both sides of the dot need digits: "Read1.0" passes, "Read1." does not, so other keys
    // sharing the prefix are not merged as bits.
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return false;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

bool ReadLines::isRead(int day, std::int32_t line) const {
    // A negative line would give a negative shift count below.
    if (line < 0) return false;
    const std::int32_t bits = store_.getInt(keyOf(day, line), 0);
    return (bits >> (line % kLinesPerKey)) & 1;
}

bool ReadLines::markRead(int day, std::int32_t line) {
    if (line < 0 || isRead(day, line)) return false;
    const std::string key = keyOf(day, line);
    const std::int32_t bits = store_.getInt(key, 0);
    store_.setInt(key, bits | (std::int32_t{1} << (line % kLinesPerKey)));
    return true;
}

}  // namespace story

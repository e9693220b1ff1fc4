/*
 * Turns a day and line into a store key, and reads or sets the mark under it. A query tries the
 * identity key first and falls back to the older bit, while marking asks that same query first and
 * then writes an identity key. The two key tests judge the text alone and need no store.
 */
#include "story/state/read_lines.h"

namespace story {

std::string ReadLines::keyOf(int day, std::int32_t line) const {
    const std::string& id = lines_.of(day, line);
    if (id.empty()) return {};
    return std::string(kPrefix) + std::to_string(day) + "." + id;
}

std::string ReadLines::legacyKeyOf(int day, std::int32_t line) {
    return std::string(kLegacyPrefix) + std::to_string(day) + "." +
           std::to_string(line / kLinesPerLegacyKey);
}

bool ReadLines::isLegacyReadKey(const std::string& key) {
    if (key.rfind(kLegacyPrefix, 0) != 0) return false;
    const std::string rest = key.substr(std::char_traits<char>::length(kLegacyPrefix));
    const auto dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return false;
    // Only the first dot is skipped, so a second one fails as a non-digit: "Read1.0" passes,
    // "Read1.0.2" does not.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

bool ReadLines::isReadKey(const std::string& key) {
    if (isLegacyReadKey(key)) return true;
    if (key.rfind(kPrefix, 0) != 0) return false;
    const std::string rest = key.substr(std::char_traits<char>::length(kPrefix));
    const auto dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return false;
    // Only the day must be digits; the identity may be any text that is not empty.
    for (std::size_t i = 0; i < dot; ++i)
        if (rest[i] < '0' || rest[i] > '9') return false;
    return true;
}

bool ReadLines::legacyRead(int day, std::int32_t line) const {
    const auto old = lines_.originalIndexOf(day, line);
    if (!old) return false;
    const std::int32_t bits = store_.getInt(legacyKeyOf(day, *old), 0);
    // Original index 40 is bit 9 (40 % 31) of key 1 (40 / 31).
    return (bits >> (*old % kLinesPerLegacyKey)) & 1;
}

bool ReadLines::isRead(int day, std::int32_t line) const {
    const std::string key = keyOf(day, line);
    if (key.empty()) return false;
    return store_.getInt(key, 0) != 0 || legacyRead(day, line);
}

bool ReadLines::markRead(int day, std::int32_t line) {
    if (isRead(day, line)) return false;
    const std::string key = keyOf(day, line);
    // isRead is also false for a line without an identity, so this check keeps an empty key out of
    // the store.
    if (key.empty()) return false;
    store_.setInt(key, 1);
    return true;
}

}  // namespace story

/*
 * Reads and writes the saved progress as integers in the progress store, and states how each key
 * is merged and bounded. Keys in the table get their default, range and rule through keyOf; read
 * lines, reached endings and the older sets are recognised by the form of the key instead. Reading
 * a value out of range does not write to the store: only the value handed to the caller is
 * replaced.
 */
#include "story/state/progress.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "story/model/all_novel.h"
#include "story/state/read_lines.h"

namespace story {

namespace {

// Compares the text and not the pointers, so a key built at run time is found too. Null means that
// the key is not in the table.
const Progress::Key* keyOf(std::string_view name) {
    for (const Progress::Key& k : Progress::kKeys)
        if (name == k.name) return &k;
    return nullptr;
}

// The key must go on after the prefix: "EndingsDay3" matches, a bare "EndingsDay" does not.
bool hasPrefix(const std::string& key, const char* prefix) {
    return key.rfind(prefix, 0) == 0 && key.size() > std::char_traits<char>::length(prefix);
}

// The table is constant, but the day count is known only once the story is built, so kStoryDays is
// resolved here at each call. The floor of 1 keeps day 1 in range even for a count of 0.
std::int32_t highestOf(const Progress::Key& k) {
    if (k.highest != Progress::kStoryDays) return k.highest;
    // Before the story is loaded nothing reads these; no day is refused then.
    return AllNovel::isBuilt() ? std::max(1, AllNovel::dayCount()) : INT32_MAX;
}

}  // namespace

engine::MergeRule Progress::mergeRule(const std::string& key) {
    if (ReadLines::isLegacyReadKey(key)) return engine::MergeRule::kUnion;
    if (ReadLines::isReadKey(key)) return engine::MergeRule::kHighest;
    if (hasPrefix(key, kReachedPrefix)) return engine::MergeRule::kHighest;
    if (hasPrefix(key, kLegacyEndingsPrefix)) return engine::MergeRule::kUnion;
    const Key* k = keyOf(key);
    return k ? k->merge : engine::MergeRule::kLastSaved;
}

std::optional<engine::ValueRange> Progress::valueRange(const std::string& key) {
    // Sets of bits, 31 to a key: bit 31 (a negative value) is no line and no ending.
    if (ReadLines::isLegacyReadKey(key) || hasPrefix(key, kLegacyEndingsPrefix))
        return engine::ValueRange{0, 0, 0x7fffffff};
    // Marks: 1 once set.
    if (ReadLines::isReadKey(key) || hasPrefix(key, kReachedPrefix)) return engine::ValueRange{0, 0, 1};
    const Key* k = keyOf(key);
    if (!k) return std::nullopt;
    return engine::ValueRange{k->defaultValue, k->lowest, highestOf(*k)};
}

// The key must be one of the table's, because the lookup result is dereferenced without a test. In
// a story of five days, a stored "NowDAYS" of 7 is returned as 1.
std::int32_t Progress::get(const char* key) const {
    const Key& k = *keyOf(key);
    const std::int32_t value = store_.getInt(std::string(key), k.defaultValue);
    const std::int32_t highest = highestOf(k);
    if (value >= k.lowest && value <= highest) return value;
    // Said once per key and value, not at every page.
    static std::set<std::pair<std::string, std::int32_t>> told;
    if (told.emplace(key, value).second) {
        engine::Log::debug(std::string("the saved \"") + key + "\" is " + std::to_string(value) +
                           ", outside " + std::to_string(k.lowest) + "-" +
                           std::to_string(highest) + "; using " +
                           std::to_string(k.defaultValue));
    }
    return k.defaultValue;
}

// The value is not held against the table here; get applies the range when the key is read.
void Progress::setAndSave(const char* key, std::int32_t value) {
    store_.setInt(std::string(key), value);
    store_.save();
}

std::int32_t Progress::nowDays() const {
    return get(kNowDays);
}
void Progress::setNowDays(std::int32_t day) {
    setAndSave(kNowDays, day);
}

std::int32_t Progress::days() const {
    return get(kDays);
}
void Progress::setDays(std::int32_t day) {
    setAndSave(kDays, day);
}

std::int32_t Progress::pushF() const {
    return get(kPushF);
}
void Progress::setPushF(std::int32_t value) {
    setAndSave(kPushF, value);
}

std::int32_t Progress::reviewInt() const {
    return get(kReviewInt);
}
void Progress::setReviewInt(std::int32_t value) {
    setAndSave(kReviewInt, value);
}

std::string Progress::reachedKey(const std::string& endingIdentity) {
    return kReachedPrefix + endingIdentity;
}

std::string Progress::legacyEndingsKey(int day) {
    return kLegacyEndingsPrefix + std::to_string(day);
}

bool Progress::reached(const std::string& endingIdentity) const {
    // Any value other than 0 counts as reached, not just the 1 that addReached writes.
    return store_.getInt(reachedKey(endingIdentity), 0) != 0;
}

bool Progress::addReached(const std::string& endingIdentity) {
    // An ending already kept returns before the write, so meeting it again costs no save.
    if (reached(endingIdentity)) return false;
    store_.setInt(reachedKey(endingIdentity), 1);
    store_.save();
    return true;
}

std::int32_t Progress::legacyEndings(int day) const {
    const std::int32_t bits = store_.getInt(legacyEndingsKey(day), 0);
    return bits < 0 ? 0 : bits;
}

void Progress::save() {
    store_.save();
}

}  // namespace story

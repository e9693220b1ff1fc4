#include "story/state/progress.h"

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "story/state/read_lines.h"

namespace story {

namespace {

const Progress::Key* keyOf(std::string_view name) {
    for (const Progress::Key& k : Progress::kKeys)
        if (name == k.name) return &k;
    return nullptr;
}

}  // namespace

engine::MergeRule Progress::mergeRule(const std::string& key) {
    if (ReadLines::isReadKey(key)) return engine::MergeRule::kUnion;
    const Key* k = keyOf(key);
    return k ? k->merge : engine::MergeRule::kLastSaved;
}

std::optional<engine::ValueRange> Progress::valueRange(const std::string& key) {
    if (ReadLines::isReadKey(key)) return engine::ValueRange{0, 0, 0x7fffffff};
    const Key* k = keyOf(key);
    if (!k) return std::nullopt;
    return engine::ValueRange{k->defaultValue, k->lowest, k->highest};
}

std::int32_t Progress::get(const char* key) const {
    const Key& k = *keyOf(key);
    const std::int32_t value = store_.getInt(std::string(key), k.defaultValue);
    if (value >= k.lowest && value <= k.highest) return value;
    // Said once per key and value, not at every page.
    static std::set<std::pair<std::string, std::int32_t>> told;
    if (told.emplace(key, value).second) {
        engine::Log::debug(std::string("the saved \"") + key + "\" is " + std::to_string(value) +
                           ", outside " + std::to_string(k.lowest) + "-" +
                           std::to_string(k.highest) + "; using " +
                           std::to_string(k.defaultValue));
    }
    return k.defaultValue;
}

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

const char* Progress::endingsKey(int day) {
    static constexpr const char* kNames[] = {kEndingsDay1, kEndingsDay2, kEndingsDay3,
                                             kEndingsDay4};
    return isDay(day) ? kNames[day - 1] : nullptr;
}

std::int32_t Progress::reachedEndings(int day) const {
    const char* key = endingsKey(day);
    return key ? get(key) : kEndingsDefault;
}

bool Progress::addReachedEndings(int day, std::int32_t bits) {
    const char* key = endingsKey(day);
    const std::int32_t kept = reachedEndings(day);
    if (!key || (kept | bits) == kept) return false;
    store_.setInt(key, kept | bits);
    store_.save();
    return true;
}

void Progress::save() {
    store_.save();
}

}  // namespace story

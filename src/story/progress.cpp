/*
 * Reads and writes the saved progress through the engine's store, which it refers to but does not
 * own. The plain values go through get() and setAndSave(); the endings build their key from the
 * day and are merged with what is already kept.
 */
#include "story/progress.h"

#include <string>

namespace story {

std::int32_t Progress::get(const char* key, std::int32_t defaultValue) const {
    return store_.getInt(std::string(key), defaultValue);
}

void Progress::setAndSave(const char* key, std::int32_t value) {
    store_.setInt(std::string(key), value);
    // Saving comes after the set, so that the save includes the new value.
    store_.save();
}

std::int32_t Progress::nowDays() const {
    return get(kNowDays, kNowDaysDefault);
}
void Progress::setNowDays(std::int32_t day) {
    setAndSave(kNowDays, day);
}

std::int32_t Progress::days() const {
    return get(kDays, kDaysDefault);
}
void Progress::setDays(std::int32_t day) {
    setAndSave(kDays, day);
}

std::int32_t Progress::pushF() const {
    return get(kPushF, kPushFDefault);
}
void Progress::setPushF(std::int32_t value) {
    setAndSave(kPushF, value);
}

std::int32_t Progress::reviewInt() const {
    return get(kReviewInt, kReviewIntDefault);
}
void Progress::setReviewInt(std::int32_t value) {
    setAndSave(kReviewInt, value);
}

std::string Progress::endingsKey(int day) {
    return "EndingsDay" + std::to_string(day);
}

std::int32_t Progress::reachedEndings(int day) const {
    return store_.getInt(endingsKey(day), kEndingsDefault);
}

bool Progress::addReachedEndings(int day, std::int32_t bits) {
    const std::int32_t kept = reachedEndings(day);
    // With 5 kept, adding 4 changes nothing and skips the write; adding 2 gives 7, which is stored
    // and saved.
    if ((kept | bits) == kept) return false;
    store_.setInt(endingsKey(day), kept | bits);
    store_.save();
    return true;
}

void Progress::save() {
    store_.save();
}

}  // namespace story

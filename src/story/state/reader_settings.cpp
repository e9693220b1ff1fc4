/*
 * Converts between the progress store's integers and a settings value, and derives the reveal's
 * pacing from that value. load() sends each stored number through one range check, so callers
 * never receive a setting outside its limits from it. save() calls load() on the same store first
 * and compares with the checked values, not the raw ones. Nothing is cached here, so the store is
 * the only state shared between instances.
 */
#include "story/state/reader_settings.h"

#include <string>

namespace story {
namespace {
// A bad value is replaced, not clamped: a stored auto pause of 60 reads as 13, not as the upper
// limit 40.
std::int32_t read(const engine::ProgressStore& store, const char* key, std::int32_t def,
                  std::int32_t lo, std::int32_t hi) {
    const std::int32_t v = store.getInt(key, def);
    return v < lo || v > hi ? def : v;
}
}  // namespace

ReaderSettings ReaderSettings::load(const engine::ProgressStore& store) {
    ReaderSettings d;
    ReaderSettings s;
    s.textSpeed = read(store, kTextSpeedKey, d.textSpeed, kInstant, kSlow);
    s.autoPauseTenths = read(store, kAutoPauseKey, d.autoPauseTenths, kAutoPauseMin, kAutoPauseMax);
    s.musicVolume = read(store, kMusicVolumeKey, d.musicVolume, 0, 100);
    s.effectsVolume = read(store, kEffectsVolumeKey, d.effectsVolume, 0, 100);
    s.largeText = read(store, kLargeTextKey, d.largeText, 0, 1);
    s.skipUnread = read(store, kSkipUnreadKey, d.skipUnread, 0, 1);
    return s;
}

void ReaderSettings::save(engine::ProgressStore& store) const {
    // Only what changed is written, and the store saved once for all of it.
    const ReaderSettings old = load(store);
    bool changed = false;
    // A stored value out of range compares as its default, so it is overwritten only when the
    // setting differs from that default.
    auto put = [&](const char* key, std::int32_t now, std::int32_t before) {
        if (now == before) return;
        store.setInt(key, now);
        changed = true;
    };
    put(kTextSpeedKey, textSpeed, old.textSpeed);
    put(kAutoPauseKey, autoPauseTenths, old.autoPauseTenths);
    put(kMusicVolumeKey, musicVolume, old.musicVolume);
    put(kEffectsVolumeKey, effectsVolume, old.effectsVolume);
    put(kLargeTextKey, largeText, old.largeText);
    put(kSkipUnreadKey, skipUnread, old.skipUnread);
    if (changed) store.save();
}

float ReaderSettings::letterTimeFactor() const {
    switch (textSpeed) {
        case kInstant: return 0.0f;
        case kFast: return 0.5f;
        case kSlow: return 2.0f;
        default: return 1.0f;
    }
}

// The default 13 with 20 letters gives 1.3 + 0.06 * 20 = 2.5 s.
float ReaderSettings::autoPause(std::int32_t letters) const {
    return static_cast<float>(autoPauseTenths) / 10.0f +
           kAutoPausePerLetter * static_cast<float>(letters);
}

const char* ReaderSettings::textSpeedName(std::int32_t speed) {
    switch (speed) {
        case kInstant: return "instant";
        case kFast: return "fast";
        case kSlow: return "slow";
        default: return "normal";
    }
}

}  // namespace story

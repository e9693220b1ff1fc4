#pragma once
// The reader's settings, each under a key of its own in the progress store.
// Every default gives the app exactly as it is without them. Each change is
// saved at once; the value another instance saved last wins.

#include <cstdint>

#include "engine/progress_store.h"

namespace story {

struct ReaderSettings {
    enum TextSpeed : std::int32_t { kInstant = 0, kFast = 1, kNormal = 2, kSlow = 3 };

    std::int32_t textSpeed = kNormal;
    static constexpr std::int32_t kAutoPauseDefault = 13;
    std::int32_t autoPauseTenths = kAutoPauseDefault;  // the auto pause before the letters, in 0.1 s
    std::int32_t musicVolume = 100;     // per cent of what the staging sets
    std::int32_t effectsVolume = 100;
    std::int32_t largeText = 0;         // 1: the page line in the large size
    std::int32_t skipUnread = 0;        // 1: skip passes lines not read before

    static constexpr std::int32_t kAutoPauseMin = 5, kAutoPauseMax = 40;
    static constexpr float kAutoPausePerLetter = 0.06f;

    static constexpr const char* kTextSpeedKey = "SetTextSpeed";
    static constexpr const char* kAutoPauseKey = "SetAutoPause";
    static constexpr const char* kMusicVolumeKey = "SetMusicVolume";
    static constexpr const char* kEffectsVolumeKey = "SetEffectsVolume";
    static constexpr const char* kLargeTextKey = "SetLargeText";
    static constexpr const char* kSkipUnreadKey = "SetSkipUnread";

    // Values out of range (a file from elsewhere) read as their defaults.
    static ReaderSettings load(const engine::ProgressStore& store);
    // Writes the values that differ from those in the store, each with a save.
    void save(engine::ProgressStore& store) const;

    bool operator==(const ReaderSettings&) const = default;
    bool isDefault() const { return *this == ReaderSettings{}; }

    // Multiplier of the reveal's letter time; 0 for the instant speed.
    float letterTimeFactor() const;
    // The auto pause for a line of `letters` code units, in seconds.
    float autoPause(std::int32_t letters) const;
    static const char* textSpeedName(std::int32_t speed);
};

}  // namespace story

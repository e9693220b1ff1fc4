#pragma once
// The saved progress: the keys of the progress store, each read with its
// own default and each written with a save straight after, so that a value
// once set survives a crash. The line index is deliberately not among them:
// after a restart the story begins again at line 0 of the saved day.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/progress_store.h"
#include "story/state/reader_settings.h"

namespace story {

class Progress {
  public:
    static constexpr const char* kNowDays = "NowDAYS";
    static constexpr const char* kDays = "DAYS";
    static constexpr const char* kPushF = "PushF";
    static constexpr const char* kReviewInt = "ReviewInt";

    static constexpr std::int32_t kNowDaysDefault = 1;
    static constexpr std::int32_t kDaysDefault = 1;
    static constexpr std::int32_t kPushFDefault = 0;
    static constexpr std::int32_t kReviewIntDefault = 0;

    // A reached ending: "Reached." and the ending's identity ("Reached.M12"
    // for the bad end of marker "12", "Reached.D3" for day 3's clear), 1 once
    // reached. Only ever set, so two instances' saves keep both.
    static constexpr const char* kReachedPrefix = "Reached.";
    static std::string reachedKey(const std::string& endingIdentity);
    // Earlier releases kept them as one key a day, "EndingsDay1" ..., one bit
    // per ending in the day's story order of that release: still read
    // (story/state/reached_endings.h), never written, merged as bits.
    static constexpr const char* kLegacyEndingsPrefix = "EndingsDay";
    static std::string legacyEndingsKey(int day);

    // A range's highest value that is the story's day count.
    static constexpr std::int32_t kStoryDays = -1;

    // Every key in one table: its default, the values the app can use, and
    // how a save merges it with what another instance saved. Values that only
    // grow (the unlocked day, the one-time flags) take the higher; values that
    // are a choice (the day to play) are the last one saved. A key added later
    // (read lines, reached endings, settings) declares its rule here.
    struct Key {
        const char* name;
        std::int32_t defaultValue;
        std::int32_t lowest, highest;
        engine::MergeRule merge;
    };
    static constexpr Key kKeys[] = {
        {kNowDays, kNowDaysDefault, 1, kStoryDays, engine::MergeRule::kLastSaved},
        {kDays, kDaysDefault, 1, kStoryDays, engine::MergeRule::kHighest},
        {kPushF, kPushFDefault, 0, 1, engine::MergeRule::kHighest},
        {kReviewInt, kReviewIntDefault, 0, 1, engine::MergeRule::kHighest},
        // The reader's settings: each a choice.
        {ReaderSettings::kTextSpeedKey, ReaderSettings::kNormal, ReaderSettings::kInstant,
         ReaderSettings::kSlow, engine::MergeRule::kLastSaved},
        {ReaderSettings::kAutoPauseKey, ReaderSettings::kAutoPauseDefault, ReaderSettings::kAutoPauseMin,
         ReaderSettings::kAutoPauseMax, engine::MergeRule::kLastSaved},
        {ReaderSettings::kMusicVolumeKey, 100, 0, 100, engine::MergeRule::kLastSaved},
        {ReaderSettings::kEffectsVolumeKey, 100, 0, 100, engine::MergeRule::kLastSaved},
        {ReaderSettings::kLargeTextKey, 0, 0, 1, engine::MergeRule::kLastSaved},
        {ReaderSettings::kSkipUnreadKey, 0, 0, 1, engine::MergeRule::kLastSaved},
    };
    // Keys beyond the table, made from the story: the read lines (ReadLines)
    // and the reached endings, each only ever set, so a save takes both
    // sets together.
    // For the store's saves; kLastSaved for a key not in the table.
    static engine::MergeRule mergeRule(const std::string& key);
    // What each key may hold, for the store to read a value outside it as
    // the default (and save it sound): the table's ranges; a line's or an
    // ending's mark 0 or 1; an earlier release's set of lines or endings 31
    // bits. None for a key of no one's.
    static std::optional<engine::ValueRange> valueRange(const std::string& key);

    explicit Progress(engine::ProgressStore& store) : store_(store) {}

    // The day to play. A stored value outside the table's range (a file
    // written by hand or by another build) reads as the default, and is logged.
    std::int32_t nowDays() const;
    void setNowDays(std::int32_t day);

    // The highest unlocked day.
    std::int32_t days() const;
    void setDays(std::int32_t day);

    // 1 once the return reminder has been scheduled.
    std::int32_t pushF() const;
    void setPushF(std::int32_t value);

    // 1 once the review prompt has been started.
    std::int32_t reviewInt() const;
    void setReviewInt(std::int32_t value);

    // Whether the ending with this identity is kept as reached.
    bool reached(const std::string& endingIdentity) const;
    // Keeps it as reached and saves, when it was not; returns whether it was new.
    bool addReached(const std::string& endingIdentity);
    // An earlier release's bits of day `day` (0 for none or a damaged value).
    std::int32_t legacyEndings(int day) const;

    // A save with nothing pending, as the page loop does before the result screen.
    void save();

  private:
    std::int32_t get(const char* key) const;
    void setAndSave(const char* key, std::int32_t value);

    engine::ProgressStore& store_;
};

}  // namespace story

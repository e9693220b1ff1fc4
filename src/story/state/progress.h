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
#include "story/model/story_shape.h"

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

    // The endings reached on day d, one bit per ending in the day's story
    // order (story/endings.h). Bits are only ever added, so two instances'
    // saves keep both sets. A store from before endings were kept has none
    // of these keys: none reached.
    static constexpr const char* kEndingsDay1 = "EndingsDay1";
    static constexpr const char* kEndingsDay2 = "EndingsDay2";
    static constexpr const char* kEndingsDay3 = "EndingsDay3";
    static constexpr const char* kEndingsDay4 = "EndingsDay4";
    static constexpr std::int32_t kEndingsDefault = 0;
    static constexpr std::int32_t kEndingBitsHighest = 0x7fffffff;
    // "EndingsDay1" .. "EndingsDay4"; null outside the story's days.
    static const char* endingsKey(int day);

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
        {kNowDays, kNowDaysDefault, 1, kDayCount, engine::MergeRule::kLastSaved},
        {kDays, kDaysDefault, 1, kDayCount, engine::MergeRule::kHighest},
        {kPushF, kPushFDefault, 0, 1, engine::MergeRule::kHighest},
        {kReviewInt, kReviewIntDefault, 0, 1, engine::MergeRule::kHighest},
        {kEndingsDay1, kEndingsDefault, 0, kEndingBitsHighest, engine::MergeRule::kUnion},
        {kEndingsDay2, kEndingsDefault, 0, kEndingBitsHighest, engine::MergeRule::kUnion},
        {kEndingsDay3, kEndingsDefault, 0, kEndingBitsHighest, engine::MergeRule::kUnion},
        {kEndingsDay4, kEndingsDefault, 0, kEndingBitsHighest, engine::MergeRule::kUnion},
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
    // Keys beyond the table: the read lines ("Read1.0" ...), one bit a line,
    // only ever set, so a save takes both sets together (ReadLines).
    // For the store's saves; kLastSaved for a key not in the table.
    static engine::MergeRule mergeRule(const std::string& key);
    // What each key may hold, for the store to read a value outside it as
    // the default (and save it sound): the table's ranges; a read-lines key
    // holds 31 bits. None for a key of no one's.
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

    // The reached endings of the day, as bits.
    std::int32_t reachedEndings(int day) const;
    // Adds the bits to what is kept (bits are only ever added) and saves when
    // something was new; returns whether something was.
    bool addReachedEndings(int day, std::int32_t bits);

    // A save with nothing pending, as the page loop does before the result screen.
    void save();

  private:
    std::int32_t get(const char* key) const;
    void setAndSave(const char* key, std::int32_t value);

    engine::ProgressStore& store_;
};

}  // namespace story

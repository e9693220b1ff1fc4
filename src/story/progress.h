#pragma once
// The saved progress: the four keys of the progress store, each read with its
// own default and each written with a save straight after, so that a value
// once set survives a crash. The line index is deliberately not among them:
// after a restart the story begins again at line 0 of the saved day.

#include <cstdint>
#include <string>

#include "engine/progress_store.h"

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
    // order (story/endings.h), under "EndingsDay1" .. "EndingsDay4". A store
    // from before endings were kept has none of these keys: none reached.
    static std::string endingsKey(int day);
    static constexpr std::int32_t kEndingsDefault = 0;

    explicit Progress(engine::ProgressStore& store) : store_(store) {}

    // The day to play.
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
    std::int32_t get(const char* key, std::int32_t defaultValue) const;
    void setAndSave(const char* key, std::int32_t value);

    engine::ProgressStore& store_;
};

}  // namespace story

#pragma once
// A day's cue sheet, looked up by line index: which object each staging
// channel switches on at a line, which picture-fade flags it sets, what the
// blood effect does and which music action runs. Built once at load from the
// checked file; each channel keeps one slot per line of the day, so a lookup
// is an index into a table, whatever the page builder asks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "story/model/day_cues.h"

namespace story {

struct PictureFadeFlags {
    bool sFadeIn = false;  // KFadeS.FadeIn
    bool sFadeStart = false;
    bool kFadeIn = false;  // KFadeK.FadeIn
    bool kFadeStart = false;

    bool operator==(const PictureFadeFlags&) const = default;
};

struct BloodCue {
    bool shown = false;  // the line lies in a blood range
    bool shake = false;
    bool sound = false;

    bool operator==(const BloodCue&) const = default;
};

enum class MusicAction { Start, Fade, End };

struct MusicCue {
    MusicAction action = MusicAction::Start;
    std::string_view object;  // the music object to switch on; empty unless Start

    bool operator==(const MusicCue&) const = default;
};

class CueSheet {
  public:
    CueSheet() = default;
    // `lineCount` is the length of the day's script; cues past it are dropped.
    // Where the checked data would never put two objects on one line, the
    // later entry wins.
    CueSheet(const DayCues& cues, std::int32_t lineCount);

    std::int32_t lineCount() const { return static_cast<std::int32_t>(marks_.size()); }

    // Each answers for any index; one outside the day has no cue.
    std::optional<std::string_view> background(std::int32_t index) const;
    std::optional<std::string_view> overlay(std::int32_t index) const;
    std::optional<std::string_view> sPicture(std::int32_t index) const;
    std::optional<std::string_view> kPicture(std::int32_t index) const;
    PictureFadeFlags fadeFlags(std::int32_t index) const;
    BloodCue blood(std::int32_t index) const;
    std::optional<std::string_view> soundEffect(std::int32_t index) const;
    std::optional<MusicCue> music(std::int32_t index) const;

  private:
    // The objects of one channel and, per line, 1 + the index of the object
    // cued there, or 0.
    struct Channel {
        std::vector<std::string> objects;
        std::vector<std::uint16_t> slots;

        void build(const std::vector<CueEntry>& entries, std::int32_t lineCount);
        std::optional<std::string_view> at(std::int32_t index) const;
    };

    std::uint16_t markAt(std::int32_t index) const;

    Channel background_;
    Channel overlay_;
    Channel sPictures_;
    Channel kPictures_;
    Channel soundEffects_;
    Channel musicStarts_;
    // Per line, the flag, blood and music fade/end bits (see cue_sheet.cpp).
    std::vector<std::uint16_t> marks_;
};

}  // namespace story

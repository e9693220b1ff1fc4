#pragma once
// The reader's place: the page shown last, kept in the progress store at
// every page so that the next start can offer to go back to it. A page is
// rebuilt from its day and line (story/model/line_identity.h keys the line,
// so an edit of the story elsewhere does not move the reader) and from what
// earlier pages handed it: the picture-fade flags and the music the keeper
// holds. A run's end clears it.
//
// The place is several keys that only mean something together, so every
// write sets all of them and each is a choice (the last one saved wins):
// a save then carries one instance's whole place, never a mix of two.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/progress_store.h"
#include "story/model/line_identity.h"

namespace story {

struct Place {
    int day = 0;
    std::string line;  // the line's identity
    // The picture-fade flags as the page found them, before its own cues.
    bool sFadeIn = false, sFadeStart = false, kFadeIn = false, kFadeStart = false;
    // The kept music as the page found it: its object's number ("BGM07" is
    // 7, 0 for none) and whether it had been faded to silence.
    int music = 0;
    bool musicFaded = false;

    bool operator==(const Place&) const = default;
};

class KeptPlace {
  public:
    static constexpr const char* kDay = "Place.Day";
    static constexpr const char* kIdHigh = "Place.IdHi";
    static constexpr const char* kIdLow = "Place.IdLo";
    static constexpr const char* kRepeat = "Place.Repeat";
    static constexpr const char* kFades = "Place.Fades";
    static constexpr const char* kMusic = "Place.Music";
    static constexpr std::int32_t kMusicFaded = 100;  // added to the number

    explicit KeptPlace(engine::ProgressStore& store) : store_(store) {}

    // Records the place (no save). A place whose line has no identity of the
    // form LineIdentities gives is not kept.
    bool keep(const Place& place);
    // No place kept (no save).
    void clear();
    // The kept place as stored, or none.
    std::optional<Place> read() const;

    // The line a kept place is on now, or none when the story lost it.
    static std::optional<std::int32_t> lineOf(const Place& place,
                                              const LineIdentities& lines = storyLineIdentities());

    // The music object's name for a number, and back ("BGM07" <-> 7; 0 for none).
    static std::string musicObject(int number);
    static int musicNumber(const std::string& objectName);

  private:
    engine::ProgressStore& store_;
};

// Marks a page keeps in the store without a save of their own (its read
// mark, the reader's place): set at once, saved together a moment into the
// page by whichever of the page's components gets there first.
struct PageMarks {
    bool unsaved = false;
};

// What the start hands to the first page: the place the reader chose to go
// back to, applied by the page builder before it builds that page.
struct ResumeState {
    bool offerMade = false;         // the offer is made once a game
    std::optional<Place> pending;  // taken by the next page build
};

}  // namespace story

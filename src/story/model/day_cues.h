#pragma once
// A day's cue sheet as its file gives it: per channel, entries that pair one
// object with the lines it is cued on, and plain line lists for the flags,
// the blood effect and the music's fade and end actions. This is the form the
// checker reads; the page looks lines up in a CueSheet built from it.

#include <cstdint>
#include <string>
#include <vector>

namespace story {

// One line (first == last) or a range, both ends included, with the file line
// it stands on. A span whose first line comes after its last is kept as
// written, so that the checker can name it; nothing else reads it.
struct LineSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
    int fileLine = 1;
    std::string note;  // why the writer put it there, when that is not plain

    bool wellFormed() const { return first <= last; }
};

using LineSpans = std::vector<LineSpan>;

struct CueEntry {
    std::string object;  // a name of the page layout
    int fileLine = 1;    // where the name stands
    LineSpans lines;
};

struct DayCues {
    std::vector<CueEntry> background;
    std::vector<CueEntry> overlay;
    std::vector<CueEntry> sPictures;
    std::vector<CueEntry> kPictures;
    LineSpans sFadeIn;  // KFadeS.FadeIn
    LineSpans sFadeStart;
    LineSpans kFadeIn;  // KFadeK.FadeIn
    LineSpans kFadeStart;
    LineSpans bloodRanges;  // the blood picture shows
    LineSpans shakeLines;
    LineSpans bloodSoundLines;
    std::vector<CueEntry> soundEffects;
    std::vector<CueEntry> musicStarts;
    LineSpans musicFades;
    LineSpans musicEnds;
};

}  // namespace story

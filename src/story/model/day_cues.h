#pragma once
// A day's cue sheet as its file gives it: per channel, entries that pair one
// object with the lines it is cued on, and plain line lists for the flags,
// the blood effect and the music's fade and end actions. This is the form the
// checker reads; the page looks lines up in a CueSheet built from it.

#include <cstdint>
#include <string>
#include <vector>

namespace story {

// Lines of the day's script a cue is on: one line (first == last) or a range,
// both ends included, with the line of the cue sheet it stands on. (A line of
// laid-out text is engine::LineSpan, which has nothing to do with this.) A
// range whose first line comes after its last is kept as written, so that the
// checker can name it; nothing else reads it.
struct LineRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    int fileLine = 1;
    std::string note;  // why the writer put it there, when that is not plain

    bool wellFormed() const { return first <= last; }
};

using LineRanges = std::vector<LineRange>;

struct CueEntry {
    std::string object;  // a name of the page layout
    int fileLine = 1;    // where the name stands
    LineRanges lines;
};

struct DayCues {
    std::vector<CueEntry> background;
    std::vector<CueEntry> overlay;
    std::vector<CueEntry> sPictures;
    std::vector<CueEntry> kPictures;
    LineRanges sFadeIn;  // KFadeS.FadeIn
    LineRanges sFadeStart;
    LineRanges kFadeIn;  // KFadeK.FadeIn
    LineRanges kFadeStart;
    LineRanges bloodRanges;  // the blood picture shows
    LineRanges shakeLines;
    LineRanges bloodSoundLines;
    std::vector<CueEntry> soundEffects;
    std::vector<CueEntry> musicStarts;
    LineRanges musicFades;
    LineRanges musicEnds;
};

}  // namespace story

#pragma once
// Reading a day's cue sheet from its JSON file (Bun0N.cues.json):
//
//   {
//     "day": 1,
//     "background": [{"object": "Haikei02", "lines": [[33, 60], [65, 107], 115]}, ...],
//     "overlay": [...], "s": [...], "k": [...],      same form; "k": [] when unused
//     "flags": {"KFadeS.FadeIn": [34, 48, ...], "KFadeS.FadeStart": [...],
//               "KFadeK.FadeIn": [...], "KFadeK.FadeStart": [...]},
//     "blood": {"ranges": [[247, 249], ...], "shake": [247, ...], "sound": [...]},
//     "se": [{"object": "SE02", "lines": [401, 406, 409]}, ...],
//     "music": {"start": [{"object": "BGM14", "lines": [0]}, ...],
//               "fade": [13, 32, ...], "end": [14, 33, ...]}
//   }
//
// Every list of lines mixes single lines and [first, last] ranges (both ends
// included); an item that needs explaining is written {"line": 219, "note":
// "why"}, the line being a single line or a range. Only the form is checked
// here; what the lines and names must be is the checker's.

#include <string>
#include <string_view>

#include "story/model/day_cues.h"
#include "story/model/diagnostic.h"

namespace story {

struct CueSheetFile {
    std::string path;
    // What could be read; a value with a fault of its form is left out.
    DayCues cues;
    // The file was a JSON object, so `cues` holds what it says.
    bool read = false;
};

CueSheetFile readCueSheet(int day, const std::string& path, std::string_view bytes,
                          Diagnostics& out);

}  // namespace story

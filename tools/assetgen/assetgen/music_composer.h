#pragma once

#include <vector>

#include "assetgen/audio_buffer.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// Writes and plays one seamless music loop from a cue's tempo, key, scale and
// instruments. The loop is a small piece in sections: a theme (A), the theme developed
// (A'), a contrasting section on another progression (B), its development, the theme's
// return and a thin interlude that breathes before the loop starts again; the shorter
// pieces keep only A A' B A''. Over the chords run a melody, a bass or drone, arpeggios,
// percussion and noise, each section voicing them its own way, then a little reverb and
// echo. Everything that rings past the end of the loop is folded back onto its start, and
// the effects run over two passes of the loop, so the end joins the beginning without a
// seam; and the loop's first beat and last bars are levelled so that it starts again at
// the level it ends (see LoopLevels).
class MusicComposer {
  public:
    static constexpr int kRate = 22050;
    // Quiet: the peak sits at about -6 dBFS.
    static constexpr float kPeak = 0.48f;

    enum class Part { Theme, Developed, Contrast, ContrastDeveloped, Return, Interlude };

    struct Section {
        Part part;
        int firstBar;
        int bars;
    };

    struct Form {
        int beatsPerBar;
        int bars;
        double seconds;
        std::vector<Section> sections;
    };

    static Form formOf(const MusicEntry& entry);
    static AudioBuffer compose(const MusicEntry& entry);
};

}  // namespace assetgen

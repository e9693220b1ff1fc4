#pragma once

#include "assetgen/audio_buffer.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// Writes and plays one seamless music loop from a cue's tempo, key, scale and
// instruments: a chord progression a bar per chord, a melody built from a repeated motif,
// a bass or drone, arpeggios, percussion and noise, then a little reverb and echo.
// Everything that rings past the end of the loop is folded back onto its start, and the
// effects run over two passes of the loop, so the end joins the beginning without a seam.
class MusicComposer {
  public:
    static constexpr int kRate = 22050;
    // Quiet: the peak sits at about -6 dBFS.
    static constexpr float kPeak = 0.48f;

    struct Form {
        int beatsPerBar;
        int bars;
        double seconds;
    };

    static Form formOf(const MusicEntry& entry);
    static AudioBuffer compose(const MusicEntry& entry);
};

}  // namespace assetgen

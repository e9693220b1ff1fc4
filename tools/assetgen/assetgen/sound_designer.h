#pragma once

#include "assetgen/audio_buffer.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// Builds a one-shot sound effect from its synthesis words, each a layer placed where that
// kind of sound falls in the effect (a crash at the start, a latch at the end, a snuffed
// flame after the gust), and the whole cut to the cue's length.
class SoundDesigner {
  public:
    static constexpr int kRate = 22050;
    static constexpr float kPeak = 0.6f;

    static AudioBuffer design(const SoundEntry& entry);
};

}  // namespace assetgen

#pragma once

#include <cstddef>

#include "assetgen/audio_buffer.h"

namespace assetgen {

// How loud a music loop is, and whether it starts again at the level it ends: the RMS
// level of the last and of the first stretch of the loop (both channels), which a player
// that loops the file whole plays back to back.
struct LoopLevels {
    static constexpr double kSeamSeconds = 0.2;
    // The most the start may differ from the end, in dB, for the join not to be heard as
    // a jump in level.
    static constexpr double kSeamToleranceDb = 1.0;

    double loudnessDb = 0.0;  // RMS of the whole loop, dBFS
    double peakDb = 0.0;      // dBFS
    double tailDb = 0.0;      // RMS of the loop's last kSeamSeconds
    double headDb = 0.0;      // RMS of its first kSeamSeconds

    // How much louder the loop starts again than it ends (negative: quieter).
    double seamDb() const { return headDb - tailDb; }

    static LoopLevels of(const AudioBuffer& loop, double seamSeconds = kSeamSeconds);
    // RMS of frames [from, from + count) over every channel, in dBFS (-120 for silence).
    static double rmsDb(const AudioBuffer& b, std::size_t from, std::size_t count);
};

}  // namespace assetgen

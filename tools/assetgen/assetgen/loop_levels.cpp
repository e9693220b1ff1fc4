/*
 * Measures a loop's overall RMS and peak, and the RMS of its first and last stretch, in decibels
 * with amplitude 1 at 0. Squares are pooled over the channels before the root is taken.
 */
#include "assetgen/loop_levels.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// An amplitude of 1e-6 is exactly -120 dB, so the floor joins the curve without a step.
double toDb(double amplitude) { return amplitude > 1e-6 ? 20.0 * std::log10(amplitude) : -120.0; }

}  // namespace

double LoopLevels::rmsDb(const AudioBuffer& b, std::size_t from, std::size_t count) {
    const std::size_t end = std::min(b.frames(), from + count);
    double sum = 0.0;
    std::size_t n = 0;
    for (int c = 0; c < b.channels(); ++c) {
        const auto& v = b.channel(c);
        for (std::size_t i = from; i < end; ++i) sum += static_cast<double>(v[i]) * v[i];
        n += end > from ? end - from : 0;
    }
    return n ? toDb(std::sqrt(sum / static_cast<double>(n))) : -120.0;
}

LoopLevels LoopLevels::of(const AudioBuffer& loop, double seamSeconds) {
    LoopLevels l;
    const std::size_t frames = loop.frames();
    // Capped at the loop's length, so the unsigned frames - window below cannot wrap.
    const auto window = std::min(
        frames, static_cast<std::size_t>(std::llround(seamSeconds * loop.rate())));
    l.loudnessDb = rmsDb(loop, 0, frames);
    l.peakDb = toDb(loop.peak());
    l.headDb = rmsDb(loop, 0, window);
    l.tailDb = rmsDb(loop, frames - window, window);
    return l;
}

}  // namespace assetgen

/*
 * Float sample mixing for sound made by program: buffers are summed, the ringing tail is folded
 * into a loop, and the level is set last. Nothing here clips, so sums may pass 1.0 until
 * normalisePeak scales the whole buffer by one gain.
 */
#include "assetgen/audio_buffer.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

AudioBuffer::AudioBuffer(int rate, int channels, std::size_t frames)
    : rate_(rate), data_(static_cast<std::size_t>(channels), std::vector<float>(frames, 0.0f)) {}

// The angle runs from 0 to a quarter turn, so the squares of both gains sum to about 1: centre
// gives about 0.707 each, hard left about 1 and 0.
float AudioBuffer::panLeft(float pan) {
    return std::cos((std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f) * 1.41421356f *
           0.7071f;
}

float AudioBuffer::panRight(float pan) {
    return std::sin((std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f) * 1.41421356f *
           0.7071f;
}

void AudioBuffer::mix(const AudioBuffer& other, float gain) {
    for (int c = 0; c < channels(); ++c) {
        // A source with fewer channels repeats its last one, so mono feeds both sides of a stereo
        // buffer.
        const auto& src = other.channel(std::min(c, other.channels() - 1));
        auto& dst = channel(c);
        const std::size_t n = std::min(src.size(), dst.size());
        for (std::size_t i = 0; i < n; ++i) dst[i] += src[i] * gain;
    }
}

void AudioBuffer::foldInto(std::size_t loopFrames) {
    if (loopFrames == 0) return;
    for (auto& ch : data_) {
        // Reads stay at or past loopFrames and writes below it, so no folded sample is counted
        // twice.
        for (std::size_t i = loopFrames; i < ch.size(); ++i) ch[i % loopFrames] += ch[i];
        ch.resize(loopFrames);
    }
}

float AudioBuffer::peak() const {
    float p = 0.0f;
    for (const auto& ch : data_)
        for (const float v : ch) p = std::max(p, std::fabs(v));
    return p;
}

void AudioBuffer::scale(float gain) {
    for (auto& ch : data_)
        for (float& v : ch) v *= gain;
}

void AudioBuffer::normalisePeak(float target) {
    const float p = peak();
    // Near silence is left alone, which avoids a huge gain or a division by zero.
    if (p > 1e-9f) scale(target / p);
}

void AudioBuffer::fadeEdges(std::size_t in, std::size_t out) {
    for (auto& ch : data_) {
        const std::size_t n = ch.size();
        for (std::size_t i = 0; i < std::min(in, n); ++i)
            ch[i] *= static_cast<float>(i) / static_cast<float>(in);
        for (std::size_t i = 0; i < std::min(out, n); ++i)
            ch[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

}  // namespace assetgen

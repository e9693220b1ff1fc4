#pragma once

#include <cstddef>
#include <vector>

namespace assetgen {

// Float samples, one vector per channel, at a fixed rate.
class AudioBuffer {
  public:
    AudioBuffer(int rate, int channels, std::size_t frames);

    int rate() const { return rate_; }
    int channels() const { return static_cast<int>(data_.size()); }
    std::size_t frames() const { return data_.empty() ? 0 : data_[0].size(); }
    std::vector<float>& channel(int c) { return data_[static_cast<std::size_t>(c)]; }
    const std::vector<float>& channel(int c) const { return data_[static_cast<std::size_t>(c)]; }

    // Adds a mono sample at a pan position (-1 left .. 1 right), equal power; mono
    // buffers ignore the pan.
    void add(std::size_t frame, float value, float pan) {
        if (frame >= frames()) return;
        if (data_.size() == 1) {
            data_[0][frame] += value;
            return;
        }
        // Notes keep one pan for thousands of samples; the gains are worked out once.
        thread_local float lastPan = 0.0f;
        thread_local float gainLeft = panLeft(0.0f);
        thread_local float gainRight = panRight(0.0f);
        if (pan != lastPan) {
            lastPan = pan;
            gainLeft = panLeft(pan);
            gainRight = panRight(pan);
        }
        data_[0][frame] += value * gainLeft;
        data_[1][frame] += value * gainRight;
    }
    void mix(const AudioBuffer& other, float gain);
    // Wraps everything past `loopFrames` back onto the start, so that what rings past the
    // end of the loop sounds again at its beginning, then cuts the buffer to the loop.
    void foldInto(std::size_t loopFrames);
    float peak() const;
    void scale(float gain);
    void normalisePeak(float target);
    // Short fades at both ends, against clicks in one-shots.
    void fadeEdges(std::size_t in, std::size_t out);

    static float panLeft(float pan);
    static float panRight(float pan);

  private:
    int rate_;
    std::vector<std::vector<float>> data_;
};

}  // namespace assetgen

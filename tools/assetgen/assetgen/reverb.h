#pragma once

#include <vector>

#include "assetgen/audio_buffer.h"

namespace assetgen {

// A small room-to-hall reverb of parallel combs and serial all-passes per channel, the
// right channel's delays a little longer than the left's for width.
class Reverb {
  public:
    Reverb(int rate, float size, float damping);

    // Returns only the wet signal.
    AudioBuffer process(const AudioBuffer& dry);

  private:
    struct Comb {
        std::vector<float> line;
        std::size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> line;
        std::size_t pos = 0;
    };

    float feedback_;
    float damping_;
    std::vector<Comb> combs_[2];
    std::vector<AllPass> allpasses_[2];
};

}  // namespace assetgen

/*
 * Makes a reverb tail by sending the mono sum of the input through eight parallel combs and then
 * four all-passes in series, separately for left and right. The delay lines keep their contents
 * between calls of process(), so a second call continues the tail of the first, and silence at the
 * start needs a new object. The output is as long as the input.
 */
#include "assetgen/reverb.h"

#include <algorithm>

namespace assetgen {

// Size maps to a feedback of 0.70 to 0.98, below 1 so that the combs die away.
Reverb::Reverb(int rate, float size, float damping)
    : feedback_(0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f)),
      damping_(std::clamp(damping, 0.0f, 1.0f)) {
    static const int combTunings[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allTunings[] = {556, 441, 341, 225};
    // The tunings are delays in samples at 44100 Hz. At 22050 the first becomes 558, plus 1; that
    // extra sample also keeps a line from being empty, which the modulo in process() relies on.
    const float k = static_cast<float>(rate) / 44100.0f;
    for (int c = 0; c < 2; ++c) {
        const int spread = c == 0 ? 0 : 23;
        for (const int t : combTunings) {
            Comb comb;
            comb.line.assign(static_cast<std::size_t>(static_cast<float>(t + spread) * k) + 1,
                             0.0f);
            combs_[c].push_back(std::move(comb));
        }
        for (const int t : allTunings) {
            AllPass ap;
            ap.line.assign(static_cast<std::size_t>(static_cast<float>(t + spread) * k) + 1, 0.0f);
            allpasses_[c].push_back(std::move(ap));
        }
    }
}

AudioBuffer Reverb::process(const AudioBuffer& dry) {
    AudioBuffer wet(dry.rate(), 2, dry.frames());
    for (int c = 0; c < 2; ++c) {
        const auto& in0 = dry.channel(0);
        // A mono input is read twice, as left and right.
        const auto& in1 = dry.channel(std::min(1, dry.channels() - 1));
        auto& out = wet.channel(c);
        for (std::size_t i = 0; i < dry.frames(); ++i) {
            const float input = (in0[i] + in1[i]) * 0.015f;
            float sum = 0.0f;
            for (Comb& comb : combs_[c]) {
                const float y = comb.line[comb.pos];
                // A low-pass inside the feedback loop: the higher the damping, the faster the
                // treble fades from the echoes.
                comb.store = y * (1.0f - damping_) + comb.store * damping_;
                comb.line[comb.pos] = input + comb.store * feedback_;
                comb.pos = (comb.pos + 1) % comb.line.size();
                sum += y;
            }
            for (AllPass& ap : allpasses_[c]) {
                const float buffered = ap.line[ap.pos];
                // The line must take the incoming sum before it is overwritten with the output
                // below.
                ap.line[ap.pos] = sum + buffered * 0.5f;
                ap.pos = (ap.pos + 1) % ap.line.size();
                sum = buffered - sum;
            }
            out[i] = sum;
        }
    }
    return wet;
}

}  // namespace assetgen

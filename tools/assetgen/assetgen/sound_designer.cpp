/*
 * Turns a sound entry into a mono buffer by summing one synthesised layer for each recognised word
 * in its synthesis list. design creates an Effect for one entry, build runs the words in order
 * through layer, and layer hands sample generators to add, which mixes them into the shared
 * output. Edge fades and peak normalisation follow once all layers are in. The layers share one
 * random generator, so the order of the words affects the noise as well as the timing choices that
 * depend on which words are present.
 */
#include "assetgen/sound_designer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "assetgen/biquad.h"
#include "assetgen/instruments.h"
#include "assetgen/rng.h"

namespace assetgen {

namespace {

constexpr double kTau = 6.283185307179586;

// Holds the state for a single sound. build must run once only, since a second run would add the
// layers again on top of the finished output.
class Effect {
  public:
    // The generator is made from the slot name, so a sound's randomness is tied to its slot and
    // not to which sounds were made before it.
    Effect(const SoundEntry& entry)
        : entry_(entry),
          rng_(Rng::forName(entry.slot)),
          frames_(static_cast<std::size_t>(entry.duration * SoundDesigner::kRate)),
          out_(SoundDesigner::kRate, 1, frames_) {}

    AudioBuffer build() {
        for (const std::string& w : entry_.synthesis) layer(w);
        // Fading comes before normalising, so the peak is measured on the signal that is kept. The
        // short edges prevent clicks where a layer starts abruptly or is cut off by the end.
        out_.fadeEdges(16, static_cast<std::size_t>(0.02 * SoundDesigner::kRate));
        out_.normalisePeak(SoundDesigner::kPeak);
        return out_;
    }

  private:
    float rate() const { return static_cast<float>(SoundDesigner::kRate); }
    double seconds() const { return entry_.duration; }
    // Maps the generator's unit range to -1 to 1, so the noise is centred on zero.
    float white() { return rng_.uniform() * 2.0f - 1.0f; }

    // Adds `len` seconds from `at`, each sample from the generator given its time.
    void add(double at, double len, float gain, const std::function<float(double t)>& gen) {
        const auto first = static_cast<std::size_t>(std::max(0.0, at) * SoundDesigner::kRate);
        const auto count = static_cast<std::size_t>(len * SoundDesigner::kRate);
        auto& ch = out_.channel(0);
        for (std::size_t i = 0; i < count && first + i < ch.size(); ++i)
            ch[first + i] += gain * gen(static_cast<double>(i) / SoundDesigner::kRate);
    }

    bool has(const char* w) const { return entry_.has(w); }

    // Words influence each other through has, which looks at the whole list regardless of order. A
    // repeated word adds its layer again, and an unknown word adds nothing.
    void layer(const std::string& w) {
        const double d = seconds();
        if (w == "noise_burst") {
            // A crack of broadband noise; after a knock or glass it is only the attack.
            Biquad lp = Biquad::lowpass(rate(), has("glass") ? 6000.0f : 2500.0f, 0.7f);
            const double tau = has("wave") ? 0.25 : 0.06;
            // With a wave, the burst starts at 30% of the duration, the moment the wave layer's
            // envelope peaks, and decays more slowly.
            const double at = has("wave") ? d * 0.3 : 0.0;
            add(at, std::min(d, 0.8), 0.8f, [&, lp](double t) mutable {
                return lp.process(white()) * static_cast<float>(std::exp(-t / tau));
            });
        } else if (w == "low_thud") {
            // Comes slightly ahead of the splash layer, which begins at 12% of the duration.
            const double at = has("splash") ? d * 0.05 : 0.0;
            double phase = 0.0;
            add(at, std::min(d, 0.9), 1.0f, [&, phase](double t) mutable {
                // Pitch drops from about 125 Hz to 52 Hz within a few hundredths of a second. The
                // phase is accumulated because the frequency changes; multiplying it by t would
                // bend the pitch wrongly.
                phase += kTau * 52.0 * (1.0 + 1.4 * std::exp(-t / 0.03)) / SoundDesigner::kRate;
                return static_cast<float>(std::sin(phase) * std::exp(-t / 0.16) *
                                          (t < 0.003 ? t / 0.003 : 1.0));
            });
        } else if (w == "metal_scrape") {
            Biquad a = Biquad::bandpass(rate(), 900.0f, 18.0f);
            Biquad b = Biquad::bandpass(rate(), 1530.0f, 20.0f);
            Biquad c = Biquad::bandpass(rate(), 2410.0f, 22.0f);
            float grit = 0.0f;
            add(0.05, d * 0.85, 2.2f, [&, a, b, c, grit](double t) mutable {
                // Iron grinding on iron: resonances that wander, in fits and starts.
                const double u = t / (d * 0.85);
                // Filters are retuned in blocks of about 40 samples, which is cheaper than for
                // each sample. The first sample already retunes, so the starting frequencies above
                // are replaced at once.
                if (static_cast<int>(t * SoundDesigner::kRate) % 40 == 0) {
                    // The lowest resonance wanders between 430 and 1170 Hz at most, and the other
                    // two follow at fixed ratios so they move as one piece of metal.
                    const float f = static_cast<float>(800.0 + 250.0 * std::sin(kTau * u * 1.3) +
                                                       120.0 * std::sin(kTau * u * 7.0));
                    a.retune(Biquad::bandpass(rate(), f, 18.0f));
                    b.retune(Biquad::bandpass(rate(), f * 1.7f, 20.0f));
                    c.retune(Biquad::bandpass(rate(), f * 2.68f, 22.0f));
                    // About one block in three grips afresh; otherwise the grit dies away, as in
                    // 1.0, 0.7, 0.49.
                    grit = rng_.chance(0.35f) ? rng_.uniform(0.4f, 1.0f) : grit * 0.7f;
                }
                const float n = white() * (0.3f + grit);
                // The factor 1.1 brings the envelope to zero at 91% of the layer, leaving a short
                // silence at its end.
                const float env = static_cast<float>(std::sin(3.14159265 * std::min(1.0, u * 1.1)));
                return (a.process(n) + 0.7f * b.process(n) + 0.4f * c.process(n)) * env;
            });
        } else if (w == "creak") {
            // Wood or a hinge under strain: a train of stick-slip clicks, its pitch sliding.
            Biquad body = Biquad::bandpass(rate(), 700.0f, 4.0f);
            double next = 0.0;
            add(d * 0.1, d * 0.6, 1.2f, [&, body, next](double t) mutable {
                const double u = t / (d * 0.6);
                // Clicks speed up from 30 to 100 per second at the middle of the layer and slow
                // down again.
                const double period = 1.0 / (30.0 + 70.0 * std::sin(3.14159265 * u));
                float impulse = 0.0f;
                if (t >= next) {
                    impulse = 1.0f;
                    // Each gap varies by up to a fifth either way, so the clicks don't merge into
                    // a steady tone.
                    next = t + period * (0.8 + 0.4 * rng_.uniform());
                }
                return body.process(impulse) * static_cast<float>(std::sin(3.14159265 * u));
            });
        } else if (w == "door") {
            // The latch and the stop at the end of the swing.
            add(d * 0.82, 0.3, 0.9f, [&, phase = 0.0](double t) mutable {
                phase += kTau * 95.0 * (1.0 + 0.6 * std::exp(-t / 0.02)) / SoundDesigner::kRate;
                return static_cast<float>(std::sin(phase) * std::exp(-t / 0.08)) +
                       white() * static_cast<float>(std::exp(-t / 0.01)) * 0.5f;
            });
        } else if (w == "glass") {
            // Shards: many short high rings scattered over the first part of the sound.
            const int shards = 40;
            for (int i = 0; i < shards; ++i) {
                // Squaring crowds the shards toward the start: a draw of 0.5 gives 17.5% of the
                // duration.
                const double at = std::pow(rng_.uniform(), 2.0) * d * 0.7;
                const double f = 2200.0 + 6000.0 * rng_.uniform();
                const double tau = 0.02 + 0.12 * rng_.uniform();
                const float g = 0.25f * rng_.uniform(0.3f, 1.0f) * static_cast<float>(1.0 - at / d);
                // Five time constants bring a ring below 1% of its level, so stopping there isn't
                // heard.
                add(at, tau * 5.0, g, [f, tau, phase = 0.0](double t) mutable {
                    phase += kTau * f / SoundDesigner::kRate;
                    return static_cast<float>(std::sin(phase) * std::exp(-t / tau));
                });
            }
        } else if (w == "footsteps") {
            // Two seconds give 4 steps. The minimum of 2 holds for short sounds as well, where add
            // drops a step that starts past the end.
            const int steps = std::max(2, static_cast<int>(d / 0.45));
            for (int i = 0; i < steps; ++i) {
                const double at = 0.05 + i * 0.45 + 0.03 * rng_.uniform();
                Biquad crunch = Biquad::bandpass(rate(), 1800.0f, 1.2f);
                add(at, 0.18, 0.9f, [&, crunch](double t) mutable {
                    // Gravel: a cluster of tiny grains under the heel.
                    const float grain = rng_.chance(0.2f) ? white() : 0.0f;
                    return crunch.process(grain) * static_cast<float>(std::exp(-t / 0.06));
                });
            }
        } else if (w == "wood_knock") {
            const int knocks = 3;
            for (int i = 0; i < knocks; ++i) {
                // Knocks are 0.32 seconds apart, or closer in short sounds: one second puts them
                // at 0.05, 0.30 and 0.55.
                const double at = 0.05 + i * std::min(0.32, d / 4.0);
                Biquad board = Biquad::bandpass(rate(), 420.0f, 9.0f);
                Biquad board2 = Biquad::bandpass(rate(), 980.0f, 7.0f);
                add(at, 0.25, i == 2 ? 0.8f : 1.0f, [&, board, board2](double t) mutable {
                    // Noise strikes the two resonances for 4 ms only; what is heard after that is
                    // their ringing.
                    const float hit = t < 0.004 ? white() : 0.0f;
                    return (board.process(hit) * 6.0f + board2.process(hit) * 3.0f) *
                           static_cast<float>(std::exp(-t / 0.05));
                });
            }
        } else if (w == "bell" || w == "chime") {
            // A small bell: high partials, a little shimmer. Listed first, a chime is a wind
            // chime: glass rods struck again and again as they swing.
            const bool windChime = entry_.synthesis.front() == "chime";
            const int strikes = windChime && w == "chime" ? 5 : 1;
            for (int k = 0; k < strikes; ++k) {
                const double at =
                    (w == "chime" ? 0.03 : 0.0) + k * (d * 0.75 / strikes) + 0.04 * rng_.uniform();
                const double f0 = (w == "chime" ? 1900.0 : 1320.0) * (1.0 + 0.15 * rng_.uniform()) *
                                  (windChime ? 1.0 + 0.2 * k : 1.0);
                add(at, d - at, w == "chime" ? (windChime ? 0.5f : 0.3f) : 0.6f,
                    [f0, p1 = 0.0, p2 = 0.0, p3 = 0.0](double t) mutable {
                        p1 += kTau * f0 / SoundDesigner::kRate;
                        // The upper partials are not whole multiples of f0, which gives the
                        // metallic colour. They also die sooner, so the strike is bright and the
                        // tail nearly pure.
                        p2 += kTau * f0 * 2.76 / SoundDesigner::kRate;
                        p3 += kTau * f0 * 5.4 / SoundDesigner::kRate;
                        const double shimmer = 1.0 + 0.15 * std::sin(kTau * 6.0 * t);
                        return static_cast<float>((std::sin(p1) * std::exp(-t / 0.7) * shimmer +
                                                   0.4 * std::sin(p2) * std::exp(-t / 0.25) +
                                                   0.15 * std::sin(p3) * std::exp(-t / 0.08)) *
                                                  (t < 0.002 ? t / 0.002 : 1.0));
                    });
            }
        } else if (w == "drum") {
            // Rendered into its own buffer of equal length and then mixed, so the instrument works
            // apart from the layers already in the output.
            AudioBuffer hit(SoundDesigner::kRate, 1, frames_);
            Note n;
            n.freq = 60.0;
            n.velocity = 1.0f;
            Instruments::taiko(hit, n, rng_);
            out_.mix(hit, 1.0f);
        } else if (w == "splash" || w == "wet") {
            // Water: a noise gush, and bubbles that rise in pitch as they burst.
            const double at = w == "splash" ? d * 0.12 : 0.0;
            Biquad lp = Biquad::lowpass(rate(), w == "splash" ? 1800.0f : 1200.0f, 0.8f);
            const double tau = w == "splash" ? d * 0.35 : 0.12;
            add(at, d - at, w == "splash" ? 0.8f : 0.6f, [&, lp, tau](double t) mutable {
                // For wet, the loudness wobbles between 0 and 1 at a rate that itself sways,
                // giving an uneven squelch. A splash stays steady.
                const float squelch =
                    w == "wet"
                        ? static_cast<float>(0.5 + 0.5 * std::sin(kTau * 23.0 * t +
                                                                  3.0 * std::sin(kTau * 7.0 * t)))
                        : 1.0f;
                return lp.process(white()) * static_cast<float>(std::exp(-t / tau)) * squelch;
            });
            const int bubbles = w == "splash" ? 14 : 6;
            for (int i = 0; i < bubbles; ++i) {
                // Bubbles start in the first 70% of the time left after the gush begins.
                const double b0 = at + rng_.uniform() * (d - at) * 0.7;
                const double f = 300.0 + 900.0 * rng_.uniform();
                add(b0, 0.08, 0.25f, [f, phase = 0.0](double t) mutable {
                    // The pitch factor climbs from 1 to 1.32 over the bubble's 0.08 seconds.
                    phase += kTau * f * (1.0 + 4.0 * t) / SoundDesigner::kRate;
                    return static_cast<float>(std::sin(phase) * std::exp(-t / 0.02));
                });
            }
        } else if (w == "wave") {
            // The wave gathers, breaks, and hisses back over the stones.
            Biquad lp = Biquad::lowpass(rate(), 600.0f, 0.6f);
            add(0.0, d, 1.0f, [&, lp](double t) mutable {
                const double u = t / d;
                if (static_cast<int>(t * SoundDesigner::kRate) % 64 == 0)
                    lp.retune(Biquad::lowpass(
                        rate(),
                        static_cast<float>(400.0 +
                                           2400.0 * std::exp(-std::pow((u - 0.35) / 0.15, 2.0))),
                        0.6f));
                // Both halves equal 1 at u = 0.3, so the join is smooth in level. The tail is
                // still at about 9% at the end, where the closing fade takes over.
                const double env = u < 0.3 ? std::pow(u / 0.3, 2.0) : std::exp(-(u - 0.3) * 3.5);
                return lp.process(white()) * static_cast<float>(env);
            });
        } else if (w == "horn") {
            // A foghorn: two low reeds a fifth apart, slow to speak, slow to die.
            Biquad lp = Biquad::lowpass(rate(), 700.0f, 0.9f);
            add(0.0, d, 0.9f, [&, lp, p1 = 0.0, p2 = 0.0](double t) mutable {
                // These phases count cycles and not radians, so the fractional part gives the
                // sawtooth directly.
                p1 += 92.5 / SoundDesigner::kRate;
                p2 += 138.6 / SoundDesigner::kRate;
                const double saw =
                    2.0 * (p1 - std::floor(p1)) - 1.0 + 0.6 * (2.0 * (p2 - std::floor(p2)) - 1.0);
                const double env =
                    std::min(1.0, t / 0.35) * (t > d - 0.8 ? std::max(0.0, (d - t) / 0.8) : 1.0);
                return lp.process(static_cast<float>(saw)) * static_cast<float>(env);
            });
        } else if (w == "tear") {
            // Cloth or flesh parting: noise broken into a fast run of rips.
            Biquad bp = Biquad::bandpass(rate(), 1500.0f, 1.0f);
            add(0.0, std::min(d, 0.45), 1.0f, [&, bp](double t) mutable {
                // The negative half of the sine is cut to silence, which separates the rips. Since
                // the rate is itself multiplied by t, they quicken from 40 to about 94 per second
                // by 0.45 seconds.
                const double rip = std::max(0.0, std::sin(kTau * (40.0 + 60.0 * t) * t));
                return bp.process(white()) * static_cast<float>(rip * std::exp(-t / 0.15));
            });
        } else if (w == "wind") {
            Biquad bp = Biquad::bandpass(rate(), 500.0f, 2.0f);
            add(0.0, has("snuff") ? d * 0.75 : d, 0.9f, [&, bp](double t) mutable {
                // Must use the same span as the length passed to add, so that the envelope reaches
                // zero just as the layer ends.
                const double u = t / (has("snuff") ? d * 0.75 : d);
                if (static_cast<int>(t * SoundDesigner::kRate) % 64 == 0)
                    bp.retune(Biquad::bandpass(
                        rate(), static_cast<float>(350.0 + 700.0 * std::sin(3.14159265 * u)),
                        3.0f));
                return bp.process(white()) * static_cast<float>(std::sin(3.14159265 * u));
            });
        } else if (w == "snuff") {
            // The flame goes: a short soft puff.
            const double at = has("wind") ? d * 0.62 : (has("noise_burst") ? d * 0.3 : 0.0);
            Biquad lp = Biquad::lowpass(rate(), 900.0f, 0.7f);
            add(at, 0.3, 0.9f, [&, lp](double t) mutable {
                return lp.process(white()) * static_cast<float>(std::exp(-t / 0.05));
            });
        } else if (w == "insects") {
            // Evening cicadas: a trill that falls in pitch and fades, again and again.
            for (double at = 0.0; at < d; at += 0.9) {
                add(at, 0.85, 0.5f, [phase = 0.0](double t) mutable {
                    phase += kTau * (5200.0 - 900.0 * t) / SoundDesigner::kRate;
                    const double trill = 0.5 + 0.5 * std::sin(kTau * 38.0 * t);
                    return static_cast<float>(std::sin(phase) * trill * std::exp(-t / 0.4));
                });
            }
        } else if (w == "buzz") {
            // A phone shaking on the mat: bursts of a low rough hum.
            for (double at = 0.0; at < d - 0.1; at += 0.5) {
                add(at, 0.35, 0.8f, [phase = 0.0](double t) mutable {
                    phase += 170.0 / SoundDesigner::kRate;
                    const double sq = (phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0;
                    // The closing ramp reaches zero at 0.35, the length given to add; change both
                    // together.
                    return static_cast<float>(sq * 0.5 * std::min(1.0, t / 0.01) *
                                              std::min(1.0, (0.35 - t) / 0.02));
                });
            }
        } else if (w == "rattle") {
            for (int i = 0; i < 60; ++i) {
                const double at = rng_.uniform() * d * 0.9;
                Biquad bp = Biquad::bandpass(rate(), 2500.0f + 2000.0f * rng_.uniform(), 5.0f);
                add(at, 0.02, 0.5f, [&, bp](double t) mutable {
                    // A 2 ms tick of noise excites the filter, which rings out over the remaining
                    // 18 ms.
                    return bp.process(t < 0.002 ? white() : 0.0f) * 4.0f;
                });
            }
        }
    }

    // A reference, so the entry must outlive this object. Members are initialised in declaration
    // order, and out_ needs frames_ to be set first.
    const SoundEntry& entry_;
    Rng rng_;
    std::size_t frames_;
    AudioBuffer out_;
};

}  // namespace

AudioBuffer SoundDesigner::design(const SoundEntry& entry) {
    // The temporary Effect lives until the end of this statement, and build returns its buffer by
    // value, so nothing refers to it afterwards.
    return Effect(entry).build();
}

}  // namespace assetgen

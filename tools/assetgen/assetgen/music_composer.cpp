#include "assetgen/music_composer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assetgen/biquad.h"
#include "assetgen/instruments.h"
#include "assetgen/loop_levels.h"
#include "assetgen/music_theory.h"
#include "assetgen/reverb.h"
#include "assetgen/rng.h"

namespace assetgen {

namespace {

using Texture = Instruments::Texture;

struct Chord {
    int degree;  // scale degree of the root
};

// Beats count from the start of the piece, not of the bar. sectionLine() sets beats to -1 to mark
// a note it is about to drop as a gap.
struct MelodyNote {
    double beat;
    double beats;
    int degree;  // scale degree, may run past one octave
};

class Song {
  public:
    // The crescendo back into the loop runs over its last bars.
    static constexpr double kRiseBars = 2.0;
    // The loop's first beat starts at least half as loud; the crescendo at most triples
    // the level of the loop's last moments.
    static constexpr float kMostHush = 0.5f;
    static constexpr float kMostRise = 2.0f;
    // How long the reverb and the echo ring on after what is played into them.
    static constexpr std::size_t kRingFrames = 12 * MusicComposer::kRate;

    Song(const MusicEntry& entry)
        : entry_(entry),
          form_(MusicComposer::formOf(entry)),
          rng_(Rng::forName(entry.slot)),
          steps_(
              MusicTheory::scaleSteps(entry.scale).value_or(std::vector<int>{0, 2, 3, 5, 7, 8, 10})),
          root_(48 + MusicTheory::pitchClass(entry.key).value_or(0)) {
        spb_ = 60.0 / entry.bpm;
        loopFrames_ = static_cast<std::size_t>(std::llround(form_.seconds * MusicComposer::kRate));
        tail_ = static_cast<std::size_t>(7.0 * MusicComposer::kRate);
        lead_ = pickLead();
        chords_ = progression();
        const double barFrames = form_.beatsPerBar * spb_ * MusicComposer::kRate;
        riseFrom_ = loopFrames_ - std::min(loopFrames_, static_cast<std::size_t>(std::llround(
                                                          kRiseBars * barFrames)));
        hushFrames_ = static_cast<std::size_t>(std::llround(spb_ * MusicComposer::kRate));
    }

    AudioBuffer render() {
        const std::size_t frames = loopFrames_ + tail_;
        AudioBuffer direct(MusicComposer::kRate, 2, frames);
        AudioBuffer send(MusicComposer::kRate, 2, frames);
        AudioBuffer echo(MusicComposer::kRate, 2, frames);
        auto part = [&](float level, float reverbSend, float echoSend, auto&& play) {
            AudioBuffer b(MusicComposer::kRate, 2, frames);
            play(b);
            direct.mix(b, level);
            send.mix(b, level * reverbSend);
            if (echoSend > 0.0f) echo.mix(b, level * echoSend);
        };
        const bool far = entry_.has("taiko") && entry_.has("noise");
        if (!lead_.empty()) part(1.0f, 0.45f, 0.35f, [&](AudioBuffer& b) { melody(b); });
        if (entry_.has("pad")) part(0.9f, 0.6f, 0.0f, [&](AudioBuffer& b) { harmony(b, "pad"); });
        if (entry_.has("strings") && lead_ != "strings")
            part(0.9f, 0.55f, 0.0f, [&](AudioBuffer& b) { harmony(b, "strings"); });
        if (entry_.has("choir"))
            part(0.85f, 0.7f, 0.0f, [&](AudioBuffer& b) { harmony(b, "choir"); });
        if (entry_.has("drone")) part(1.0f, 0.4f, 0.0f, [&](AudioBuffer& b) { drone(b); });
        if (entry_.has("pluck") && lead_ != "pluck")
            part(0.8f, 0.35f, 0.2f, [&](AudioBuffer& b) { arpeggio(b, "pluck"); });
        if (entry_.has("piano") && lead_ != "piano")
            part(0.8f, 0.45f, 0.0f, [&](AudioBuffer& b) { arpeggio(b, "piano"); });
        if (entry_.has("bell")) part(0.7f, 0.8f, 0.3f, [&](AudioBuffer& b) { bells(b); });
        if (entry_.has("taiko"))
            part(far ? 0.8f : fight() ? 0.7f : 1.0f, 0.3f, 0.0f, [&](AudioBuffer& b) { taiko(b); });
        if (entry_.has("pulse"))
            part(fight() ? 1.4f : 1.0f, 0.15f, 0.0f, [&](AudioBuffer& b) { pulse(b); });
        if (entry_.has("noise")) part(1.0f, 0.3f, 0.0f, [&](AudioBuffer& b) { noise(b); });

        // The loop must start again at the level it ends. Two more mixes of the same parts
        // do it: the rise, from nothing at the start of the loop's last bars to whole at
        // its end and in what rings on past it into the start, and the hush, the loop's
        // first beat from whole to nothing, what rings into it from the end left out. A
        // start louder than the end is softened (the hush taken away, at most by half) and
        // then met by a crescendo into the loop point (the rise added); an end louder than
        // the start fades (the rise taken away). Nothing is cut at the seam: what rings
        // across it has the same gain on both sides.
        const Stretch rise = finishStretch(
            Buses{stretch(direct, Ramp::Rise), stretch(send, Ramp::Rise), stretch(echo, Ramp::Rise)},
            far, riseFrom_);
        Stretch hush = finishStretch(
            Buses{stretch(direct, Ramp::Hush), stretch(send, Ramp::Hush), stretch(echo, Ramp::Hush)},
            far, 0);
        Buses full{std::move(direct), std::move(send), std::move(echo)};
        AudioBuffer mixBus = finish(full, far);
        hush.sound.scale(-1.0f);
        const float softened = seamGain(mixBus, hush, 0.0f, kMostHush);
        hush.addTo(mixBus, softened);
        if (softened >= kMostHush)
            rise.addTo(mixBus, seamGain(mixBus, rise, 0.0f, kMostRise));
        else if (softened <= 0.0f)
            rise.addTo(mixBus, seamGain(mixBus, rise, -0.9f, 0.0f));
        // A fight is loud: its drums' strokes are held down, so that the whole stands
        // as high under the same peak.
        if (fight()) mixBus = softLimited(mixBus, 0.25f * mixBus.peak());
        mixBus.normalisePeak(MusicComposer::kPeak);
        return mixBus;
    }

  private:
    struct Buses {
        AudioBuffer direct, send, echo;
    };

    // Above `knee`, the level bends smoothly towards twice the knee, never reaching it.
    static AudioBuffer softLimited(const AudioBuffer& in, float knee) {
        AudioBuffer out = in;
        if (knee <= 0.0f) return out;
        for (int c = 0; c < out.channels(); ++c)
            for (float& v : out.channel(c)) {
                const float a = std::fabs(v);
                if (a > knee) v = std::copysign(knee + knee * std::tanh((a - knee) / knee), v);
            }
        return out;
    }

    enum class Ramp { Rise, Hush };

    // The stretch of `in` (not yet folded) that the rise or the hush plays, under its
    // weights: the rise from the start of the loop's last bars to the end of what rings
    // past the loop, the hush the loop's first beat; then silence, as long as the effects
    // ring on after them.
    AudioBuffer stretch(const AudioBuffer& in, Ramp ramp) const {
        const std::size_t from = ramp == Ramp::Rise ? riseFrom_ : 0;
        const std::size_t length = ramp == Ramp::Rise ? in.frames() - riseFrom_ : hushFrames_;
        AudioBuffer out(MusicComposer::kRate, 2, std::min(loopFrames_, length + kRingFrames));
        const double riseSpan = static_cast<double>(loopFrames_ - riseFrom_);
        const double hushSpan = static_cast<double>(hushFrames_);
        for (int c = 0; c < 2; ++c) {
            const auto& src = in.channel(c);
            auto& dst = out.channel(c);
            for (std::size_t i = 0; i < std::min(length, dst.size()); ++i) {
                const double w = ramp == Ramp::Rise
                                     ? std::min(1.0, static_cast<double>(i) / riseSpan)
                                     : 1.0 - static_cast<double>(i) / hushSpan;
                dst[i] = src[from + i] * static_cast<float>(w);
            }
        }
        return out;
    }

    // Folds the buses into the loop and runs the effects over them.
    AudioBuffer finish(Buses& buses, bool far) {
        fold(buses);
        AudioBuffer reverbed =
            steadyState(buses.send, [&](const AudioBuffer& in) { return reverb(in, far); });
        buses.send = AudioBuffer(MusicComposer::kRate, 2, 0);
        AudioBuffer echoed = steadyState(buses.echo, [&](const AudioBuffer& in) { return delay(in); });
        buses.echo = AudioBuffer(MusicComposer::kRate, 2, 0);
        return effects(buses.direct, reverbed, echoed, far,
                       [&](const AudioBuffer& mix, auto&& fn) { return steadyState(mix, fn); });
    }

    // A stretch of sound that starts at frame `from` of the loop and wraps round its end.
    struct Stretch {
        AudioBuffer sound;
        std::size_t from = 0;

        // Its frame at frame `at` of a loop of `n` frames, or silence.
        float at(int c, std::size_t frame, std::size_t n) const {
            const std::size_t i = (frame + n - from) % n;
            return i < sound.frames() ? sound.channel(c)[i] : 0.0f;
        }
        void addTo(AudioBuffer& loop, float gain) const {
            const std::size_t n = loop.frames();
            for (int c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < sound.frames(); ++i)
                    loop.channel(c)[(from + i) % n] += sound.channel(c)[i] * gain;
        }
    };

    // The stretches of the rise or the hush through the effects: only they, not the
    // silence of the rest of the loop.
    Stretch finishStretch(const Buses& stretches, bool far, std::size_t from) const {
        return {effects(stretches.direct, reverb(stretches.send, far), delay(stretches.echo), far,
                        [](const AudioBuffer& mix, auto&& fn) { return fn(mix); }),
                from};
    }

    void fold(Buses& buses) const {
        buses.direct.foldInto(loopFrames_);
        buses.send.foldInto(loopFrames_);
        buses.echo.foldInto(loopFrames_);
    }

    static AudioBuffer reverb(const AudioBuffer& in, bool far) {
        return Reverb(MusicComposer::kRate, far ? 0.92f : 0.82f, 0.45f).process(in);
    }

    // The dry signal with its reverb and echo, through the last filter by `filter`.
    template <class Filter>
    static AudioBuffer effects(const AudioBuffer& direct, const AudioBuffer& reverbed,
                               const AudioBuffer& echoed, bool far, Filter&& filter) {
        AudioBuffer mixBus = direct;
        mixBus.mix(reverbed, far ? 1.4f : 0.9f);
        mixBus.mix(echoed, 0.5f);
        // Heard from across the island the top and the bottom of the sound are gone; the
        // rest only loses the rumble below what small speakers play anyway.
        return filter(mixBus, [far](const AudioBuffer& in) {
            return far ? bandLimit(in, 140.0f, 1700.0f) : bandLimit(in, 45.0f, 10000.0f);
        });
    }

    // How much of `extra`, from `lo` to `hi`, to add to `mix` for its last moments to be
    // as loud as its first; the nearest end of the range when none is enough.
    static float seamGain(const AudioBuffer& mix, const Stretch& extra, float lo, float hi) {
        // Only the two stretches either side of the seam matter.
        const auto window = static_cast<std::size_t>(
            std::llround(LoopLevels::kSeamSeconds * MusicComposer::kRate));
        const std::size_t n = mix.frames();
        auto seam = [&](float k) {
            AudioBuffer ends(MusicComposer::kRate, 2, 2 * window);
            for (int c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < window; ++i) {
                    ends.channel(c)[i] = mix.channel(c)[i] + k * extra.at(c, i, n);
                    const std::size_t j = n - window + i;
                    ends.channel(c)[window + i] = mix.channel(c)[j] + k * extra.at(c, j, n);
                }
            return LoopLevels::rmsDb(ends, 0, window) - LoopLevels::rmsDb(ends, window, window);
        };
        const double atLo = seam(lo), atHi = seam(hi);
        if ((atLo > 0.0) == (atHi > 0.0)) return std::abs(atLo) < std::abs(atHi) ? lo : hi;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            if ((seam(mid) > 0.0) == (atLo > 0.0))
                lo = mid;
            else
                hi = mid;
        }
        return 0.5f * (lo + hi);
    }

    // Runs an effect over two passes of the loop and keeps the second, by which time the
    // effect carries over from the loop's own end.
    template <class Fn>
    AudioBuffer steadyState(const AudioBuffer& loop, Fn&& effect) {
        // The effect must return two channels with as many frames as it was given: everything
        // after the first n frames is copied into channels that hold only n.
        const std::size_t n = loop.frames();
        AudioBuffer twice(loop.rate(), 2, n * 2);
        for (int c = 0; c < 2; ++c) {
            // A mono loop feeds its one channel to both sides.
            const auto& src = loop.channel(std::min(c, loop.channels() - 1));
            auto& dst = twice.channel(c);
            std::copy(src.begin(), src.end(), dst.begin());
            std::copy(src.begin(), src.end(), dst.begin() + static_cast<std::ptrdiff_t>(n));
        }
        const AudioBuffer processed = effect(twice);
        AudioBuffer out(loop.rate(), 2, n);
        for (int c = 0; c < 2; ++c) {
            const auto& src = processed.channel(c);
            std::copy(src.begin() + static_cast<std::ptrdiff_t>(n), src.end(),
                      out.channel(c).begin());
        }
        return out;
    }

    // Returns only the echoes, without the dry signal, which the caller already has in its mix. At
    // 120 bpm the delay is 0.375 seconds.
    AudioBuffer delay(const AudioBuffer& in) const {
        // A dotted-eighth echo, darker on each repeat, crossing between the channels.
        const auto d = static_cast<std::size_t>(0.75 * spb_ * MusicComposer::kRate);
        AudioBuffer out(in.rate(), 2, in.frames());
        float lpL = 0.0f, lpR = 0.0f;
        for (std::size_t i = 0; i < in.frames(); ++i) {
            // Each side is fed by the other side's output one delay ago. A sound on the left comes
            // back on the left after one delay at full level, on the right after two at up to
            // 0.42, and on the left after three at up to 0.176. Since the factor is below one, the
            // repeats die away.
            const float backL = i >= d ? out.channel(1)[i - d] : 0.0f;
            const float backR = i >= d ? out.channel(0)[i - d] : 0.0f;
            // A one-pole low-pass inside the feedback path, so a repeat is dulled once more each
            // time it goes round.
            lpL += (backL - lpL) * 0.4f;
            lpR += (backR - lpR) * 0.4f;
            out.channel(0)[i] = (i >= d ? in.channel(0)[i - d] : 0.0f) + lpL * 0.42f;
            out.channel(1)[i] = (i >= d ? in.channel(1)[i - d] : 0.0f) + lpR * 0.42f;
        }
        return out;
    }

    static AudioBuffer bandLimit(const AudioBuffer& in, float low, float high) {
        AudioBuffer out = in;
        for (int c = 0; c < 2; ++c) {
            // New filters for each channel, because they keep state from sample to sample and the
            // left side must not leak into the right.
            Biquad hp = Biquad::highpass(static_cast<float>(in.rate()), low, 0.7f);
            Biquad lp = Biquad::lowpass(static_cast<float>(in.rate()), high, 0.7f);
            for (float& v : out.channel(c)) v = lp.process(hp.process(v));
        }
        return out;
    }

    // A fight: the drums and the pulsing bass together, driving on.
    bool fight() const { return entry_.has("taiko") && entry_.has("pulse"); }

    // The order of the list is the priority: with both flute and piano the flute leads and the
    // piano is left to the arpeggio. An empty result means the piece has no tune, which harmony(),
    // drone() and noise() also take into account.
    std::string pickLead() const {
        for (const char* k : {"music_box", "flute", "piano", "pluck", "strings"})
            if (entry_.has(k)) return k;
        return {};
    }

    // Picks two different progressions for the scale and lays them over the form, giving one chord
    // per bar, so chords_ can be indexed by bar number throughout the piece.
    std::vector<Chord> progression() {
        const int n = static_cast<int>(steps_.size());
        std::vector<std::vector<int>> options;
        const std::string& sc = entry_.scale;
        // A five-note scale gets lists that stay within degrees 0 to 4; the others are chosen by
        // scale name and use up to degree 6.
        if (n == 5) {
            options = {{0, 3, 1, 4}, {0, 2, 3, 0}, {0, 4, 3, 1}};
        } else if (sc == "phrygian") {
            options = {{0, 1, 0, 6}, {0, 1, 5, 1}};
        } else if (sc == "locrian") {
            options = {{0, 1, 0, 4}, {0, 5, 1, 0}};
        } else if (sc == "dorian") {
            options = {{0, 3, 0, 6}, {0, 3, 6, 3}};
        } else if (sc == "major" || sc == "lydian" || sc == "mixolydian") {
            options = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 5, 4}};
        } else {
            options = {{0, 5, 2, 6}, {0, 3, 5, 4}, {0, 5, 3, 4}, {0, 6, 5, 4}};
        }
        const int count = static_cast<int>(options.size());
        // The second index is a plus 1 to count - 1, wrapped round, so it cannot land on a again.
        // With three options and a = 2 it gives 0 or 1. This needs at least two options for each
        // scale.
        const int a = rng_.below(count);
        const auto& home = options[static_cast<std::size_t>(a)];
        // The contrast runs on another progression, turned to start away from home.
        std::vector<int> away = options[static_cast<std::size_t>((a + 1 + rng_.below(count - 1)) % count)];
        // For example {0, 5, 2, 6} becomes {5, 2, 6, 0}, so the contrast opens on degree 5.
        std::rotate(away.begin(), away.begin() + 1, away.end());
        if (away[0] == 0) std::rotate(away.begin(), away.begin() + 1, away.end());
        // The chord that closes a section must pull onward, so a progression ending on 0 uses
        // degree 4 instead: {0, 2, 3, 0} closes on 4.
        const int leading = home[3] == 0 ? 4 % n : home[3];
        std::vector<Chord> out;
        for (const MusicComposer::Section& sec : form_.sections) {
            // Every section has at least one bar, since formOf() starts at four, so out.back()
            // below has a chord to change.
            for (int k = 0; k < sec.bars; ++k) {
                int degree;
                if (sec.part == MusicComposer::Part::Interlude)
                    degree = home[static_cast<std::size_t>((k / 2) % 4)];  // twice as slow
                else if (contrast(sec.part))
                    degree = away[static_cast<std::size_t>(k % 4)];
                else
                    degree = home[static_cast<std::size_t>(k % 4)];
                out.push_back({degree});
            }
            // Each section closes on a chord that leads on; the return closes at home.
            Chord& last = out.back();
            if (sec.part == MusicComposer::Part::Return)
                last.degree = 0;
            else
                last.degree = leading;
        }
        return out;
    }

    static bool contrast(MusicComposer::Part p) {
        return p == MusicComposer::Part::Contrast || p == MusicComposer::Part::ContrastDeveloped;
    }

    // Relies on sections being stored in playing order without gaps: the first one that ends after
    // the bar is the one that holds it. A bar past the end counts as the last section.
    const MusicComposer::Section& sectionAt(int bar) const {
        for (const MusicComposer::Section& sec : form_.sections)
            if (bar < sec.firstBar + sec.bars) return sec;
        return form_.sections.back();
    }

    enum class Layer { Lead, Harmony, Drone, Arpeggio, Bells, Drums, Pulse, Noise };

    // How loud a layer plays in the section holding a bar; 0 leaves it out. The theme
    // starts thinner, its development and return are full, the contrast moves the weight
    // from the drums to the arpeggios, and the interlude keeps only what sustains.
    float level(Layer layer, int bar) const {
        using P = MusicComposer::Part;
        const MusicComposer::Section& sec = sectionAt(bar);
        // The interlude's last bars gather the theme's voices again, to lead back into it.
        const bool leadingBack = sec.part == P::Interlude && bar >= sec.firstBar + sec.bars - 2;
        const P p = leadingBack ? P::Theme : sec.part;
        switch (layer) {
            case Layer::Lead:
                return p == P::Interlude ? 0.6f : (contrast(p) ? 0.92f : 1.0f);
            case Layer::Harmony:
                return p == P::Theme ? 0.85f : (p == P::Interlude ? 0.8f : 1.0f);
            case Layer::Drone:
                return contrast(p) ? 0.85f : 1.0f;
            case Layer::Arpeggio:
                if (p == P::Interlude) return 0.0f;
                return p == P::Theme ? 0.55f : 1.0f;
            case Layer::Bells:
                if (p == P::Theme) return 0.0f;
                return p == P::Contrast ? 0.6f : 1.0f;
            case Layer::Drums:
                if (p == P::Interlude) return 0.0f;
                return p == P::Theme ? 0.65f : (contrast(p) ? 0.8f : 1.0f);
            case Layer::Pulse:
                return p == P::Interlude ? 0.5f : (p == P::Theme ? 0.8f : 1.0f);
            case Layer::Noise:
                return p == P::Interlude ? 1.2f : (contrast(p) ? 0.85f : 1.0f);
        }
        return 1.0f;
    }

    // Scale degree to MIDI note, counting octaves past the end of the scale.
    int midi(int degree, int octave) const {
        const int n = static_cast<int>(steps_.size());
        // Rounds down for negative degrees as well, where plain division would round towards zero
        // and leave d negative. With seven steps, degree 9 gives octave 1 and step 2, degree -1
        // gives octave -1 and step 6, and degree -7 gives octave -1 and step 0.
        const int o = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
        const int d = degree - o * n;
        return root_ + 12 * (octave + o) + steps_[static_cast<std::size_t>(d)];
    }

    double hz(int degree, int octave) const { return MusicTheory::midiToHz(midi(degree, octave)); }
    double seconds(double beat) const { return beat * spb_; }
    double barBeat(int bar) const { return static_cast<double>(bar * form_.beatsPerBar); }

    // Every other scale step from the root, which makes a triad in a seven-note scale. Tones may
    // run past the octave, as 4, 6, 8 do; midi() wraps them.
    std::vector<int> chordTones(int degree) const { return {degree, degree + 2, degree + 4}; }

    // Note lengths in beats, by metre and tempo. Each pattern must add up to one bar, because
    // motif() starts the next bar at its own beat whatever the pattern came to.
    std::vector<std::vector<double>> rhythms() const {
        if (form_.beatsPerBar == 3) return {{2, 1}, {1, 1, 1}, {1.5, 0.5, 1}, {3}};
        if (entry_.bpm < 70) return {{2, 2}, {3, 1}, {1.5, 0.5, 2}, {1, 1, 2}, {4}};
        if (entry_.bpm >= 100)
            return {{0.5, 0.5, 1, 0.5, 0.5, 1}, {1, 0.5, 0.5, 1, 1}, {1.5, 0.5, 1, 1}, {1, 1, 2}};
        return {{1, 1, 2}, {1.5, 0.5, 1, 1}, {1, 0.5, 0.5, 2}, {2, 1, 1}, {0.5, 0.5, 1, 2}};
    }

    // Two bars of melody over the given chords: chord tones on the strong beats, steps
    // between them.
    std::vector<MelodyNote> motif(int firstBar, const std::vector<double>& r0,
                                  const std::vector<double>& r1, int startDegree) {
        std::vector<MelodyNote> out;
        int current = startDegree;
        for (int b = 0; b < 2; ++b) {
            const auto& rhythm = b == 0 ? r0 : r1;
            double beat = barBeat(firstBar + b);
            // Looks the chord up by bar in the whole piece, so a motif has to be written for the
            // bars where it will first sound.
            const int chord = chords_[static_cast<std::size_t>(firstBar + b)].degree;
            for (std::size_t k = 0; k < rhythm.size(); ++k) {
                // Notes held for two beats or more count as strong wherever they fall, since a
                // long note off the chord would stand out.
                const bool strong = std::fmod(beat, 2.0) < 0.01 || rhythm[k] >= 2.0;
                if (strong) {
                    int best = current;
                    int bestDist = 99;
                    for (const int t : chordTones(chord))
                        for (int o = -1; o <= 1; ++o) {
                            const int cand = t + o * static_cast<int>(steps_.size());
                            // Takes the nearest chord tone within an octave either way, counting a
                            // repeated note as one step away. On a tie the first one tried wins:
                            // in a five-note scale, degree 4 over chord 0 moves to 5, which is
                            // tried before 4 itself.
                            const int dist = std::abs(cand - current) + (cand == current ? 1 : 0);
                            if (dist < bestDist) {
                                bestDist = dist;
                                best = cand;
                            }
                        }
                    current = best;
                } else {
                    // Weak beats ignore the chord and move one step in about seven cases out of
                    // ten, otherwise two, up or down with equal chance.
                    const int move = rng_.chance(0.7f) ? (rng_.chance(0.5f) ? 1 : -1)
                                                       : (rng_.chance(0.5f) ? 2 : -2);
                    current += move;
                }
                // Keeps the line from drifting out of range; with seven steps it stays between -2
                // and 11. The clamped degree is also where the next note starts from.
                current = std::clamp(current, -2, static_cast<int>(steps_.size()) + 4);
                out.push_back({beat, rhythm[k], current});
                beat += rhythm[k];
            }
        }
        return out;
    }

    // The melody of one section: two-bar motifs in the order A A' B A'' (the motif, its
    // answer, a contrast, the motif closing home), from four rhythms.
    std::vector<MelodyNote> sectionLine(int firstBar, int bars,
                                        const std::vector<std::vector<double>>& r, int start) {
        std::vector<MelodyNote> all;
        // Phrases are two bars long, so bars should be even. The A phrases share their rhythms and
        // starting degree, but their weak-beat steps are drawn afresh and need not match.
        for (int phrase = 0; phrase < bars / 2; ++phrase) {
            const int bar = firstBar + phrase * 2;
            std::vector<MelodyNote> m;
            const int kind = phrase % 4;
            if (kind == 0 || kind == 3)
                m = motif(bar, r[0], r[1], start);
            else if (kind == 1)
                m = motif(bar, r[0], r[2], start + 1);
            else
                m = motif(bar, r[3], r[2], start + 2);
            // The fourth phrase, and whichever phrase ends the line, closes on the scale's root,
            // in the nearer octave. With seven steps, a last degree of 5 becomes 7 and one of 2
            // becomes 0.
            if (kind == 3 || phrase == bars / 2 - 1) {
                m.back().degree = m.back().degree >= static_cast<int>(steps_.size()) / 2
                                      ? static_cast<int>(steps_.size())
                                      : 0;
            }
            // Lonely pieces leave gaps.
            for (MelodyNote& note : m)
                if (entry_.bpm < 72 && rng_.chance(0.12f) && &note != &m.front()) note.beats = -1;
            // Drops the notes marked as gaps. The first note of a motif is not marked, so a phrase
            // cannot vanish and tune() can count on a line having notes.
            for (const MelodyNote& note : m)
                if (note.beats > 0) all.push_back(note);
        }
        return all;
    }

    // Moves a line to start at another bar, keeping only what falls within `keepBars` bars
    // of it from `fromBar` of the original on.
    std::vector<MelodyNote> shifted(const std::vector<MelodyNote>& line, int originBar,
                                    int fromBar, int keepBars, int toBar) const {
        std::vector<MelodyNote> out;
        const double from = barBeat(originBar + fromBar);
        const double end = from + barBeat(keepBars);
        for (MelodyNote n : line) {
            // The end is exclusive: with four-beat bars, keeping two bars from beat 0 takes beat
            // 7.5 but not beat 8. The small margin absorbs rounding in the beats.
            if (n.beat < from - 1e-6 || n.beat >= end - 1e-6) continue;
            n.beat += barBeat(toBar) - from;
            out.push_back(n);
        }
        return out;
    }

    std::vector<MelodyNote> tune() {
        using P = MusicComposer::Part;
        const auto rs = rhythms();
        auto pickR = [&]() {
            return rs[static_cast<std::size_t>(rng_.below(static_cast<int>(rs.size())))];
        };
        const int start = static_cast<int>(steps_.size()) / 2;
        const MusicComposer::Section& first = form_.sections.front();
        const int bars = first.bars;
        const int half = bars / 2;
        const std::vector<std::vector<double>> ra = {pickR(), pickR(), pickR(), pickR()};
        const std::vector<std::vector<double>> rb = {pickR(), pickR(), pickR(), pickR()};
        // The theme is written once and comes back note for note.
        const std::vector<MelodyNote> theme = sectionLine(first.firstBar, bars, ra, start);
        std::vector<MelodyNote> away;
        std::vector<MelodyNote> all;
        auto add = [&](const std::vector<MelodyNote>& notes) {
            all.insert(all.end(), notes.begin(), notes.end());
        };
        for (const MusicComposer::Section& sec : form_.sections) {
            switch (sec.part) {
                case P::Theme:
                    add(shifted(theme, first.firstBar, 0, bars, sec.firstBar));
                    break;
                case P::Developed: {
                    // The theme's first half, then an answer that climbs higher.
                    add(shifted(theme, first.firstBar, 0, half, sec.firstBar));
                    const std::vector<std::vector<double>> rv = {ra[0], ra[2], ra[1], ra[3]};
                    add(sectionLine(sec.firstBar + half, bars - half, rv, start + 2));
                    break;
                }
                case P::Contrast:
                    away = sectionLine(sec.firstBar, bars, rb, start + 2);
                    add(away);
                    break;
                case P::ContrastDeveloped: {
                    const int from = sec.firstBar - bars;  // the contrast just before
                    add(shifted(away, from, 0, half, sec.firstBar));
                    const std::vector<std::vector<double>> rv = {rb[1], rb[0], rb[3], rb[2]};
                    add(sectionLine(sec.firstBar + half, bars - half, rv, start + 1));
                    break;
                }
                case P::Return:
                    add(shifted(theme, first.firstBar, 0, bars, sec.firstBar));
                    all.back().degree = 0;
                    break;
                case P::Interlude:
                    // Only the theme's opening, heard once more from afar, and its close,
                    // which leads back to its start.
                    add(shifted(theme, first.firstBar, 0, 2, sec.firstBar));
                    add(shifted(theme, first.firstBar, bars - 2, 2, sec.firstBar + sec.bars - 2));
                    break;
            }
        }
        return all;
    }

    // Plays the tune on the lead instrument, with the music box an octave above the others.
    void melody(AudioBuffer& b) {
        const auto notes = tune();
        int octave = 1;
        if (lead_ == "music_box") octave = 2;
        if (lead_ == "strings") octave = 1;
        for (const MelodyNote& m : notes) {
            Note n;
            n.start = seconds(m.beat);
            n.freq = hz(m.degree, octave);
            // The sustained voices hold nearly the whole note so the line joins up; the struck and
            // plucked ones let go earlier.
            n.length = seconds(m.beats) * (lead_ == "flute" || lead_ == "strings" ? 0.95 : 0.8);
            n.velocity = (0.75f + 0.25f * rng_.uniform()) *
                         level(Layer::Lead, static_cast<int>(m.beat / form_.beatsPerBar));
            n.pan = 0.1f;
            if (lead_ == "music_box")
                Instruments::musicBox(b, n);
            else if (lead_ == "flute")
                Instruments::flute(b, n, rng_);
            else if (lead_ == "piano")
                Instruments::piano(b, n, rng_);
            else if (lead_ == "pluck")
                Instruments::pluck(b, n, rng_);
            else
                Instruments::strings(b, n);
        }
    }

    void harmony(AudioBuffer& b, const std::string& voice) {
        // The choir is played reversed only where it has no tune, pulse or drums beside it.
        const bool reversed =
            voice == "choir" && lead_.empty() && !entry_.has("pulse") && !entry_.has("taiko");
        // The choir holds each chord for two bars, taking it from the first of the pair.
        const int barsPerChord = voice == "choir" ? 2 : 1;
        for (int bar = 0; bar < form_.bars; bar += barsPerChord) {
            const int deg = chords_[static_cast<std::size_t>(bar)].degree;
            const auto tones = chordTones(deg);
            // The contrast lifts the chord into its first inversion.
            const bool lifted = contrast(sectionAt(bar).part) && voice != "choir";
            for (std::size_t k = 0; k < tones.size(); ++k) {
                // Leaves out the middle tone of about half the choir's chords, which then sound
                // more open.
                if (voice == "choir" && k == 1 && rng_.chance(0.5f)) continue;
                Note n;
                n.start = seconds(barBeat(bar));
                n.length = seconds(form_.beatsPerBar * barsPerChord) * (reversed ? 1.0 : 0.98);
                // Raising the lowest tone by a whole scale puts it an octave up: 0, 2, 4 becomes
                // 7, 2, 4, with the third at the bottom.
                n.freq = hz(tones[k] + (lifted && k == 0 ? static_cast<int>(steps_.size()) : 0), 0);
                n.velocity = 0.8f * level(Layer::Harmony, bar);
                // Spreads the three tones from left to right at -0.4, 0 and 0.4.
                n.pan = (static_cast<float>(k) - 1.0f) * 0.4f;
                if (voice == "pad")
                    Instruments::pad(b, n);
                else if (voice == "strings")
                    Instruments::strings(b, n);
                else
                    Instruments::choir(b, n, reversed);
            }
        }
    }

    // Low notes an octave below the chords, each held for two bars.
    void drone(AudioBuffer& b) {
        // Modal and leaderless pieces sit on one pedal; the others follow the chords.
        const bool pedal = lead_.empty() || entry_.scale == "phrygian" || entry_.scale == "locrian" ||
                           entry_.has("bell");
        const int span = 2;
        for (int bar = 0; bar < form_.bars; bar += span) {
            Note n;
            n.start = seconds(barBeat(bar));
            n.length = seconds(form_.beatsPerBar * span);
            // A piece that rests on one pedal moves it to the fourth for the contrast.
            const int pedalDegree = contrast(sectionAt(bar).part) ? 3 : 0;
            // Off the pedal, the drone takes the chord of the first bar of each pair and holds it
            // through the second.
            n.freq = hz(pedal ? pedalDegree : chords_[static_cast<std::size_t>(bar)].degree, -1);
            n.velocity = 0.9f * level(Layer::Drone, bar);
            Instruments::drone(b, n);
        }
    }

    void arpeggio(AudioBuffer& b, const std::string& voice) {
        const double step = voice == "pluck" ? 0.5 : 1.0;
        // Indices into the three chord tones. The pluck plays half beats and uses all eight in a
        // four-beat bar; the piano plays whole beats and gets through only the first four. In
        // three-beat bars they stop after six and three.
        const int rising[] = {0, 1, 2, 1, 0, 2, 1, 2};
        const int falling[] = {2, 1, 0, 1, 2, 0, 1, 0};
        for (int bar = 0; bar < form_.bars; ++bar) {
            const float gain = level(Layer::Arpeggio, bar);
            if (gain <= 0.0f) continue;
            const int* pattern = contrast(sectionAt(bar).part) ? falling : rising;
            const auto tones = chordTones(chords_[static_cast<std::size_t>(bar)].degree);
            int k = 0;
            for (double beat = 0; beat < form_.beatsPerBar - 1e-6; beat += step, ++k) {
                Note n;
                n.start = seconds(barBeat(bar) + beat);
                // Longer than the step, so that neighbouring notes overlap and the figure rings
                // on.
                n.length = seconds(step) * 1.6;
                const int idx = pattern[k % 8];
                n.freq = hz(tones[static_cast<std::size_t>(idx)], voice == "pluck" ? 0 : 0);
                n.velocity = ((k == 0 ? 0.85f : 0.6f) + 0.1f * rng_.uniform()) * gain;
                n.pan = voice == "pluck" ? -0.35f : 0.25f;
                if (voice == "pluck")
                    Instruments::pluck(b, n, rng_);
                else
                    Instruments::piano(b, n, rng_);
            }
            // The piano also gets a left hand: the chord's root an octave down, held for the bar.
            if (voice == "piano") {
                Note bass;
                bass.start = seconds(barBeat(bar));
                bass.length = seconds(form_.beatsPerBar);
                bass.freq = hz(tones[0], -1);
                bass.velocity = 0.7f * gain;
                Instruments::piano(b, bass, rng_);
            }
        }
    }

    // Strikes one random chord tone two octaves up at the start of a bar, at a random place in the
    // stereo field.
    void bells(AudioBuffer& b) {
        int every = 2;
        if (entry_.has("music_box")) every = 1;
        // Tested last, so it wins over the music box: a piece with choir and strings hears a bell
        // only every fourth bar.
        if (entry_.has("choir") && entry_.has("strings")) every = 4;
        for (int bar = 0; bar < form_.bars; bar += every) {
            const float gain = level(Layer::Bells, bar);
            if (gain <= 0.0f) continue;
            Note n;
            n.start = seconds(barBeat(bar));
            const auto tones = chordTones(chords_[static_cast<std::size_t>(bar)].degree);
            n.freq = hz(tones[static_cast<std::size_t>(rng_.below(3))], 2);
            n.velocity = (0.6f + 0.2f * rng_.uniform()) * gain;
            n.pan = rng_.uniform(-0.5f, 0.5f);
            Instruments::bell(b, n);
        }
    }

    void taiko(AudioBuffer& b) {
        const bool driving = entry_.bpm >= 100 || entry_.has("pulse");
        for (int bar = 0; bar < form_.bars; ++bar) {
            const float gain = level(Layer::Drums, bar);
            if (gain <= 0.0f) continue;
            const MusicComposer::Section& sec = sectionAt(bar);
            const bool lastBar = bar == sec.firstBar + sec.bars - 1;
            std::vector<std::pair<double, float>> hits;
            if (contrast(sec.part) && !lastBar && !fight()) {
                // Half time: the beat opens out under the contrast.
                hits = {{0, 1.0f}};
                if (bar % 2 == 1) hits.push_back({2.5, 0.6f});
            } else if (lastBar && sec.part != MusicComposer::Part::Theme) {
                // A roll into the next section.
                hits = {{0, 1.0f}, {2, 0.7f}, {2.5, 0.6f}, {3, 0.75f}, {3.5, 0.9f}};
            } else if (fight()) {
                // Every beat struck, pushed on by the off-beats.
                hits = {{0, 1.0f}, {1, 0.75f}, {1.5, 0.5f}, {2, 0.9f}, {3, 0.75f}, {3.5, 0.6f}};
                if (bar % 2 == 1) hits.push_back({2.5, 0.5f});
            } else if (driving) {
                hits = {{0, 1.0f}, {2, 0.8f}};
                if (bar % 2 == 1) hits.insert(hits.end(), {{3.0, 0.5f}, {3.5, 0.7f}});
            } else if (form_.beatsPerBar == 4) {
                // The bon-dance figure: don, don, do-ko.
                hits = {{0, 1.0f}, {1, 0.7f}, {2, 0.85f}, {2.5, 0.55f}};
            } else {
                hits = {{0, 1.0f}, {2, 0.6f}};
            }
            for (const auto& [beat, vel] : hits) {
                Note n;
                n.start = seconds(barBeat(bar) + beat);
                n.freq = 62.0 + 4.0 * rng_.uniform();
                n.velocity = vel * gain;
                n.pan = -0.1f;
                Instruments::taiko(b, n, rng_);
            }
        }
    }

    // Plays a bass line on the chord roots in fast pieces or those with drums, and otherwise a
    // heartbeat at a fixed pitch that ignores the chords.
    void pulse(AudioBuffer& b) {
        const bool driving = entry_.bpm >= 100 || entry_.has("taiko");
        for (int bar = 0; bar < form_.bars; ++bar) {
            const int deg = chords_[static_cast<std::size_t>(bar)].degree;
            const float gain = level(Layer::Pulse, bar);
            if (driving) {
                // Two notes to a beat, eight in a four-beat bar. Each lasts 0.4 of a beat out of
                // 0.5, and the gap keeps them apart.
                for (int k = 0; k < form_.beatsPerBar * 2; ++k) {
                    Note n;
                    n.start = seconds(barBeat(bar) + 0.5 * k);
                    n.length = seconds(0.4);
                    n.freq = hz(deg, -1);
                    n.velocity = (k % 2 == 0 ? 0.95f : 0.7f) * gain;
                    Instruments::pulseBass(b, n);
                }
            } else {
                // The heart races through the contrast.
                const double every = contrast(sectionAt(bar).part) ? 0.5 : 1.0;
                for (double beat = 0; beat < form_.beatsPerBar - 1e-6; beat += every) {
                    Note n;
                    n.start = seconds(barBeat(bar) + beat);
                    n.freq = 48.0;
                    // Beats 0 and 2 of the bar are louder, at either speed.
                    n.velocity = (std::fmod(beat, 2.0) < 0.01 ? 1.0f : 0.8f) * gain;
                    Instruments::heartbeat(b, n);
                }
            }
        }
    }

    // Picks the background by the other instruments present. The first match wins, so a piece with
    // drums gets hiss even if it also has a pulse or a bell.
    void noise(AudioBuffer& b) {
        std::vector<std::pair<Texture, float>> kinds;
        if (entry_.has("taiko"))
            kinds = {{Texture::Hiss, 0.05f}};
        else if (entry_.has("pulse"))
            kinds = {{Texture::Swell, 0.6f}, {Texture::Scrape, 0.25f}};
        else if (entry_.has("choir") && lead_.empty())
            kinds = {{Texture::Wind, 0.35f}};
        else if (entry_.has("bell"))
            kinds = {{Texture::Sea, 0.35f}};
        else
            kinds = {{Texture::Rain, 0.12f}};
        for (const auto& [kind, amount] : kinds) {
            // Stretches two bars long, starting every bar, so the level holds steady.
            for (int bar = 0; bar < form_.bars; ++bar) {
                Note n;
                // The last stretch runs one bar past the loop; folded back, it overlaps the first
                // bar, so the seam has two stretches sounding like every other bar.
                n.start = seconds(barBeat(bar));
                n.length = seconds(form_.beatsPerBar * 2);
                // Carries the bar number here, not a pitch.
                n.freq = bar;
                // The sea gets a random level for each stretch, so its waves differ in strength.
                n.velocity = amount * (kind == Texture::Sea ? 0.6f + 0.4f * rng_.uniform() : 1.0f) *
                             level(Layer::Noise, bar);
                Instruments::texture(b, n, kind, rng_);
            }
        }
    }

    const MusicEntry& entry_;
    MusicComposer::Form form_;
    Rng rng_;
    std::vector<int> steps_;
    int root_;
    double spb_ = 1.0;
    std::size_t loopFrames_ = 0;
    std::size_t tail_ = 0;
    std::string lead_;
    std::vector<Chord> chords_;
    std::size_t riseFrom_ = 0;    // the first frame of the loop's last bars
    std::size_t hushFrames_ = 0;  // the loop's first beat
};

}  // namespace

// Works out the length and order of sections from the tempo and the presence of a music box alone,
// without random draws. The tempo must be above zero, since it divides and also ends the loop
// below.
MusicComposer::Form MusicComposer::formOf(const MusicEntry& entry) {
    Form f;
    // A music box turns in three.
    f.beatsPerBar = entry.has("music_box") ? 3 : 4;
    // Seconds per bar: four beats at 120 bpm take 2.
    const double bar = f.beatsPerBar * 60.0 / entry.bpm;
    // A section is whole four-bar phrases lasting at least sixteen seconds; four sections
    // when they reach a minute and a half, else six.
    int sectionBars = 4;
    while (sectionBars * bar < 16.0) sectionBars += 4;
    static const Part four[] = {Part::Theme, Part::Developed, Part::Contrast, Part::Return};
    static const Part six[] = {Part::Theme,  Part::Developed, Part::Contrast,
                               Part::ContrastDeveloped, Part::Return, Part::Interlude};
    // At 80 bpm a bar lasts 3 seconds and a section 8 bars or 24 seconds; four make 96, which is
    // enough. At 120 bpm a section lasts 16 seconds, four make only 64, and six are used, again
    // giving 96.
    const bool short4 = 4 * sectionBars * bar >= 90.0;
    const Part* parts = short4 ? four : six;
    const int count = short4 ? 4 : 6;
    // Sections follow each other without gaps and share one length, which sectionAt(),
    // progression() and tune() depend on.
    for (int i = 0; i < count; ++i) f.sections.push_back({parts[i], i * sectionBars, sectionBars});
    f.bars = count * sectionBars;
    f.seconds = f.bars * bar;
    return f;
}

AudioBuffer MusicComposer::compose(const MusicEntry& entry) {
    return Song(entry).render();
}

}  // namespace assetgen

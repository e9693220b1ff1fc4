/*
 * Synthesises notes and background noises sample by sample and adds them to a shared buffer, so
 * that sounds overlap freely. A method turns the note's start and duration into a range of
 * samples, sets up its oscillators and filters, then runs one loop that shapes the sound with an
 * envelope, velocity and pan. Oscillator and filter state is local to the call, so notes do not
 * disturb each other. Noise is drawn from the caller's Rng, so the order of the noisy calls
 * affects which random values a note gets.
 */
#include "assetgen/instruments.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assetgen/biquad.h"

namespace assetgen {

namespace {

constexpr double kTau = 6.283185307179586;

// A sine by rotation: two multiplies a sample instead of a library call.
struct Rotor {
    // The pair (x, y) is a point on the unit circle, and c and s are the cosine and sine of the
    // angle it turns by in one sample.
    double c, s, x = 1.0, y = 0.0;
    // The frequency and rate are in hertz, the phase in radians. Different starting phases keep
    // summed partials from all rising together at the first sample.
    Rotor(double freq, double rate, double phase = 0.0)
        : c(std::cos(kTau * freq / rate)),
          s(std::sin(kTau * freq / rate)),
          x(std::cos(phase)),
          y(std::sin(phase)) {}
    float next() {
        // The new x is held aside because y must still be computed from the old one. The step
        // comes before the result, so the first value is already one sample past the starting
        // phase.
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        return static_cast<float>(y);
    }
};

// Band-limited sawtooth (polyBLEP), so that high notes do not fold back as hiss.
struct Saw {
    double phase = 0.0;
    // The step dt is frequency over rate, in cycles per sample. It must stay below one, as the
    // phase is wrapped by a single subtraction, and below a half for the two corrected stretches
    // not to overlap.
    float next(double dt) {
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        double v = 2.0 * phase - 1.0;
        // The jump from 1 to -1 is rounded off over one sample on either side. At phase 0 the raw
        // value -1 is lifted by 1 to 0, and just before the wrap the raw value 1 is lowered by 1
        // to 0, so both sides meet.
        if (phase < dt) {
            const double t = phase / dt;
            v -= t + t - t * t - 1.0;
        } else if (phase > 1.0 - dt) {
            const double t = (phase - 1.0) / dt;
            v -= t * t + t + t + 1.0;
        }
        return static_cast<float>(v);
    }
};

// A run of sample frames: where a note begins in the buffer and how many frames it lasts.
struct Span {
    std::size_t first;
    std::size_t count;
};

// At 48000 Hz a start of 0.5 and 1.5 seconds give first 24000 and count 72000. A negative start
// moves the whole note to the buffer's beginning without shortening it. The seconds must not be
// negative, and the count is not limited to the buffer's length.
Span spanOf(const AudioBuffer& out, double start, double seconds) {
    const double rate = out.rate();
    const auto first = static_cast<std::size_t>(std::max(0.0, start * rate));
    const auto count = static_cast<std::size_t>(seconds * rate);
    return {first, count};
}

// Here hold is the time from the note's start at which the release begins, not a duration, and
// release must be above zero. The fall is a squared curve, quick at first and gentle at the end:
// halfway through the release the level is 0.25.
float attackRelease(double t, double attack, double hold, double release) {
    if (t < attack) return static_cast<float>(t / attack);
    if (t < hold) return 1.0f;
    const double r = (t - hold) / release;
    return r >= 1.0 ? 0.0f : static_cast<float>((1.0 - r) * (1.0 - r));
}

}  // namespace

// Sums up to eight decaying sine partials, then adds a short burst of noise for the hammer. The
// three lists grow together, so one index means the same partial in all of them.
void Instruments::piano(AudioBuffer& out, const Note& n, Rng& rng) {
    const double rate = out.rate();
    // Low notes ring longer than high ones: 2.2 seconds at 220 Hz, about 1.26 at 880 Hz, and never
    // outside 0.7 to 5.
    const double decay = std::clamp(2.2 * std::pow(220.0 / n.freq, 0.4), 0.7, 5.0);
    const double release = 0.35;
    const Span sp = spanOf(out, n.start, n.length + release + 0.05);
    const int partials = 8;
    std::vector<Rotor> rotors;
    std::vector<double> amps;
    std::vector<double> taus;
    for (int k = 1; k <= partials; ++k) {
        // Partials are stretched a little above exact multiples, as on stiff strings: the eighth
        // lies at about 8.1 times the base frequency.
        const double f = n.freq * k * std::sqrt(1.0 + 0.0004 * k * k);
        // Partials near half the sample rate would fold back as false tones. Frequencies rise with
        // k, so the first one too high ends the list.
        if (f > rate * 0.45) break;
        rotors.emplace_back(f, rate, 0.3 * k);
        amps.push_back((k == 1 ? 1.0 : 0.75) / std::pow(static_cast<double>(k), 1.45));
        // Higher partials die sooner, so the tone grows duller as it rings: with a decay of 2.2
        // seconds the eighth has a time constant of about 0.45.
        taus.push_back(decay / (1.0 + 0.55 * (k - 1)));
    }
    std::vector<double> gains(amps.size());
    std::vector<double> mults(amps.size());
    for (std::size_t k = 0; k < amps.size(); ++k) {
        gains[k] = amps[k];
        // Multiplying by this once per sample gives the exponential decay without calling exp
        // inside the inner loop.
        mults[k] = std::exp(-1.0 / (taus[k] * rate));
    }
    const float v = n.velocity * 0.22f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0.0;
        for (std::size_t k = 0; k < rotors.size(); ++k) {
            s += gains[k] * rotors[k].next();
            gains[k] *= mults[k];
        }
        float env = t < 0.004 ? static_cast<float>(t / 0.004) : 1.0f;
        // After the key is let go a damper with a 90 ms time constant takes over; the 0.4 seconds
        // added to the span let it fall to about one percent.
        if (t > n.length) env *= static_cast<float>(std::exp(-(t - n.length) / 0.09));
        float hammer = 0.0f;
        if (t < 0.02)
            hammer =
                (rng.uniform() * 2.0f - 1.0f) * static_cast<float>(std::exp(-t / 0.004)) * 0.08f;
        // The hammer noise is added outside the envelope, so the 4 ms rise of the strings does not
        // soften the strike.
        out.add(sp.first + i, (static_cast<float>(s) * env + hammer) * v, n.pan);
    }
}

void Instruments::pluck(AudioBuffer& out, const Note& n, Rng& rng) {
    // A plucked string: a loop of delay as long as one period, each pass a little softer.
    const double rate = out.rate();
    const double delay = rate / n.freq - 0.5;  // the averaging filter adds half a sample
    // The line needs a few slots more than the delay, so that neither of the two samples read for
    // interpolation is the slot about to be written. At 48000 Hz and 196 Hz the delay is about
    // 244.4 and the size 247.
    const std::size_t size = static_cast<std::size_t>(std::floor(delay)) + 3;
    std::vector<float> line(size);
    // A pick of filtered noise: softer than white, more like nylon than wire.
    float prev = 0.0f;
    for (float& v : line) {
        prev = prev * 0.55f + (rng.uniform() * 2.0f - 1.0f) * 0.45f;
        v = prev;
    }
    const double ring = n.length + 1.2;
    const Span sp = spanOf(out, n.start, ring);
    const double seconds = std::clamp(1.6 * std::pow(196.0 / n.freq, 0.5), 0.5, 3.0);
    // The loss for one trip round the loop, chosen so that the string falls to a thousandth after
    // the given seconds. At 196 Hz that is 1.6 seconds, or about 314 trips, and the factor is
    // about 0.978. The averaging below takes further level from the high frequencies.
    const float loss = static_cast<float>(std::pow(0.001, 1.0 / (seconds * n.freq)));
    std::size_t write = 0;
    float last = 0.0f;
    const float v = n.velocity * 0.35f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        double readPos = static_cast<double>(write) - delay;
        while (readPos < 0.0) readPos += static_cast<double>(size);
        // Adding the size to a tiny negative position can round up to exactly the size, and the
        // remainder brings that back to slot 0.
        const auto r0 = static_cast<std::size_t>(readPos) % size;
        const std::size_t r1 = (r0 + 1) % size;
        const float fr = static_cast<float>(readPos - std::floor(readPos));
        // The period is seldom a whole number of samples, so the value is interpolated between two
        // slots; rounding the delay would put high notes audibly out of tune.
        const float sample = line[r0] + (line[r1] - line[r0]) * fr;
        // Averaging with the previous sample is the low-pass filter that softens the string on
        // each pass. The result goes back into the line and is read again one period later.
        line[write] = 0.5f * (sample + last) * loss;
        last = sample;
        write = (write + 1) % size;
        const double t = static_cast<double>(i) / rate;
        float env = 1.0f;
        // The last 0.3 seconds fade in a straight line to zero, so a string still sounding is not
        // cut with a click.
        if (t > ring - 0.3) env = static_cast<float>(std::max(0.0, (ring - t) / 0.3));
        out.add(sp.first + i, sample * v * env, n.pan);
    }
}

// The bell rings for a fixed 4.5 seconds whatever the note's length. It is a sum of sines with
// separate decay rates, so the bright partials vanish first and the low hum stays.
void Instruments::bell(AudioBuffer& out, const Note& n) {
    // The partial ratios and weights of a struck bell, a little out of tune with each other.
    static const double ratios[] = {0.56, 0.92, 1.19, 1.71, 2.0, 2.74, 3.0, 3.76, 4.07};
    static const double weights[] = {1.0, 0.67, 1.0, 1.8, 2.67, 1.67, 1.46, 1.33, 1.33};
    static const double lengths[] = {1.0, 0.9, 0.65, 0.55, 0.325, 0.35, 0.25, 0.2, 0.15};
    const double rate = out.rate();
    const double total = 4.5;
    const Span sp = spanOf(out, n.start, total);
    std::vector<Rotor> rotors;
    std::vector<double> gains, mults;
    for (int k = 0; k < 9; ++k) {
        const double f = n.freq * ratios[k];
        // Skipping a partial leaves out all three entries, so the lists stay aligned with each
        // other though no longer with the tables.
        if (f > rate * 0.45) continue;
        rotors.emplace_back(f, rate, 0.7 * k);
        gains.push_back(weights[k] / 12.0);
        // The table's lengths are relative: 1.0 becomes a time constant of 1.575 seconds, 0.15
        // about 0.24.
        mults.push_back(std::exp(-1.0 / (lengths[k] * total * 0.35 * rate)));
    }
    const float v = n.velocity * 0.5f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        double s = 0.0;
        for (std::size_t k = 0; k < rotors.size(); ++k) {
            s += gains[k] * rotors[k].next();
            gains[k] *= mults[k];
        }
        const double t = static_cast<double>(i) / rate;
        const float env = t < 0.002 ? static_cast<float>(t / 0.002) : 1.0f;
        out.add(sp.first + i, static_cast<float>(s) * env * v, n.pan);
    }
}

// Three sines with time constants of 0.9, 0.25 and 0.08 seconds: a bright tick at the start that
// soon leaves the pure base tone. The note's length is not used, and the sound lasts 2.2 seconds.
void Instruments::musicBox(AudioBuffer& out, const Note& n) {
    const double rate = out.rate();
    const Span sp = spanOf(out, n.start, 2.2);
    Rotor f1(n.freq, rate), f2(n.freq * 3.0, rate, 0.5), f3(n.freq * 5.42, rate, 1.1);
    double g1 = 1.0, g2 = 0.22, g3 = 0.1;
    const double m1 = std::exp(-1.0 / (0.9 * rate)), m2 = std::exp(-1.0 / (0.25 * rate)),
                 m3 = std::exp(-1.0 / (0.08 * rate));
    // Overtones too close to half the sample rate are left out of the sum. At 48000 Hz the top one
    // drops out from about 3985 Hz, the middle one from 7200 Hz.
    const bool high3 = n.freq * 5.42 < rate * 0.45;
    const bool high2 = n.freq * 3.0 < rate * 0.45;
    const float v = n.velocity * 0.28f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        double s = g1 * f1.next();
        if (high2) s += g2 * f2.next();
        if (high3) s += g3 * f3.next();
        g1 *= m1;
        g2 *= m2;
        g3 *= m3;
        const double t = static_cast<double>(i) / rate;
        const float env = t < 0.001 ? static_cast<float>(t / 0.001) : 1.0f;
        out.add(sp.first + i, static_cast<float>(s) * env * v, n.pan);
    }
}

// A tone of three harmonics plus noise filtered around its octave for the breath, both under the
// same envelope.
void Instruments::flute(AudioBuffer& out, const Note& n, Rng& rng) {
    const double rate = out.rate();
    const double release = 0.18;
    const Span sp = spanOf(out, n.start, n.length + release);
    Biquad breath =
        Biquad::bandpass(static_cast<float>(rate), static_cast<float>(n.freq * 2.0), 3.0f);
    double phase = 0.0;
    const float v = n.velocity * 0.3f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Vibrato waits for a quarter of a second, then deepens over 0.4 seconds to 0.4 percent
        // either way, so short notes stay straight.
        const double vib =
            t > 0.25 ? 0.004 * std::min(1.0, (t - 0.25) / 0.4) * std::sin(kTau * 5.0 * t) : 0.0;
        // The phase is accumulated rather than computed from t, so that a changing frequency bends
        // the pitch without jumps in the wave.
        phase += kTau * n.freq * (1.0 + vib) / rate;
        const double tone =
            std::sin(phase) + 0.22 * std::sin(2.0 * phase + 0.3) + 0.06 * std::sin(3.0 * phase);
        const float chiff = t < 0.06 ? static_cast<float>(1.0 - t / 0.06) * 0.6f : 0.0f;
        // The breath is strongest at the onset: its factor falls from 2.3 to 0.5 over the first 60
        // ms.
        const float air = breath.process(rng.uniform() * 2.0f - 1.0f) * (0.5f + chiff * 3.0f);
        const float env = attackRelease(t, 0.07, n.length, release);
        out.add(sp.first + i, (static_cast<float>(tone) + air) * env * v, n.pan);
    }
}

// Three detuned saws, spread left, middle and right, are each softened by a one-pole filter. Their
// slow beating gives the width and movement.
void Instruments::pad(AudioBuffer& out, const Note& n) {
    const double rate = out.rate();
    // Short notes scale the attack down, so that they reach full level before the release begins.
    const double attack = std::min(1.4, n.length * 0.4);
    const double release = 1.6;
    const Span sp = spanOf(out, n.start, n.length + release);
    Saw saws[3];
    const double detune[3] = {-0.006, 0.0, 0.0065};
    const float pans[3] = {-0.6f, 0.0f, 0.6f};
    // Staggered phases keep the saws' jumps from falling together at the start of the note.
    for (int k = 0; k < 3; ++k) saws[k].phase = 0.31 * k;
    float lp[3] = {0, 0, 0};
    // The filter's step per sample for a cutoff at five times the note, at most 1400 Hz. A 220 Hz
    // note gets 1100 Hz, which at 48000 Hz is a step of about 0.134.
    const float cut =
        static_cast<float>(1.0 - std::exp(-kTau * std::min(1400.0, n.freq * 5.0) / rate));
    const float v = n.velocity * 0.09f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float env = attackRelease(t, attack, n.length, release);
        for (int k = 0; k < 3; ++k) {
            const float s = saws[k].next(n.freq * (1.0 + detune[k]) / rate);
            lp[k] += (s - lp[k]) * cut;
            lp[k] += 0.0f;
            out.add(sp.first + i, lp[k] * env * v, std::clamp(n.pan + pans[k], -1.0f, 1.0f));
        }
    }
}

// Four detuned saws are split between two sides, even ones left and odd ones right, so that each
// side has its own beating. The halves are then placed half a pan step either way of the note,
// within the limits of -1 and 1.
void Instruments::strings(AudioBuffer& out, const Note& n) {
    const double rate = out.rate();
    const double attack = std::min(0.45, n.length * 0.3);
    const double release = 0.7;
    const Span sp = spanOf(out, n.start, n.length + release);
    Saw saws[4];
    const double detune[4] = {-0.005, -0.0015, 0.002, 0.0055};
    for (int k = 0; k < 4; ++k) saws[k].phase = 0.17 * k;
    Biquad lpL = Biquad::lowpass(static_cast<float>(rate), 2600.0f, 0.7f);
    // The right side has a filter of its own, as a filter remembers past samples and sharing one
    // would mix the sides.
    Biquad lpR = lpL;
    const float v = n.velocity * 0.075f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The note's frequency offsets the vibrato's phase, so that the notes of a chord do not
        // waver in step.
        const double vib = 1.0 + 0.003 * std::sin(kTau * 5.3 * t + n.freq);
        float left = 0.0f, right = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float s = saws[k].next(n.freq * vib * (1.0 + detune[k]) / rate);
            (k % 2 == 0 ? left : right) += s;
        }
        const float env = attackRelease(t, attack, n.length, release) * v;
        const float l = lpL.process(left) * env;
        const float r = lpR.process(right) * env;
        out.add(sp.first + i, l, std::clamp(n.pan - 0.5f, -1.0f, 1.0f));
        out.add(sp.first + i, r, std::clamp(n.pan + 0.5f, -1.0f, 1.0f));
    }
}

// Two saws pass through three fixed band filters that act as the resonances of a mouth. They stay
// put while the pitch moves, which makes the sound a vowel. A reversed note needs a length above
// zero, because its swell divides by it.
void Instruments::choir(AudioBuffer& out, const Note& n, bool reversed) {
    const double rate = out.rate();
    const double release = reversed ? 0.03 : 1.2;
    const Span sp = spanOf(out, n.start, n.length + release);
    Saw saw;
    Saw saw2;
    const float fr = static_cast<float>(rate);
    Biquad f1 = Biquad::bandpass(fr, 650.0f, 6.0f), f2 = Biquad::bandpass(fr, 1080.0f, 8.0f),
           f3 = Biquad::bandpass(fr, 2650.0f, 10.0f);
    const float v = n.velocity * 0.32f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double vib = 1.0 + 0.004 * std::sin(kTau * 4.6 * t);
        // Only the first saw has vibrato; the second stays steady, 0.4 percent sharp, so the two
        // drift against each other like separate voices.
        const float s = saw.next(n.freq * vib / rate) + saw2.next(n.freq * 1.004 / rate);
        const float voiced = f1.process(s) + 0.5f * f2.process(s) + 0.2f * f3.process(s);
        float env;
        if (reversed) {
            // Swells out of nothing and stops dead, like a sound played backwards.
            const double u = std::min(t / n.length, 1.0);
            // The cube holds the swell back: halfway through the note the level is only 0.125. The
            // 30 ms fall after the end is short enough to sound like a stop but avoids a click.
            env = t <= n.length ? static_cast<float>(std::pow(u, 3.0))
                                : static_cast<float>(std::max(0.0, 1.0 - (t - n.length) / release));
        } else {
            env = attackRelease(t, std::min(0.9, n.length * 0.4), n.length, release);
        }
        out.add(sp.first + i, voiced * env * v, n.pan);
    }
}

// Two saws, the second at close to 3:2 above the first, run through a slowly moving low-pass
// filter, with a sine an octave below added after it.
void Instruments::drone(AudioBuffer& out, const Note& n) {
    const double rate = out.rate();
    // The fade-out lies after the note's length, so a stretch starting when this one's length ends
    // fades in over the same time if equally long. For 10 seconds the fade is 2.5 and the sound
    // lasts 12.5.
    const double fade = std::min(2.5, n.length * 0.35);
    const Span sp = spanOf(out, n.start, n.length + fade);
    Saw a, b;
    b.phase = 0.4;
    Rotor sub(n.freq * 0.5, rate);
    const float fr = static_cast<float>(rate);
    Biquad lp = Biquad::lowpass(fr, 400.0f, 1.2f);
    const float v = n.velocity * 0.14f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The cutoff drifts between 300 and 560 Hz over seven seconds. That is slow enough to
        // recompute the filter only once in 64 samples.
        if (i % 64 == 0)
            lp.retune(Biquad::lowpass(
                fr,
                static_cast<float>(300.0 + 260.0 * (0.5 + 0.5 * std::sin(kTau * t / 7.0 + n.freq))),
                1.4f));
        const float s = a.next(n.freq / rate) + 0.6f * b.next(n.freq * 1.4983 / rate);
        // Equal-power fades so that overlapping stretches of drone join without a bump.
        float env = 1.0f;
        if (t < fade)
            env = static_cast<float>(std::sin(0.5 * 3.14159265 * t / fade));
        else if (t > n.length)
            env = static_cast<float>(
                std::cos(0.5 * 3.14159265 * std::min(1.0, (t - n.length) / fade)));
        out.add(sp.first + i, (lp.process(s) + 0.5f * sub.next()) * env * v, n.pan);
    }
}

// A drum hit of fixed length: two sines with a falling pitch for the body, and a short burst of
// filtered noise for the skin.
void Instruments::taiko(AudioBuffer& out, const Note& n, Rng& rng) {
    const double rate = out.rate();
    const Span sp = spanOf(out, n.start, 0.9);
    const float fr = static_cast<float>(rate);
    Biquad thump = Biquad::lowpass(fr, 900.0f, 0.8f);
    double phase = 0.0, phase2 = 0.0;
    const float v = n.velocity * 0.75f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch starts at 2.1 times the note and drops to it with an 18 ms time constant, so
        // 80 Hz begins at 168 Hz. That fast drop is heard as the blow.
        const double f = n.freq * (1.0 + 1.1 * std::exp(-t / 0.018));
        phase += kTau * f / rate;
        phase2 += kTau * f * 1.58 / rate;
        const double body =
            std::sin(phase) * std::exp(-t / 0.33) + 0.3 * std::sin(phase2) * std::exp(-t / 0.12);
        const float skin = thump.process(rng.uniform() * 2.0f - 1.0f) *
                           static_cast<float>(std::exp(-t / 0.025)) * 0.9f;
        const float env = t < 0.002 ? static_cast<float>(t / 0.002) : 1.0f;
        out.add(sp.first + i, (static_cast<float>(body) + skin) * env * v, n.pan);
    }
}

// One saw through a low-pass filter that snaps shut, under an envelope that decays even while the
// note is held.
void Instruments::pulseBass(AudioBuffer& out, const Note& n) {
    const double rate = out.rate();
    const Span sp = spanOf(out, n.start, n.length + 0.1);
    Saw s;
    const float fr = static_cast<float>(rate);
    Biquad lp = Biquad::lowpass(fr, 900.0f, 1.5f);
    const float v = n.velocity * 0.3f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The cutoff falls from 1280 Hz towards 180 Hz and is at about 585 Hz after 60 ms. The
        // filter is updated once in 32 samples, often enough to follow so quick a sweep.
        if (i % 32 == 0)
            lp.retune(Biquad::lowpass(fr, static_cast<float>(180.0 + 1100.0 * std::exp(-t / 0.06)),
                                      1.6f));
        // Three factors multiply: a 4 ms rise, a decay with a 0.16 second time constant, and a
        // straight fade after the note's length that reaches zero just as the span ends.
        const float env =
            static_cast<float>((t < 0.004 ? t / 0.004 : 1.0) * std::exp(-t / 0.16) *
                               (t > n.length ? std::max(0.0, 1.0 - (t - n.length) / 0.1) : 1.0));
        out.add(sp.first + i, lp.process(s.next(n.freq / rate)) * env * v, n.pan);
    }
}

// Two low thuds, the second 0.26 seconds later and at 0.7 of the weight. Both run to the end of
// the 0.8 second span, so the tail of the first lies under the second.
void Instruments::heartbeat(AudioBuffer& out, const Note& n) {
    const double rate = out.rate();
    const Span sp = spanOf(out, n.start, 0.8);
    for (int beat = 0; beat < 2; ++beat) {
        const double offset = beat == 0 ? 0.0 : 0.26;
        const float weight = beat == 0 ? 1.0f : 0.7f;
        double phase = 0.0;
        for (std::size_t i = static_cast<std::size_t>(offset * rate); i < sp.count; ++i) {
            // Time restarts at zero for each thud, so both get the same pitch drop, rise and
            // decay.
            const double t = static_cast<double>(i) / rate - offset;
            const double f = n.freq * (1.0 + 0.9 * std::exp(-t / 0.025));
            phase += kTau * f / rate;
            const double env = (t < 0.005 ? t / 0.005 : 1.0) * std::exp(-t / 0.11);
            out.add(sp.first + i,
                    static_cast<float>(std::sin(phase) * env) * weight * n.velocity * 0.8f, n.pan);
        }
    }
}

// Filters white noise into a stretch of background sound, with the kind choosing the filters and
// how they move. Left and right get separate noise and separate filters, which makes the sound
// wide. The channels are written directly, so the note's pan has no effect here.
void Instruments::texture(AudioBuffer& out, const Note& n, Texture kind, Rng& rng) {
    const double rate = out.rate();
    const Span sp = spanOf(out, n.start, n.length);
    const float fr = static_cast<float>(rate);
    Biquad a = Biquad::lowpass(fr, 500.0f, 0.7f);
    Biquad b = Biquad::lowpass(fr, 500.0f, 0.7f);
    switch (kind) {
        case Texture::Sea:
            a = Biquad::lowpass(fr, 550.0f, 0.6f);
            b = a;
            break;
        case Texture::Rain:
            a = Biquad::highpass(fr, 2500.0f, 0.7f);
            b = a;
            break;
        case Texture::Wind:
            a = Biquad::bandpass(fr, 500.0f, 3.0f);
            b = a;
            break;
        case Texture::Hiss:
            a = Biquad::highpass(fr, 1200.0f, 0.5f);
            b = a;
            break;
        case Texture::Scrape:
            a = Biquad::bandpass(fr, 1800.0f, 14.0f);
            b = Biquad::bandpass(fr, 2600.0f, 14.0f);
            break;
        case Texture::Swell:
            a = Biquad::bandpass(fr, 300.0f, 2.0f);
            b = a;
            break;
    }
    // The lower limit keeps the division for u from failing on a note without length.
    const double len = std::max(n.length, 0.01);
    float grain = 0.0f;
    for (std::size_t i = 0; i < sp.count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = t / len;
        // A sine window: overlapping stretches a half-length apart keep a steady level.
        double env = std::sin(3.14159265 * u);
        float gain = 1.0f;
        // The added factor peaks at u of about 0.36 and is back at its floor of 0.35 from about
        // 0.71. Capping the argument at 1 keeps it from rising a second time.
        if (kind == Texture::Sea) {
            // A wave: the swash rushing in, then a long hiss drawing back.
            env *= 0.35 + 0.65 * std::pow(std::sin(3.14159265 * std::min(1.0, u * 1.4)), 2.0);
            if (i % 64 == 0)
                a.retune(Biquad::lowpass(
                    fr, static_cast<float>(350.0 + 900.0 * std::sin(3.14159265 * u)), 0.6f));
        } else if (kind == Texture::Wind) {
            if (i % 64 == 0)
                a.retune(Biquad::bandpass(
                    fr,
                    static_cast<float>(320.0 +
                                       420.0 * (0.5 + 0.5 * std::sin(kTau * u * 1.5 + n.freq))),
                    4.0f));
        } else if (kind == Texture::Scrape) {
            // The pitch wanders between 200 and 2600 Hz at most. At these same steps the grain has
            // a 30 percent chance of jumping to a new random level and otherwise halves, which
            // gives the catching and slipping of a scrape.
            if (i % 32 == 0) {
                const float f =
                    static_cast<float>(1400.0 + 900.0 * std::sin(kTau * u * 3.0 + n.freq) +
                                       300.0 * std::sin(kTau * u * 11.0));
                a.retune(Biquad::bandpass(fr, f, 16.0f));
                b.retune(Biquad::bandpass(fr, f * 1.43f, 16.0f));
                grain = rng.uniform() < 0.3f ? rng.uniform() : grain * 0.5f;
            }
            gain = 0.4f + 1.6f * grain;
        } else if (kind == Texture::Swell) {
            // Together with the window this makes the sine cubed: a slow start, a peak in the
            // middle and an equally slow end.
            env *= std::pow(std::sin(3.14159265 * u), 2.0);
            if (i % 64 == 0)
                a.retune(Biquad::bandpass(fr, static_cast<float>(200.0 + 700.0 * u), 2.5f));
        } else if (kind == Texture::Rain) {
            // Single samples are raised at random as drops, about 34 a second at 48000 Hz.
            if (rng.uniform() < 0.0007f) gain = 2.5f;
        }
        const float l = a.process(rng.uniform() * 2.0f - 1.0f);
        const float r = (kind == Texture::Scrape) ? b.process(rng.uniform() * 2.0f - 1.0f)
                                                  : b.process(rng.uniform() * 2.0f - 1.0f);
        const float lv = l * static_cast<float>(env) * gain * n.velocity;
        const float rv = r * static_cast<float>(env) * gain * n.velocity;
        // Direct writes need their own check against the buffer's end; a stretch that runs past it
        // is cut there.
        if (sp.first + i >= out.frames()) break;
        // A single channel gets the mean of both sides. Otherwise the first two channels are used.
        if (out.channels() == 1) {
            out.channel(0)[sp.first + i] += (lv + rv) * 0.5f;
        } else {
            out.channel(0)[sp.first + i] += lv;
            out.channel(1)[sp.first + i] += rv;
        }
    }
}

}  // namespace assetgen

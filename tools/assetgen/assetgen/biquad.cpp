/*
 * Works out filter coefficients, divided by a0 so that process needs no division; each new filter
 * starts with silent state.
 */
#include "assetgen/biquad.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Keeps the frequency between 10 Hz and 0.45 of the rate, below the Nyquist limit: at 44100, a
// request for 30000 becomes 19845.
float omega(float rate, float freq) {
    return 2.0f * 3.14159265f * std::clamp(freq, 10.0f, rate * 0.45f) / rate;
}

}  // namespace

// The cookbook's three shapes share their poles; they differ in the zeros.
Biquad Biquad::shaped(float rate, float freq, float q, Shape shape) {
    // The q must be above zero, as it divides here; a larger q gives a narrower resonance.
    const float w = omega(rate, freq);
    const float alpha = std::sin(w) / (2.0f * q);
    const float cs = std::cos(w);
    const float a0 = 1.0f + alpha;
    Biquad f;
    switch (shape) {
        case Shape::Lowpass:
            f.b0_ = (1.0f - cs) * 0.5f / a0;
            f.b1_ = (1.0f - cs) / a0;
            f.b2_ = f.b0_;
            break;
        case Shape::Highpass:
            f.b0_ = (1.0f + cs) * 0.5f / a0;
            f.b1_ = -(1.0f + cs) / a0;
            f.b2_ = f.b0_;
            break;
        case Shape::Bandpass:
            f.b0_ = alpha / a0;
            f.b1_ = 0.0f;
            f.b2_ = -alpha / a0;
            break;
    }
    f.a1_ = -2.0f * cs / a0;
    f.a2_ = (1.0f - alpha) / a0;
    return f;
}

}  // namespace assetgen

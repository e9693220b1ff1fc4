#pragma once

namespace assetgen {

// A second-order filter (the usual cookbook shapes), transposed direct form II.
class Biquad {
  public:
    static Biquad lowpass(float rate, float freq, float q) {
        return shaped(rate, freq, q, Shape::Lowpass);
    }
    static Biquad highpass(float rate, float freq, float q) {
        return shaped(rate, freq, q, Shape::Highpass);
    }
    static Biquad bandpass(float rate, float freq, float q) {
        return shaped(rate, freq, q, Shape::Bandpass);
    }

    float process(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }
    // Keeps the state, changes the shape: for sweeps.
    void retune(const Biquad& shape) {
        b0_ = shape.b0_;
        b1_ = shape.b1_;
        b2_ = shape.b2_;
        a1_ = shape.a1_;
        a2_ = shape.a2_;
    }

  private:
    enum class Shape { Lowpass, Highpass, Bandpass };
    static Biquad shaped(float rate, float freq, float q, Shape shape);

    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0;
};

}  // namespace assetgen

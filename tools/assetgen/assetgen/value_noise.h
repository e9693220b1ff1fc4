#pragma once

#include <array>
#include <cstdint>

namespace assetgen {

// Smooth lattice noise for fog, clouds, rock and water texture. Table driven, since
// backgrounds evaluate it millions of times; it repeats every 256 units.
class ValueNoise {
  public:
    explicit ValueNoise(std::uint64_t seed);

    // About -1..1, smooth, one feature per unit.
    float at(float x, float y) const;
    // Sum of octaves, each twice the frequency and half the weight; about -1..1.
    float fractal(float x, float y, int octaves) const;

  private:
    float lattice(int ix, int iy) const { return values_[perm_[(perm_[ix & 255] + iy) & 255]]; }

    std::array<std::uint8_t, 256> perm_;
    std::array<float, 256> values_;
};

}  // namespace assetgen

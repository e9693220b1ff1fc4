/*
 * Builds two 256-entry tables from a seed, then answers lookups from them without changing them.
 * at() blends the four lattice values around a point, and fractal() sums several calls to at().
 */
#include "assetgen/value_noise.h"

#include <utility>

#include "assetgen/rng.h"

namespace assetgen {

ValueNoise::ValueNoise(std::uint64_t seed) {
    Rng rng(seed);
    for (int i = 0; i < 256; ++i) {
        perm_[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
        values_[static_cast<size_t>(i)] = rng.uniform() * 2.0f - 1.0f;
    }
    // Shuffles by swapping only, so perm_ still holds each of 0..255 once.
    for (int i = 255; i > 0; --i) {
        const int j = rng.below(i + 1);
        std::swap(perm_[static_cast<size_t>(i)], perm_[static_cast<size_t>(j)]);
    }
}

float ValueNoise::at(float x, float y) const {
    // A plain floor; the library call costs more than the rest of the lookup.
    int ix = static_cast<int>(x);
    int iy = static_cast<int>(y);
    // The cast truncates toward zero, so negatives step down: -0.25 gives 0, then -1, and tx
    // becomes 0.75.
    if (x < static_cast<float>(ix)) --ix;
    if (y < static_cast<float>(iy)) --iy;
    float tx = x - static_cast<float>(ix);
    float ty = y - static_cast<float>(iy);
    // Flattens the slope at lattice points, which hides the cell borders.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = lattice(ix, iy);
    const float b = lattice(ix + 1, iy);
    const float c = lattice(ix, iy + 1);
    const float d = lattice(ix + 1, iy + 1);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float ValueNoise::fractal(float x, float y, int octaves) const {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    float freq = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * at(x * freq + static_cast<float>(i) * 17.3f, y * freq);
        total += weight;
        weight *= 0.5f;
        freq *= 2.0f;
    }
    // Dividing by the weights used keeps the range; three octaves total 0.875, and zero octaves
    // return 0.
    return total > 0.0f ? sum / total : 0.0f;
}

}  // namespace assetgen

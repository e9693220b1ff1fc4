/*
 * Derives a repeatable stream of numbers from a name: the hash gives the seed, next() steps and
 * scrambles the state, and the other draws build on next(). The number and order of draws
 * therefore decide what later ones return.
 */
#include "assetgen/rng.h"

namespace assetgen {

std::uint64_t hashName(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : name) {
        // The cast gives bytes above 127 the same hash whether char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

Rng Rng::forName(std::string_view name, std::uint64_t salt) {
    return Rng(hashName(name) ^ (salt * 0x9E3779B97F4A7C15ull));
}

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform() {
    // A float holds 24 bits exactly, so the largest result stays below 1 instead of rounding up to
    // it.
    return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
}

int Rng::below(int n) {
    // Returns without drawing, so the stream does not advance.
    if (n <= 1) return 0;
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

float Rng::gaussian() {
    float s = 0.0f;
    for (int i = 0; i < 4; ++i) s += uniform();
    // Four uniforms have mean 2 and variance 4/12; the square root of 3 scales that to 1. Results
    // stay within about 3.46 of zero.
    return (s - 2.0f) * 1.7320508f;
}

}  // namespace assetgen

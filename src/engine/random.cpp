/*
 * Turns one seed into a reproducible stream of 64-bit numbers and cuts it down to bounded integers
 * or floats. Both state words come from the seed, and each draw advances them, so results depend
 * on the order of calls.
 */
#include "engine/random.h"

namespace engine {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    state_[0] = splitmix(x);
    state_[1] = splitmix(x);
}

// xorshift128+
std::uint64_t Random::next() {
    std::uint64_t s1 = state_[0];
    const std::uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return state_[1] + s0;
}

std::int32_t Random::range(std::int32_t lo, std::int32_t hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits because hi - lo can overflow 32; the full range gives 2^32, so span is
    // never 0.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(r % span));
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, never 1.
float Random::unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }

}  // namespace engine

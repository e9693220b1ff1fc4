#pragma once
#include <cstdint>

namespace engine {

// The one seedable random source, so a trace is reproducible. Its sequence is
// fixed by this code (not by a standard library's distributions).
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // Uniform integer in [lo, hi], both included; lo when hi < lo.
    std::int32_t range(std::int32_t lo, std::int32_t hi);
    // Uniform float in [0, 1).
    float unit();
    // Uniform float in [-1, 1).
    float signedUnit() { return unit() * 2.0f - 1.0f; }

private:
    std::uint64_t next();
    std::uint64_t seed_ = 0;
    std::uint64_t state_[2] = {};
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <string_view>

namespace assetgen {

// A small deterministic generator, so that the same slot always gives the same bytes
// whatever the standard library's distributions do.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    // Seeds from a name, so every slot has its own stream.
    static Rng forName(std::string_view name, std::uint64_t salt = 0);

    std::uint64_t next();
    // [0, 1)
    float uniform();
    float uniform(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // [0, n)
    int below(int n);
    bool chance(float p) { return uniform() < p; }
    // Roughly normal, mean 0 and deviation 1.
    float gaussian();

  private:
    std::uint64_t state_;
};

std::uint64_t hashName(std::string_view name);

}  // namespace assetgen

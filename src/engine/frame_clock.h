#pragma once
#include <cstdint>
#include <limits>

namespace engine {

// A time of the frame clock that never comes: nothing changes until input.
inline constexpr float kNoChange = std::numeric_limits<float>::infinity();

// Frame time and frame clock, both 32-bit floats as the game's timers and
// fades expect; the clock stays the same within one frame.
struct FrameClock {
    float deltaTime = 0.0f;
    float time = 0.0f;
    std::uint64_t frame = 0;

    void advance(float dt) {
        deltaTime = dt;
        time += dt;
        ++frame;
    }
};

}  // namespace engine

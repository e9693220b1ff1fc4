#pragma once
#include <cstdint>

namespace engine {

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

#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// The frame clock counts whole nanoseconds in 64 bits: a frame's step is the
// same at any run length (the counter lasts 292 years), and what is timed
// from it (fades, the ads' timers) comes out the same frame for frame
// whether the app started a second ago or ten years ago. A 32-bit float of
// seconds, as the clock once was, stops resolving a 60 Hz step after 6 days.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 1'000'000'000;

// Seconds as ticks, to the nearest; a span too long for the counter is the
// longest it holds.
inline Ticks ticksOf(double seconds) {
    const double t = std::round(seconds * static_cast<double>(kTicksPerSecond));
    if (!(t < 9.2e18)) return t != t ? 0 : std::numeric_limits<Ticks>::max();
    if (t < -9.2e18) return std::numeric_limits<Ticks>::min();
    return static_cast<Ticks>(t);
}
// A span of ticks as seconds: exact to the nanosecond for any span below 104 days.
inline double secondsOf(Ticks ticks) { return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond); }

// A time of the frame clock in seconds, for what only orders times or
// waits for one (when the scene next changes, the trace): a double, which
// resolves 6e-8 s at ten years.
using ClockTime = double;

// A time of the frame clock that never comes: nothing changes until input.
inline constexpr ClockTime kNoChange = std::numeric_limits<ClockTime>::infinity();

// Frame time and frame clock. The frame time is a 32-bit float, as the
// game's timers that count down by it expect (a frame's length needs no
// more at any run length); the clock stays the same within one frame.
struct FrameClock {
    float deltaTime = 0.0f;
    Ticks ticks = 0;
    std::uint64_t frame = 0;

    ClockTime time() const { return secondsOf(ticks); }
    // Seconds since a tick of this clock, as the float the fades compute with.
    float since(Ticks then) const { return static_cast<float>(secondsOf(ticks - then)); }

    void advance(float dt) {
        deltaTime = dt;
        ticks += ticksOf(dt);
        ++frame;
    }
};

}  // namespace engine

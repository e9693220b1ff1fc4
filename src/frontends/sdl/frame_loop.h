#pragma once
// The window's frame loop: frames at the display's refresh rate (60 Hz when
// it is unknown) with the real time between them, sleeping in between. Every
// frame runs the game's hooks; only a frame whose picture changed is drawn
// and presented. Input, window events and work posted from other threads
// wake the sleep and get their frame at once.

#include <cstdint>

#include "engine/engine.h"
#include "engine/trace.h"
#include "frontends/sdl/window.h"

namespace frontends::sdl {

class FrameLoop {
public:
    // A frame never advances the clock by more than this, so that a stall
    // (a debugger, a suspended laptop) does not rush through timed pages.
    static constexpr float kMaxFrameTime = 0.25f;

    FrameLoop(Window& window, engine::Engine& engine, engine::Trace& trace);

    // Sleeps until the next frame is due, handling input on the way; false
    // once the window was closed.
    bool waitForFrame();
    // Runs one frame and draws it if its picture changed. The first picture
    // on screen is traced as `shown` {ms since the process started, steps:
    // the steps of the start noted on the way, in ms since the start}.
    void runFrame();

    std::uint64_t frames() const { return frames_; }

private:
    Window& window_;
    engine::Engine& engine_;
    engine::Trace& trace_;
    double frequency_;
    std::uint64_t period_;
    std::uint64_t due_ = 0;
    std::uint64_t lastFrame_ = 0;
    std::uint64_t frames_ = 0;
    bool shown_ = false;
};

}  // namespace frontends::sdl

#pragma once
// The window's frame loop: frames at the display's refresh rate (60 Hz when
// it is unknown) with the real time between them, sleeping in between. Only a
// frame whose picture changed is drawn and presented. Once a frame presents
// nothing and the engine says nothing changes for a while, the loop runs no
// frames at all until a refresh before that change (or for good when nothing
// is due); the frame after such a sleep moves the clock on by the time slept,
// as the frames it stood for would have. Input, window events and work posted
// from other threads wake the sleep and get their frame at once.

#include <cstdint>
#include <functional>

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

    // While `awake` says so, frames run at every refresh even on a still
    // page: a script or a screenshot counts frames, and sound being readied
    // starts only at a frame.
    void keepAwakeWhile(std::function<bool()> awake) { awake_ = std::move(awake); }

    std::uint64_t frames() const { return frames_; }
    // The sleeps past a refresh so far.
    std::uint64_t sleeps() const { return sleeps_; }

private:
    // Seconds until the scene next changes by itself; 0 when the next frame
    // should come at the next refresh.
    double quietFor();

    Window& window_;
    engine::Engine& engine_;
    engine::Trace& trace_;
    double frequency_;
    std::uint64_t period_;
    std::uint64_t due_ = 0;
    std::uint64_t lastFrame_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t sleeps_ = 0;
    bool shown_ = false;
    bool presented_ = false;
    double slept_ = 0;  // seconds the last sleep was meant for
    std::function<bool()> awake_;
};

}  // namespace frontends::sdl

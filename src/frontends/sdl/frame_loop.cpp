#include "frontends/sdl/frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "frontends/sdl/process_clock.h"

namespace frontends::sdl {

FrameLoop::FrameLoop(Window& window, engine::Engine& engine, engine::Trace& trace)
    : window_(window),
      engine_(engine),
      trace_(trace),
      frequency_(static_cast<double>(SDL_GetPerformanceFrequency())),
      period_(static_cast<std::uint64_t>(frequency_ / window.refreshRate())) {
    // Work posted from another thread is run by the next frame: wake for it.
    engine_.mainThread().setWakeHook([] { Window::wake(); });
}

bool FrameLoop::waitForFrame() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (due_ == 0) due_ = now;
    const double period = static_cast<double>(period_) / frequency_;
    // Due within about a refresh: simply the next frame.
    if (const double quiet = quietFor(); quiet > 1.5 * period) {
        // The frame a refresh before the change readies it for its own.
        const std::uint64_t until =
            std::isinf(quiet) ? std::numeric_limits<std::uint64_t>::max()
                              : now + static_cast<std::uint64_t>((quiet - period) * frequency_);
        slept_ = quiet;
        ++sleeps_;
        window_.waitUntil(until);
        // Woken early or on time: the frame runs at once.
        due_ = SDL_GetPerformanceCounter();
    } else {
        window_.waitUntil(due_);
    }
    return !window_.closed();
}

double FrameLoop::quietFor() {
    if (frames_ == 0 || presented_ || (awake_ && awake_())) return 0;
    const double due = engine_.nextChange();
    if (std::isinf(due)) return std::numeric_limits<double>::infinity();
    return std::max(0.0, due - static_cast<double>(engine_.time()));
}

void FrameLoop::runFrame() {
    const std::uint64_t start = SDL_GetPerformanceCounter();
    // A frame after a sleep stands for the frames slept through.
    const double cap = kMaxFrameTime + slept_;
    slept_ = 0;
    const float dt =
        lastFrame_ == 0
            ? 1.0f / 60.0f
            : static_cast<float>(
                  std::min(cap, static_cast<double>(start - lastFrame_) / frequency_));
    lastFrame_ = start;
    engine_.frame(dt);
    ++frames_;
    if (!shown_) noteStartStep("page");

    const bool presented = window_.drawIfChanged();
    presented_ = presented;
    const std::uint64_t end = SDL_GetPerformanceCounter();
    if (presented && !shown_) {
        shown_ = true;
        if (trace_.enabled()) {
            // The wall clock too, for a program that knows when it started
            // the app more finely than the kernel's 10 ms start time.
            const double wall =
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
            trace_.emit("shown", {{"ms", std::lround(millisecondsSinceStart())},
                                  {"steps", startSteps()},
                                  {"wall", std::round(wall * 1e4) / 1e4}});
        }
    }
    // A steady cadence: the next frame one period after this one was due.
    // After a stall, one period from now rather than a burst to catch up. A
    // present that waited for the display's refresh has paced the frame.
    due_ = std::max(due_, start - period_) + period_;
    if (end > due_ + period_) due_ = end + period_;
    if (presented && window_.presentWaitedForRefresh()) due_ = end;
    // The picture is out: what the frame discarded is freed and the next
    // page readied while the loop would only sleep.
    engine_.idle();
}

}  // namespace frontends::sdl

#pragma once
// Time since this process started, for the time-to-first-frame figure, and
// the steps of the start on the way to it.

#include <string_view>

#include "engine/trace.h"

namespace frontends::sdl {

// Measured from the kernel's start time of the process (10 ms steps), else
// from the first call.
double millisecondsSinceStart();

// Any thread: notes the time since the start at which a step of the start
// was done; only the first note of each step counts.
void noteStartStep(std::string_view step);
// The steps noted so far, {step: ms since the start}, in the order noted.
engine::TraceFields startSteps();

}  // namespace frontends::sdl

#pragma once
// Time since this process started, for the time-to-first-frame figure.

namespace frontends::sdl {

// Measured from the kernel's start time of the process (10 ms steps), else
// from the first call.
double millisecondsSinceStart();

}  // namespace frontends::sdl

#pragma once
#include "app/options.h"

namespace app {

// Runs the screens headless as the options say; returns the exit status.
int runHeadless(const Options& options, const char* argv0);

}  // namespace app

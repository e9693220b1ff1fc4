#pragma once
#include "app/options.h"

namespace app {

// Opens the window and runs the screens in it as the options say; returns
// the exit status (2 when no window can be opened).
int runWindow(const Options& options, const char* argv0);

}  // namespace app

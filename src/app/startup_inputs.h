#pragma once
// The files and folders named at start, looked at before anything opens or
// is written: a missing folder, a file that cannot be read or a font that is
// no font is refused at once, with one line that names it and says why.

#include <string>

#include "app/options.h"
#include "app/startup.h"

namespace app {

// The first input that cannot be used, as "INPUT: reason"; empty when every
// one can.
std::string startupInputFault(const Options& options, const Folders& folders);

}  // namespace app

#pragma once
#include <string>

namespace frontends::sdl {

// Why the file cannot be the labels' font (the font library does not open it
// as one); empty when it can.
std::string fontFileFault(const std::string& path);

}  // namespace frontends::sdl

#pragma once
// Reads a picture file into a surface. The PNGs the asset tool writes
// (8-bit RGB or RGBA, not interlaced) are inflated with libdeflate and
// unfiltered straight into 32-bit pixels (RGB888 when opaque, else
// ARGB8888), in about half the time of the general reader; any other PNG (palette, grey, 16-bit, interlaced) and
// any other format go through SDL_image. Any thread may call it.

#include <SDL.h>

#include <filesystem>

namespace frontends::sdl {

// Null when the file is missing or unreadable (SDL_GetError says why).
SDL_Surface* readPicture(const std::filesystem::path& file);

}  // namespace frontends::sdl

#pragma once
// Reads a picture file into a surface. The PNGs the asset tool writes
// (8-bit RGB or RGBA, not interlaced) are inflated with libdeflate and
// unfiltered straight into ARGB8888 pixels, in about half the time
// of the general reader; any other PNG (palette, grey, 16-bit, interlaced) and
// any other format go through SDL_image. Any thread may call it.

#include <SDL.h>

#include <filesystem>

namespace frontends::sdl {

// Null when the file is missing or unreadable (SDL_GetError says why).
// `opaque`, when given, is set when the reader knows every pixel opaque
// (the picture has no alpha channel), else left as it is.
SDL_Surface* readPicture(const std::filesystem::path& file, bool* opaque = nullptr);

}  // namespace frontends::sdl

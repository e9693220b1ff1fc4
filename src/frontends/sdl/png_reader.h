#pragma once
// Reads a picture file into a surface. The PNGs the asset tool writes
// (8-bit RGB or RGBA, not interlaced) are inflated with libdeflate and
// unfiltered straight into ARGB8888 pixels, in about half the time
// of the general reader; any other PNG (palette, grey, 16-bit, interlaced)
// goes through libpng's own reader, and any other format SDL_image, loaded when
// one is first met. Any thread may call these.

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace frontends::sdl {

// Null when the file is missing or unreadable (SDL_GetError says why).
// `opaque`, when given, is set when the reader knows every pixel opaque
// (the picture has no alpha channel), else left as it is.
SDL_Surface* readPicture(const std::filesystem::path& file, bool* opaque = nullptr);

// Writes the surface as an RGBA PNG; false and `error` when it cannot.
bool savePngFile(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

// A PNG's width and height from its header, without reading the rest; none
// when the file is missing or no PNG.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file);

}  // namespace frontends::sdl

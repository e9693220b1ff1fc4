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

// The most pixels a picture may decode to: twice the canvas's width and
// height (the largest picture the app draws fills the 1080x1920 canvas). A
// small file can name a huge picture (a PNG of 16384x16384 zeros packs into
// 1 MB and would decode to 1 GB): such a picture is refused from its header,
// before anything is decoded. A format whose header this reader does not
// look into is refused once decoded.
inline constexpr long long kMaxPicturePixels = 2160LL * 3840LL;

// Null when the file is missing, unreadable or refused. On a refusal for its
// size `refused`, when given, is set to why (naming the file); otherwise
// SDL_GetError says why. `opaque`, when given, is set when the reader knows
// every pixel opaque (the picture has no alpha channel), else left as it is.
SDL_Surface* readPicture(const std::filesystem::path& file, bool* opaque = nullptr,
                         std::string* refused = nullptr);

// Writes the surface as an RGBA PNG; false and `error` when it cannot.
bool savePngFile(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

// A PNG's width and height from its header, without reading the rest; none
// when the file is missing or no PNG.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file);

}  // namespace frontends::sdl

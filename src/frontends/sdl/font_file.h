#pragma once
// The font the labels are drawn with: a file and the face in it (a font
// collection holds several).

#include <optional>
#include <string>

namespace frontends::sdl {

struct FontFile {
    std::string path;
    int index = 0;
};

// A Japanese sans-serif face found with fontconfig (Noto Sans CJK JP from
// fonts-noto-cjk when installed); nullopt when there is none.
std::optional<FontFile> findJapaneseFont();

// Opens the face ahead of the window, on any thread while no other uses the
// font library, so that the window's first text does not wait for it (a
// large CJK collection takes milliseconds to open): the first face of the
// same file the window makes takes it. Does nothing when it does not open.
void openFontAhead(const FontFile& file);
// Closes a face opened ahead that no window took.
void dropFontOpenedAhead();

}  // namespace frontends::sdl

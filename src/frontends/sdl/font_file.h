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

// Starts opening the face ahead of the window, on a thread of its own, so
// that the window's first text does not wait for it (a large CJK collection
// takes milliseconds to open): the first face of the same file the window
// makes waits for it and takes it. Call it on any thread while no other
// uses the font library, and before the window starts the library itself.
// Nothing comes of it when the face does not open.
void openFontAhead(const FontFile& file);
// Closes a face opened ahead that no window took.
void dropFontOpenedAhead();

}  // namespace frontends::sdl

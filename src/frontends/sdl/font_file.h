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

}  // namespace frontends::sdl

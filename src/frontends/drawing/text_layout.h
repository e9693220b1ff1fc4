#pragma once
// Where each letter of a label goes, in canvas units relative to the label's
// rectangle. Letters keep their raw code-unit index, so a letter effect that
// names position i names raw index i; the second half of a surrogate pair
// and a '\n' are positions that draw nothing.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/label.h"

namespace frontends {

struct TextStyle {
    float fontSize = 48;
    float lineSpacing = 1.4f;  // line pitch in font sizes
    engine::Label::Align align = engine::Label::Align::Left;
    bool lineBreaking = false;  // Japanese rules; else a plain label
    float width = 0;            // 0: no wrapping
    bool phrases = false;       // with lineBreaking: the phrase rules
    // Centred in `height` (the label's): the lines' block, each line the
    // font's height tall (`lineHeight`; 0: the font size), stands mid-way.
    bool middle = false;
    float height = 0;
    float lineHeight = 0;
    bool operator==(const TextStyle&) const = default;
};

struct PlacedLetter {
    std::size_t index;  // raw code-unit index
    char32_t codePoint;
    float x;  // pen position
    float y;  // top of its line
};

// `advance` gives a code point's advance in canvas units.
std::vector<PlacedLetter> layoutText(std::u16string_view text, const TextStyle& style,
                                     const std::function<float(char32_t)>& advance);

}  // namespace frontends

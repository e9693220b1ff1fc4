/*
 * Breaks a text into lines, then walks each line twice: once to measure it, once to place its
 * letters from the start that its alignment gives. Both walks measure whole code points, while the
 * breaker measures code units.
 */
#include "frontends/drawing/text_layout.h"

#include "engine/line_break.h"
#include "engine/utf.h"

namespace frontends {

std::vector<PlacedLetter> layoutText(std::u16string_view text, const TextStyle& style,
                                     const std::function<float(char32_t)>& advance) {
    // The breaker sees code units: a pair's first half stands for a full-width
    // letter, its second half takes no room.
    const float wide = advance(U'\u3042');
    // These widths only choose the breaks; a pair's real advance may differ from `wide` when its
    // line is placed.
    auto unitAdvance = [&](char16_t c) -> float {
        if (engine::isLowSurrogate(c)) return 0;
        if (engine::isHighSurrogate(c)) return wide;
        return advance(c);
    };
    const auto rules = !style.lineBreaking ? engine::LineBreakRules::Plain
                       : style.phrases     ? engine::LineBreakRules::Phrases
                                           : engine::LineBreakRules::Japanese;
    const auto lines = engine::breakLines(text, style.width, unitAdvance, rules);

    std::vector<PlacedLetter> out;
    out.reserve(text.size());
    const float pitch = style.fontSize * style.lineSpacing;
    float top = 0;
    if (style.middle) {
        const float lineHeight = style.lineHeight > 0 ? style.lineHeight : style.fontSize;
        // The last line counts its own height, not a pitch: three lines with pitch 67.2 and height
        // 48 make 182.4, so a label 300 high starts them at 58.8.
        top = (style.height - (static_cast<float>(lines.size() - 1) * pitch + lineHeight)) / 2;
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const engine::LineSpan& span = lines[l];
        float lineWidth = 0;
        for (std::size_t i = span.begin; i < span.end; ++i)
            if (!engine::isLowSurrogate(text[i])) lineWidth += advance(engine::codePointAt(text, i));
        float x = 0;
        // With width 0 a centred line straddles x = 0, and a right-aligned one ends there.
        if (style.align == engine::Label::Align::Center)
            x = (style.width - lineWidth) / 2;
        else if (style.align == engine::Label::Align::Right)
            x = style.width - lineWidth;
        const float y = top + static_cast<float>(l) * pitch;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            // The first half already gave the whole code point. Skipping leaves a gap in the
            // indexes, so a letter's place in `out` can differ from its `index`.
            if (engine::isLowSurrogate(text[i])) continue;
            const char32_t cp = engine::codePointAt(text, i);
            out.push_back({i, cp, x, y});
            x += advance(cp);
        }
    }
    return out;
}

}  // namespace frontends

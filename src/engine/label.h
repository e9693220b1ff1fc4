#pragma once
// Text label. Holds the raw text last given to it, as UTF-16: lengths and
// letter positions count 16-bit code units. A line-breaking label breaks its
// lines for display by the Japanese rules; the breaks it inserts take no
// letter position.

#include <cstdint>
#include <string>

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/utf.h"

namespace engine {

class Label : public ComponentOf<Label> {
public:
    enum class Align { Left, Center, Right };

    void bind(Binder& b) override {
        b.setting("text", text_);
        b.setting("fontSize", fontSize_);
        b.setting("color", color_);
        b.setting("lineBreaking", lineBreaking_);
        b.setting("phraseBreaking", phraseBreaking_);
        b.setting("lineSpacing", lineSpacing_);
        std::string align = alignName();
        b.setting("align", align);
        if (b.reading()) {
            if (align == "left")
                align_ = Align::Left;
            else if (align == "center")
                align_ = Align::Center;
            else if (align == "right")
                align_ = Align::Right;
            else
                b.error("align", "expected \"left\", \"center\" or \"right\"");
        }
        std::string valign = middle_ ? "middle" : "top";
        b.setting("valign", valign);
        if (b.reading()) {
            if (valign == "top" || valign == "middle")
                middle_ = valign == "middle";
            else
                b.error("valign", "expected \"top\" or \"middle\"");
        }
    }

    const std::u16string& text() const { return text_; }
    void setText(std::u16string t) {
        if (t == text_) return;
        text_ = std::move(t);
        ++revision_;
    }
    void setText(std::string_view utf8) { setText(utf8ToUtf16Lossy(utf8)); }
    std::string textUtf8() const { return utf16ToUtf8(text_); }

    float fontSize() const { return fontSize_; }
    // Lays the text out again at another size (the reader's text size).
    void setFontSize(float size) {
        if (size == fontSize_) return;
        fontSize_ = size;
        ++revision_;
    }
    const Color& color() const { return color_; }
    void setColor(const Color& c) {
        if (c == color_) return;
        color_ = c;
        ++revision_;
    }
    bool lineBreaking() const { return lineBreaking_; }
    // With line breaking: breaks placed between phrases, no short line left
    // alone (for short display text; see engine/line_break.h).
    bool phraseBreaking() const { return phraseBreaking_; }
    // The lines stand from the top of the rectangle, or centred in its height.
    bool middle() const { return middle_; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing) {
        if (spacing == lineSpacing_) return;
        lineSpacing_ = spacing;
        ++revision_;
    }
    Align align() const { return align_; }

    std::uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }

private:
    std::string alignName() const {
        return align_ == Align::Left ? "left" : align_ == Align::Center ? "center" : "right";
    }

    std::u16string text_;
    float fontSize_ = 48.0f;
    Color color_;
    bool lineBreaking_ = false;
    bool phraseBreaking_ = false;
    bool middle_ = false;
    float lineSpacing_ = 1.4f;
    Align align_ = Align::Left;
    std::uint64_t revision_ = 0;
};

}  // namespace engine

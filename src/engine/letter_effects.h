#pragma once
// The two drawing effects of a label, on the label's object. They change only
// how the label is drawn, never its text.
//
// LetterLimiter: while enabled and its count is not -1, the label draws only
// its first `count` letter positions.
// LetterFader: while enabled, the letter position at `index` is drawn with
// `opacity` (0..255) in place of its own.

#include <cstdint>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"

namespace engine {

// What both effects share: switching on or off, or any change of setting,
// redraws the label on the same object.
class LabelEffect : public Component {
public:
    void onEnable() override { redraw(); }
    void onDisable() override { redraw(); }
    std::uint64_t redraws() const { return redraws_; }

protected:
    void redraw() {
        ++redraws_;
        if (auto* l = object().getComponent<Label>()) l->touch();
    }

private:
    std::uint64_t redraws_ = 0;
};

class LetterLimiter : public ComponentOf<LetterLimiter, LabelEffect> {
public:
    std::int32_t count() const { return count_; }
    // Setting the count it already has causes no redraw.
    void setCount(std::int32_t n) {
        if (n == count_) return;
        count_ = n;
        redraw();
    }

private:
    std::int32_t count_ = -1;
};

class LetterFader : public ComponentOf<LetterFader, LabelEffect> {
public:
    std::int32_t index() const { return index_; }
    std::uint8_t opacity() const { return opacity_; }
    // Every setting redraws.
    void set(std::int32_t index, std::uint8_t opacity) {
        index_ = index;
        opacity_ = opacity;
        redraw();
    }

private:
    std::int32_t index_ = -1;
    std::uint8_t opacity_ = 255;
};

}  // namespace engine

#pragma once
// A picture (or a plain rectangle when it has none) drawn with its material
// colour. Alpha is kept as written, unclamped; the drawing clamps it to 0..1.

#include <cstdint>
#include <string>

#include "engine/binder.h"
#include "engine/component.h"

namespace engine {

class Image : public ComponentOf<Image> {
public:
    void bind(Binder& b) override {
        b.setting("picture", picture_);
        b.setting("color", color_);
    }

    const std::string& picture() const { return picture_; }
    const Color& color() const { return color_; }
    void setColor(const Color& c) {
        if (c == color_) return;
        color_ = c;
        ++revision_;
    }
    // Bumped on every visible change; the window redraws only on change.
    std::uint64_t revision() const { return revision_; }

private:
    std::string picture_;
    Color color_;
    std::uint64_t revision_ = 0;
};

}  // namespace engine

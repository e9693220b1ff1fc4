/*
 * Holds a bounded value and counts its changes in a revision number, so that a reader can compare
 * revisions instead of values.
 */
#pragma once
// A progress slider: value between min and max (clamped, as a slider does).

#include <algorithm>
#include <cstdint>

#include "engine/binder.h"
#include "engine/component.h"

namespace engine {

class Slider : public ComponentOf<Slider> {
public:
    void bind(Binder& b) override {
        b.setting("min", min_);
        b.setting("max", max_);
        b.setting("value", value_);
        b.setting("color", fill_);
    }
    float min() const { return min_; }
    float max() const { return max_; }
    float value() const { return value_; }
    const Color& fillColor() const { return fill_; }
    void setMax(float m) {
        max_ = m;
        // Pulls the value under the new maximum: 8 becomes 5 after setMax(5), and the revision
        // then rises twice.
        setValue(value_);
        ++revision_;
    }
    void setValue(float v) {
        // std::clamp is undefined when the upper bound is below the lower, so a max_ under min_
        // counts as min_.
        const float c = std::clamp(v, min_, std::max(min_, max_));
        if (c == value_) return;
        value_ = c;
        ++revision_;
    }
    std::uint64_t revision() const { return revision_; }

private:
    float min_ = 0, max_ = 1, value_ = 0;
    Color fill_;
    std::uint64_t revision_ = 0;
};

}  // namespace engine

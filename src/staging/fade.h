#pragma once
// Fade: a black overlay that fades from opaque to clear over fadeTime whole
// seconds, from the moment its object starts. The alpha goes on falling
// below 0 for the rest of the page; the drawing clamps it.

#include <cstdint>
#include <string>

#include "engine/binder.h"
#include "engine/component.h"

namespace staging {

class Fade : public engine::ComponentOf<Fade> {
public:
    engine::ObjectRef fadeObj;
    engine::Ticks startTime = 0;
    std::int32_t fadeTime = 1;
    engine::Color alpha{0, 0, 0, 0};
    std::string fadeStart;

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;
    // Every frame until the overlay is clear.
    engine::ClockTime nextChange() const override;
};

}  // namespace staging

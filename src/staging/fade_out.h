#pragma once
// FadeOut: a black overlay that fades from clear to opaque over fadeTime
// seconds; the first frame that reaches 1 (or a little more) is its last.

#include "engine/binder.h"
#include "engine/component.h"

namespace staging {

class FadeOut : public engine::ComponentOf<FadeOut> {
public:
    engine::ObjectRef fadeObj;
    engine::Ticks startTime = 0;
    float fadeTime = 1.0f;
    engine::Color alpha{0, 0, 0, 0};

    void bind(engine::Binder& b) override;
    void start() override;
    void update() override;
    // Every frame until the overlay is opaque.
    engine::ClockTime nextChange() const override;
};

}  // namespace staging

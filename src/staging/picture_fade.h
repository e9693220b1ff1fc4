#pragma once
// Fade of a character picture: leaves its colour white and moves only its
// alpha, up (FadeIn) or down (FadeStart, which wins when both are set), as
// the flags of its layer in the game's state ask. KFadeS serves the S layer,
// KFadeK the K layer; `Flags` holds the layer's two flags.

#include "engine/binder.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/image.h"

namespace staging {

template <typename Self, typename Flags>
class PictureFade : public engine::ComponentOf<Self> {
public:
    explicit PictureFade(const Flags& flags) : flags_(flags) {}

    engine::ObjectRef fadeObj;
    engine::Ticks startTime = 0;
    float fadeTime = 1.0f;
    engine::Color alpha{1, 1, 1, 0};

    void bind(engine::Binder& b) override {
        b.ref("fadeObj", fadeObj, true);
        b.setting("fadeTime", fadeTime);
        if (b.reading() && !(fadeTime > 0.0f)) b.error("fadeTime", "must be a positive number of seconds");
    }

    void start() override {
        if (flags_.FadeStart || flags_.FadeIn) startTime = this->engine().ticks();
    }

    void update() override {
        const float elapsed = this->engine().secondsSince(startTime);
        if (flags_.FadeStart) {
            write(1.0f - elapsed / fadeTime);
        } else if (flags_.FadeIn && alpha.a < 1.0f) {
            write(elapsed / fadeTime);
        }
    }

    // Every frame until the picture is gone (FadeStart) or whole (FadeIn).
    engine::ClockTime nextChange() const override {
        const bool moving = flags_.FadeStart ? alpha.a > 0.0f : flags_.FadeIn && alpha.a < 1.0f;
        return moving ? this->engine().time() : engine::kNoChange;
    }

private:
    const Flags& flags_;  // the game's, shared by every picture of the layer

    void write(float a) {
        alpha.a = a;
        if (auto* img = fadeObj ? fadeObj->template getComponent<engine::Image>() : nullptr)
            img->setColor({1, 1, 1, a});
    }
};

}  // namespace staging

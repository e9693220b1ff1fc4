/*
 * Raises the overlay's alpha from the time since start() until it reaches 1, after which update()
 * writes nothing and nextChange() asks for no more frames.
 */
#include "staging/fade_out.h"

#include "engine/engine.h"
#include "engine/image.h"

namespace staging {

void FadeOut::bind(engine::Binder& b) {
    b.ref("fadeObj", fadeObj, true);
    b.setting("fadeTime", fadeTime);
    // Written as a negated test so that NaN is refused along with zero and negatives.
    if (b.reading() && !(fadeTime > 0.0f)) b.error("fadeTime", "must be a positive number of seconds");
}

void FadeOut::start() {
    if (auto* img = fadeObj ? fadeObj->getComponent<engine::Image>() : nullptr) img->setColor({0, 0, 0, 0});
    startTime = engine().ticks();
}

engine::ClockTime FadeOut::nextChange() const {
    return alpha.a < 1.0f ? engine().time() : engine::kNoChange;
}

void FadeOut::update() {
    if (alpha.a >= 1.0f) return;
    const float a = engine().secondsSince(startTime) / fadeTime;
    alpha.a = a;
    if (auto* img = fadeObj ? fadeObj->getComponent<engine::Image>() : nullptr) img->setColor({0, 0, 0, a});
}

}  // namespace staging

/*
 * Turns the time since start() into the overlay's alpha on each update. start() must come first:
 * it stamps the time and sets the word that update() and nextChange() both test.
 */
#include "staging/fade.h"

#include "engine/engine.h"
#include "engine/image.h"

namespace staging {

void Fade::bind(engine::Binder& b) {
    b.ref("fadeObj", fadeObj, true);
    b.setting("fadeTime", fadeTime);
    if (b.reading() && fadeTime <= 0) b.error("fadeTime", "must be a positive whole number of seconds");
}

void Fade::start() {
    startTime = engine().ticks();
    fadeStart = "FadeIn";
}

engine::ClockTime Fade::nextChange() const {
    return fadeStart == "FadeIn" && alpha.a > 0.0f ? engine().time() : engine::kNoChange;
}

void Fade::update() {
    if (fadeStart != "FadeIn") return;
    // With fadeTime 2, half a second gives 1 - 0.25 = 0.75.
    const float a = 1.0f - engine().secondsSince(startTime) / static_cast<float>(fadeTime);
    alpha.a = a;
    if (auto* img = fadeObj ? fadeObj->getComponent<engine::Image>() : nullptr) img->setColor({0, 0, 0, a});
}

}  // namespace staging

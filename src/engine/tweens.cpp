/*
 * Keeps lists of running volume and shake tweens and moves them all forward by the time passed to
 * advance. Starting a tween first removes the one on the same target, and finished or orphaned
 * entries are erased during the pass.
 */
#include "engine/tweens.h"

#include <algorithm>

#include "engine/builtin_components.h"
#include "engine/random.h"

namespace engine {

float Tweens::easeInCubic(float a, float b, float t, float d) {
    // Testing d first also prevents a division by zero. Halfway from 0 to 1, u is 0.5 and the
    // result 0.125.
    if (d <= 0.0f || t >= d) return b;
    if (t <= 0.0f) return a;
    const float u = t / d;
    return a + (b - a) * u * u * u;
}

void Tweens::volume(SoundPlayer& player, float to, float duration) {
    ObjectHandle owner(&player.object());
    std::erase_if(volumes_, [&](const VolumeTween& v) { return v.player == &player; });
    // Starting from the present volume lets a replacement continue without a jump.
    volumes_.push_back({owner, &player, player.volume(), to, duration, 0.0f});
    // With no duration the target volume is set at once, as elapsed 0 already reaches the end.
    if (duration <= 0.0f) advance(0.0f);
}

void Tweens::shake(Object& object, float ampX, float ampY, float duration) {
    std::erase_if(shakes_, [&](const ShakeTween& s) { return s.target.lock() == &object; });
    shakes_.push_back({ObjectHandle(&object), ampX, ampY, duration, 0.0f});
}

void Tweens::advance(float dt) {
    for (std::size_t i = 0; i < volumes_.size();) {
        auto& v = volumes_[i];
        // The raw player pointer may be used only while its owner still exists, so this check
        // comes first.
        if (!v.owner.lock()) {
            // Erasing moves the next entry into slot i, so i stays put.
            volumes_.erase(volumes_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        v.elapsed += dt;
        v.player->setVolume(easeInCubic(v.from, v.to, v.elapsed, v.duration));
        if (v.elapsed >= v.duration)
            volumes_.erase(volumes_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i < shakes_.size();) {
        auto& s = shakes_[i];
        Object* o = s.target.lock();
        if (!o) {
            shakes_.erase(shakes_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        s.elapsed += dt;
        if (s.elapsed >= s.duration) {
            // Puts the object back at rest; a zero duration also ends here, before the division
            // below.
            o->setOffset({0, 0});
            shakes_.erase(shakes_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float k = 1.0f - s.elapsed / s.duration;
        o->setOffset({random_.signedUnit() * s.ampX * k, random_.signedUnit() * s.ampY * k});
        ++i;
    }
}

void Tweens::clear() {
    volumes_.clear();
    shakes_.clear();
}

}  // namespace engine

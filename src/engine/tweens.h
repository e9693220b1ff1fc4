#pragma once
// Tweens advanced once per frame by the frame time: a sound player's volume
// along the ease-in cubic curve, and a position shake. A tween whose target
// is destroyed ends without effect; tweens on objects kept across loads go on
// across loads.

#include <cstddef>
#include <vector>

#include "engine/object.h"

namespace engine {

class Random;
class SoundPlayer;

class Tweens {
public:
    explicit Tweens(Random& random) : random_(random) {}

    // a + (b - a)(t/d)^3 for t < d, exactly b from t = d on.
    static float easeInCubic(float a, float b, float t, float d);

    // Moves the player's volume from its present value to `to` over
    // `duration` seconds, ease-in cubic. A newer volume tween on the same
    // player replaces the running one, so two never fight over one volume.
    void volume(SoundPlayer& player, float to, float duration);

    // Shakes the object by random offsets of at most `ampX`, `ampY` canvas
    // pixels that die away linearly over `duration` seconds; it then rests at
    // its layout position again. A newer shake of the object replaces it.
    void shake(Object& object, float ampX, float ampY, float duration);

    void advance(float dt);

    std::size_t running() const { return volumes_.size() + shakes_.size(); }
    void clear();

private:
    struct VolumeTween {
        ObjectHandle owner;
        SoundPlayer* player;
        float from, to, duration, elapsed;
    };
    struct ShakeTween {
        ObjectHandle target;
        float ampX, ampY, duration, elapsed;
    };

    Random& random_;
    std::vector<VolumeTween> volumes_;
    std::vector<ShakeTween> shakes_;
};

}  // namespace engine

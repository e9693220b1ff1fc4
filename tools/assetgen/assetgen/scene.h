#pragma once

#include <vector>

#include "assetgen/canvas.h"
#include "assetgen/rng.h"
#include "assetgen/slot_entries.h"
#include "assetgen/value_noise.h"

namespace assetgen {

struct SceneLight {
    Vec2 pos;
    float radius;
    Color color;
    float strength;
};

// What every scenery element of one background shares: the canvas, the palette cast into
// roles, the sky, and the lights collected for the glow pass at the end.
struct Scene {
    Scene(Canvas& canvas, const BackgroundEntry& entry);

    bool has(const char* shape) const { return entry.has(shape); }
    Color skyAt(float y) const;
    // Pushes a colour toward the haze of the horizon; 0 is near, 1 is the horizon itself.
    Color distance(Color c, float far) const;
    float fx(float t) const { return t * w; }
    float fy(float t) const { return t * h; }
    void addLight(Vec2 pos, float radius, Color color, float strength) {
        lights.push_back({pos, radius, color, strength});
    }

    Canvas& canvas;
    const BackgroundEntry& entry;
    float w;
    float h;
    float horizonY;
    bool night;     // lanterns carry the light
    bool fogged;    // everything far melts into grey
    Color sky;      // first palette colour
    Color warm;     // second palette colour
    Color light;    // the lightest colour: lantern and moon light
    Color mid;      // solid matter: stone, wood
    Color dark;     // the darkest colour
    Color cool;     // the bluest colour
    Color haze;     // the colour far things fade into
    float ambient;  // how much daylight reaches surfaces, 0..1
    std::vector<float> skyStops;
    std::vector<Color> skyColors;
    Rng rng;
    ValueNoise noise;
    std::vector<SceneLight> lights;
};

}  // namespace assetgen

#pragma once

#include <cmath>

#include "assetgen/vec2.h"

namespace assetgen {

// x' = a*x + c*y + e, y' = b*x + d*y + f
struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }

    // The transform that applies `first`, then this.
    Affine after(const Affine& first) const {
        return {a * first.a + c * first.b,     b * first.a + d * first.b,
                a * first.c + c * first.d,     b * first.c + d * first.d,
                a * first.e + c * first.f + e, b * first.e + d * first.f + f};
    }

    static Affine translate(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
    static Affine scale(float sx, float sy, Vec2 about) {
        return {sx, 0, 0, sy, about.x - sx * about.x, about.y - sy * about.y};
    }
    static Affine rotate(float radians, Vec2 about) {
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs,
                sn,
                -sn,
                cs,
                about.x - cs * about.x + sn * about.y,
                about.y - sn * about.x - cs * about.y};
    }
    // Leans everything above `baseY` sideways, like a figure bending at the feet.
    static Affine shearX(float k, float baseY) { return {1, 0, k, 1, -k * baseY, 0}; }
};

}  // namespace assetgen

/*
 * Plain float pair for 2D points and offsets, passed by value, with componentwise arithmetic and
 * length.
 */
#pragma once

#include <cmath>

namespace assetgen {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    float length() const { return std::sqrt(x * x + y * y); }
};

// t is not clamped: 0 gives a, and 1.5 goes past b.
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

}  // namespace assetgen

/*
 * Defines the colour value shared by the painting code, with small pure functions for blending and
 * toning it; most of them are built on `mix`.
 */
#pragma once

#include <optional>
#include <string_view>

namespace assetgen {

// Straight (not premultiplied) RGBA, each channel 0..1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

// "#RRGGBB"; nothing for anything else.
std::optional<Color> parseHexColor(std::string_view text);

// Small and called per pixel, so kept inline.
inline float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The edges may be given high to low, which makes the result fall instead of rise, but they must
// differ because their distance is the divisor.
inline float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// `t` is not clamped, and alpha is blended too; `lighten`, `darken` and `desaturate` pass `c.a` in
// the target to keep it.
inline Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

inline Color withAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Scales the colour channels, keeping alpha.
inline Color shade(Color c, float factor) {
    return {clamp01(c.r * factor), clamp01(c.g * factor), clamp01(c.b * factor), c.a};
}

inline Color lighten(Color c, float t) {
    return mix(c, Color{1.0f, 1.0f, 1.0f, c.a}, t);
}

inline Color darken(Color c, float t) {
    return mix(c, Color{0.0f, 0.0f, 0.0f, c.a}, t);
}

inline float luminance(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

inline Color desaturate(Color c, float t) {
    const float l = luminance(c);
    return mix(c, Color{l, l, l, c.a}, t);
}

}  // namespace assetgen

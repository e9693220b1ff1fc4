/*
 * Paints the sky, its weather and the light of a background, and holds the passes that finish the
 * picture. The functions layer onto what the canvas already holds, so call order is stacking
 * order: sky() covers the whole canvas and belongs first, lightPass() sees only lights added
 * before it, and grade() reworks the finished pixels. stars() and clouds() draw from the shared
 * s.rng, so an extra draw in either changes whatever is drawn from it later.
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

void sky(Scene& s) {
    const float streaks = s.entry.timeOfDay == "dusk" || s.entry.timeOfDay == "dawn" ? 0.06f : 0.025f;
    // Dividing x by 700 but y by 55 stretches the noise to about thirteen times as wide as it is
    // tall.
    s.canvas.paintAll([&](float x, float y) {
        Color c = s.skyAt(y);
        // Long faint bands, as thin high cloud gives a low sun.
        const float n = s.noise.fractal(x / 700.0f, y / 55.0f, 3);
        return shade(c, 1.0f + streaks * n);
    });
}

void stars(Scene& s, float count, float bottom) {
    const int n = static_cast<int>(count);
    for (int i = 0; i < n; ++i) {
        const float x = s.rng.uniform(0.0f, s.w);
        const float t = s.rng.uniform();
        // Squaring crowds the stars toward the top: half of them have t below 0.5 and land in the
        // upper quarter of the range.
        const float y = t * t * bottom;
        // Stars dim to 30% of their brightness at the lower limit, as if sinking into haze. The
        // limit must not be 0.
        const float bright = s.rng.uniform(0.25f, 1.0f) * (1.0f - 0.7f * y / bottom);
        const float r = s.rng.uniform(0.7f, 1.8f);
        const Color c = mix(s.light, Color{1, 1, 1, 1}, 0.6f);
        Path p;
        p.addEllipse({x, y}, r, r);
        s.canvas.fill(p, withAlpha(c, bright));
        // The chance is drawn for every star, about one in seventeen getting a halo.
        if (s.rng.chance(0.06f)) s.canvas.glow({x, y}, r * 9.0f, c, 0.25f * bright);
    }
}

void moon(Scene& s, Vec2 centre, float radius) {
    const Color pale = mix(s.light, Color{1, 1, 1, 1}, 0.35f);
    // Both glows go down before the disc, which would otherwise be washed out by them.
    s.canvas.glow(centre, radius * 7.0f, mix(pale, s.sky, 0.4f), 0.22f);
    s.canvas.glow(centre, radius * 2.2f, pale, 0.25f);
    Path disc;
    disc.addEllipse(centre, radius, radius);
    s.canvas.fill(disc, [&](float x, float y) {
        // Scaling by the radius keeps the patches in proportion at any moon size.
        const float n = s.noise.fractal(x / (radius * 0.6f), y / (radius * 0.6f), 3);
        const float dx = (x - centre.x) / radius;
        const float dy = (y - centre.y) / radius;
        // Full brightness at the centre falls to 0.75 at the rim, which makes the disc look round.
        const float limb = 1.0f - 0.25f * (dx * dx + dy * dy);
        // Noise of 0 mixes in 20% of the darker tone, 0.5 or more all of it, and -0.125 or less
        // none.
        return shade(mix(pale, shade(pale, 0.72f), clamp01(n * 1.6f + 0.2f)), limb);
    });
}

void sunLow(Scene& s, float x) {
    const float r = s.w * 0.05f;
    // The centre sits 0.35 radii above the horizon, so the disc reaches 0.65 radii below it until
    // something is painted over that part.
    const Vec2 c{x, s.horizonY - r * 0.35f};
    s.canvas.glow(c, s.w * 0.75f, s.warm, 0.35f);
    s.canvas.glow(c, r * 4.0f, s.light, 0.45f);
    Path disc;
    disc.addEllipse(c, r, r);
    s.canvas.fill(disc, lighten(s.light, 0.45f));
}

void clouds(Scene& s) {
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const float y = s.rng.uniform(0.08f, 0.85f) * s.horizonY;
        // This is the left end, which may lie off the canvas so that the edge cuts some clouds.
        const float x = s.rng.uniform(-0.2f, 1.0f) * s.w;
        const float len = s.rng.uniform(0.3f, 0.8f) * s.w;
        const float th = s.rng.uniform(6.0f, 22.0f);
        Path p;
        p.addEllipse({x + len * 0.5f, y}, len * 0.5f, th);
        const Color lit = mix(s.skyAt(y), s.warm, 0.5f);
        const Color under = mix(s.skyAt(y), s.dark, 0.35f);
        s.canvas.fill(p, [&](float px, float py) {
            const float n1 = s.noise.fractal(px / 180.0f, py / 14.0f, 3);
            // Noise of 0 gives an opacity of about 0.30, and the cap is 0.55, so the sky shows
            // through even the thickest part.
            const float a = clamp01(0.55f + n1) * 0.55f;
            // y grows downward, so half a thickness above the middle is fully lit and half a
            // thickness below is fully shaded.
            return withAlpha(mix(under, lit, clamp01((y - py) / th + 0.5f)), a);
        });
    }
}

void fog(Scene& s, float top, float bottom, float density) {
    const Color fogColor = mix(s.haze, s.light, 0.25f);
    Path band;
    band.addRect(0, top, s.w, bottom - top);
    s.canvas.fill(band, [&](float x, float y) {
        const float t = (y - top) / (bottom - top);
        // Fades in over the top 30% of the band and out over the last 30%, the second step having
        // its edges reversed. Without it the band would show hard borders.
        const float edge = smoothstep(0.0f, 0.3f, t) * smoothstep(1.0f, 0.7f, t);
        const float n = s.noise.fractal(x / 420.0f + 3.1f, y / 90.0f, 4);
        return withAlpha(fogColor, clamp01(edge * density * (0.65f + 0.7f * n)));
    });
}

void beam(Scene& s, Vec2 origin, Vec2 towards, float spread, Color c, float strength) {
    const Vec2 d = towards - origin;
    const float len = d.length();
    // Too short to give a direction, and dividing by the length would fail at 0.
    if (len < 1.0f) return;
    const Vec2 dir{d.x / len, d.y / len};
    const Vec2 n{-dir.y, dir.x};
    // Spread is the half width gained per unit of length: 0.1 over 500 pixels ends 50 to either
    // side.
    const float far = spread * len;
    Path wedge;
    wedge.addPolygon({origin + n * 6.0f, towards + n * far, towards - n * far, origin - n * 6.0f});
    s.canvas.fill(
        wedge,
        [&](float x, float y) {
            const Vec2 v{x - origin.x, y - origin.y};
            const float along = v.x * dir.x + v.y * dir.y;
            const float across = std::fabs(v.x * n.x + v.y * n.y);
            // The soft half width at this distance, 16 at 100 pixels with a spread of 0.1. The
            // maximum keeps points behind the origin from narrowing it.
            const float width = 6.0f + spread * std::max(along, 0.0f);
            const float core = 1.0f - smoothstep(0.0f, width, across);
            const float fade = 1.0f - smoothstep(0.0f, len, along);
            // Squaring gathers the light along the axis. It fades to nothing at the far end, which
            // hides the wedge's cut edge.
            return withAlpha(c, core * core * fade * strength);
        },
        Canvas::Blend::Add);
    s.canvas.glow(origin, 60.0f, c, 0.8f * strength);
}

void lightPass(Scene& s, float scale) {
    for (const SceneLight& l : s.lights) {
        // A wider pass is also weaker: scale 4 gives four times the radius at half the strength.
        // The scale must be above 0. The lights stay in the list, so passes at several scales can
        // be stacked.
        s.canvas.glow(l.pos, l.radius * scale, l.color, l.strength / std::sqrt(scale));
    }
}

void grade(Scene& s, float vignette) {
    const float cx = s.w * 0.5f;
    const float cy = s.h * 0.46f;
    const Color shadowTint = mix(s.dark, s.cool, 0.5f);
    for (int y = 0; y < s.canvas.height(); ++y) {
        for (int x = 0; x < s.canvas.width(); ++x) {
            Color c = s.canvas.at(x, y);
            // Measured before the colour changes, so the shadow weight follows the brightness as
            // painted.
            const float l = luminance(c);
            // Quiet and uneasy: a little colour drained, shadows pulled toward cold.
            c = desaturate(c, 0.16f);
            // Black would get the full 25% of the tint and white none, so highlights keep their
            // colour.
            c = mix(c,
                    Color{c.r * shadowTint.r * 2.2f, c.g * shadowTint.g * 2.2f,
                          c.b * shadowTint.b * 2.2f, 1.0f},
                    0.25f * (1.0f - l));
            const float dx = (static_cast<float>(x) - cx) / (s.w * 0.62f);
            const float dy = (static_cast<float>(y) - cy) / (s.h * 0.6f);
            const float r = std::sqrt(dx * dx + dy * dy);
            // In these units the middle of a side edge lies about 0.81 from the centre and a lower
            // corner about 1.21, so darkening starts well inside the picture and is nearly
            // complete in the corners.
            const float v = 1.0f - vignette * smoothstep(0.45f, 1.25f, r);
            c = shade(c, v);
            // Forces the finished picture opaque, whatever alpha the layers left.
            c.a = 1.0f;
            s.canvas.put(x, y, c, 1.0f);
        }
    }
}

}  // namespace assetgen::scenery

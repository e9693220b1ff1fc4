/*
 * Paints a splash on a transparent canvas in layers: overlapping blots, thrown streaks, round
 * drops and then runs. One random stream, started from the slot name, drives all layers in turn.
 * Adding or removing a draw therefore shifts everything painted after it. Colours come from the
 * palette, with fallbacks derived from its first entry.
 */
#include "assetgen/blood_painter.h"

#include <algorithm>
#include <cmath>

#include "assetgen/rng.h"
#include "assetgen/value_noise.h"

namespace assetgen {

namespace {

// Noise is sampled along a circle rather than along the angle, so the outline meets itself without
// a step. The seed moves that circle to another part of the noise. The point count follows the
// radius: 120 gives 72 points, and 150 or more gives 90.
Path blob(Vec2 centre, float radius, const ValueNoise& noise, float seed, float roughness) {
    std::vector<Vec2> pts;
    const int n = std::clamp(static_cast<int>(radius * 0.6f), 14, 90);
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(n) * 6.2831853f;
        const float wob = 1.0f + roughness * noise.fractal(std::cos(a) * 1.8f + seed,
                                                           std::sin(a) * 1.8f + seed, 3);
        pts.push_back(
            {centre.x + std::cos(a) * radius * wob, centre.y + std::sin(a) * radius * wob});
    }
    Path p;
    p.addPolygon(pts);
    return p;
}

}  // namespace

Canvas BloodPainter::paint(const EffectEntry& entry) {
    Canvas c(kWidth, kHeight);
    Rng rng = Rng::forName(entry.slot);
    const ValueNoise noise(hashName(entry.slot) ^ 0xb100dull);
    // Palette order is middle, bright, dark. A missing entry is derived from the middle colour, so
    // one colour is enough.
    const Color mid = entry.palette.empty() ? Color{0.5f, 0.04f, 0.04f, 1} : entry.palette[0];
    const Color bright = entry.palette.size() > 1 ? entry.palette[1] : lighten(mid, 0.2f);
    const Color dark = entry.palette.size() > 2 ? entry.palette[2] : shade(mid, 0.5f);
    const float w = static_cast<float>(kWidth);
    const float h = static_cast<float>(kHeight);
    auto wet = [&](Vec2 centre, float radius) {
        // Centre, radius and colours are copied into the returned painter, as the parameters end
        // with this call; only the noise is held by reference and must outlive the fill.
        return [=, &noise](float x, float y) {
            const float dx = (x - centre.x) / radius;
            const float dy = (y - centre.y) / radius;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Darker and thicker at the rim where it pools, a glossy lighter centre.
            const float n = noise.fractal(x / 40.0f, y / 40.0f, 2);
            Color col = mix(bright, dark, smoothstep(0.2f, 1.1f, d + 0.15f * n));
            col.a = 0.9f;
            return col;
        };
    };
    // The blow came from the lower left: the splat sits off centre, the spray fans up-right.
    const Vec2 origin{w * 0.42f, h * 0.44f};
    // Rows grow downward, so a negative angle points up: about 31 degrees above the horizontal.
    const float dirAngle = -0.55f;
    for (int i = 0; i < 4; ++i) {
        const Vec2 at{origin.x + rng.gaussian() * 40.0f, origin.y + rng.gaussian() * 40.0f};
        const float r = 120.0f + 60.0f * rng.uniform();
        c.fill(blob(at, r, noise, rng.uniform(0.0f, 50.0f), 0.45f), wet(at, r));
    }
    // Streaks: elongated drops thrown outward, thinning to a tail toward the splat.
    for (int i = 0; i < 70; ++i) {
        const float a = dirAngle + rng.gaussian() * 0.55f;
        // The exponent below 1 pushes streaks outward: a draw of 0.5 becomes about 0.62, a
        // distance near 649 instead of 555. The range is 150 to 960 pixels.
        const float dist = 150.0f + std::pow(rng.uniform(), 0.7f) * w * 0.75f;
        const Vec2 tip{origin.x + std::cos(a) * dist, origin.y + std::sin(a) * dist};
        const float len = 20.0f + rng.uniform() * 90.0f * (dist / w);
        const Vec2 tail{tip.x - std::cos(a) * len, tip.y - std::sin(a) * len};
        // Size shrinks with distance and the floor of 3 keeps far streaks visible: at 960 the
        // formula gives at most 2.9.
        const float size =
            std::max(3.0f, 26.0f * (1.0f - dist / (w * 1.0f)) * rng.uniform(0.4f, 1.0f));
        Path streak;
        streak.addLine(tail, tip, size * 0.25f, size);
        c.fill(streak, withAlpha(mix(mid, dark, rng.uniform(0.0f, 0.6f)), 0.88f));
    }
    // Fine mist and round drops all around.
    for (int i = 0; i < 320; ++i) {
        const float a = dirAngle + rng.gaussian() * 1.1f;
        const float dist = std::pow(rng.uniform(), 0.6f) * w * 0.8f;
        const Vec2 at{origin.x + std::cos(a) * dist, origin.y + std::sin(a) * dist};
        // The factor falls to about 0.11 at the greatest distance, 864, where the floor of 1.5
        // takes over.
        const float r = std::max(1.5f, rng.uniform(1.0f, 9.0f) * (1.0f - dist / (w * 0.9f)));
        Path drop;
        drop.addEllipse(at, r, r * rng.uniform(0.8f, 1.2f));
        c.fill(drop, withAlpha(mix(mid, dark, rng.uniform()), 0.85f));
    }
    // Runs dripping down from the heaviest parts.
    for (int i = 0; i < 9; ++i) {
        const float x = origin.x + rng.uniform(-150.0f, 150.0f);
        const float y0 = origin.y + rng.uniform(20.0f, 110.0f);
        const float len = rng.uniform(120.0f, 520.0f);
        const float wdt = rng.uniform(9.0f, 22.0f);
        std::vector<Vec2> run;
        for (int k = 0; k <= 12; ++k) {
            const float t = static_cast<float>(k) / 12.0f;
            run.push_back({x + 6.0f * std::sin(t * 5.0f + static_cast<float>(i)), y0 + t * len});
        }
        // The segments and the end drop share one path and one fill, so overlaps at the joints are
        // not painted twice at alpha 0.9. Each segment starts at the width where the last one
        // ended, and the run narrows to about 0.57 of wdt before the wider drop closes it.
        Path p;
        for (size_t k = 1; k < run.size(); ++k)
            p.addLine(run[k - 1], run[k], wdt * (1.0f - 0.4f * static_cast<float>(k) / 12.0f),
                      wdt * (1.0f - 0.4f * static_cast<float>(k + 1) / 12.0f));
        p.addEllipse(run.back(), wdt * 0.75f, wdt * 0.9f);
        c.fill(p, withAlpha(mix(mid, dark, 0.35f), 0.9f));
    }
    (void)h;
    return c;
}

}  // namespace assetgen

/*
 * Paints a single paper lantern, or a sagging wire hung with several, onto the scene's canvas and
 * registers a light for each lantern. The string function finds points along a curve and passes
 * them, with a size and glow colour, to the single-lantern function. Shapes are filled from back
 * to front, so a later fill covers an earlier one where they overlap.
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

void paperLantern(Scene& s, Vec2 centre, float size, Color paper, Color glowColor, bool hanging) {
    const float rx = size * 0.36f;
    const float ry = size * 0.5f;
    // Below 9 the cord, ribs and caps are skipped. The minimum radii keep a far lantern visible:
    // at size 2 the 0.72 by 1.0 ellipse becomes 1.2 by 1.5.
    if (size < 9.0f) {
        Path dot;
        dot.addEllipse(centre, std::max(rx, 1.2f), std::max(ry, 1.5f));
        s.canvas.fill(dot, lighten(paper, 0.3f));
        s.addLight(centre, size * 4.0f + 8.0f, glowColor, 0.45f);
        return;
    }
    const Color lacquer = shade(s.dark, 0.6f);
    if (hanging) {
        Path cord;
        cord.addLine({centre.x, centre.y - ry - size * 0.35f}, {centre.x, centre.y - ry},
                     std::max(1.0f, size * 0.03f));
        s.canvas.fill(cord, lacquer);
    }
    Path body;
    body.addEllipse(centre, rx, ry);
    s.canvas.fill(body, [&](float x, float y) {
        const float dx = (x - centre.x) / rx;
        const float dy = (y - centre.y) / ry;
        const float r2 = dx * dx + dy * dy;
        return mix(lighten(paper, 0.55f), shade(paper, 0.72f), clamp01(r2 * 0.9f));
    });
    // The bamboo ribs show as faint bands.
    Path ribs;
    for (int i = 1; i < 7; ++i) {
        const float t = -1.0f + 2.0f * static_cast<float>(i) / 7.0f;
        const float y = centre.y + t * ry * 0.92f;
        const float half = rx * std::sqrt(std::max(0.0f, 1.0f - t * t)) * 0.98f;
        ribs.addLine({centre.x - half, y}, {centre.x + half, y}, std::max(0.8f, size * 0.012f));
    }
    s.canvas.fill(ribs, withAlpha(shade(paper, 0.55f), 0.35f));
    Path caps;
    caps.addRoundRect(centre.x - rx * 0.55f, centre.y - ry - size * 0.06f, rx * 1.1f, size * 0.1f,
                      size * 0.02f);
    caps.addRoundRect(centre.x - rx * 0.55f, centre.y + ry - size * 0.04f, rx * 1.1f, size * 0.1f,
                      size * 0.02f);
    s.canvas.fill(caps, lacquer);
    s.addLight(centre, size * 3.2f, glowColor, 0.5f);
}

void lanternString(Scene& s, Vec2 a, Vec2 b, float sag, int lanterns, float size, Color paper) {
    std::vector<Vec2> pts;
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        Vec2 p = lerp(a, b, t);
        // 4t(1 - t) is 0 at both ends and 1 at t = 0.5, so sag is the drop at mid-span. The
        // lantern loop repeats this curve and must match it.
        p.y += sag * 4.0f * t * (1.0f - t);
        pts.push_back(p);
    }
    Path wire;
    wire.addPolyline(pts, 1.6f);
    s.canvas.fill(wire, withAlpha(shade(s.dark, 0.7f), 0.9f));
    for (int i = 1; i <= lanterns; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(lanterns + 1);
        Vec2 p = lerp(a, b, t);
        p.y += sag * 4.0f * t * (1.0f - t);
        // With 5 lanterns the outer ones get 1.08 times size and the middle one 1.25.
        const float sz = size * (0.75f + 0.5f * (1.0f - std::fabs(t - 0.5f)));
        paperLantern(s, {p.x, p.y + sz * 0.65f}, sz, paper, mix(paper, s.light, 0.5f), true);
    }
}

}  // namespace assetgen::scenery

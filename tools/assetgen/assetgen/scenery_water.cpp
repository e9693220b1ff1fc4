/*
 * Paints water and the things in or beside it straight onto the scene's canvas, with colours from
 * the scene's palette and sky, texture from its noise and scatter from its random generator. A
 * later fill covers an earlier one, so the loops that place posts and lanterns work from far to
 * near. pier and floatingLanterns call reflection for their light on the water. mirrorWater reads
 * back painted pixels, so it must run after whatever it is to reflect. The random generator is
 * shared, so adding or dropping a draw changes the scatter of what is painted afterwards.
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

void sea(Scene& s, float top, float bottom) {
    Path area;
    area.addRect(0, top, s.w, bottom - top);
    // Measured to the foot of the picture and not to bottom, so a sea that is cut short keeps the
    // same perspective. The floor of 1 prevents a division by zero.
    const float depthSpan = std::max(s.h - top, 1.0f);
    s.canvas.fill(area, [&](float x, float y) {
        const float dy = y - top;
        // The 3 extra pixels keep p above zero on the horizon row, because 1 / p is taken below.
        // With a depthSpan of 300, p starts at 0.01 and worldZ at 100.
        const float p = (dy + 3.0f) / depthSpan;  // 0 at the horizon, 1 at the viewer's feet
        // The water mirrors the sky above the horizon, darker as it comes near.
        const Color mirrored = s.skyAt(top - dy * 0.9f);
        // The dark share grows from about 0.2 at the horizon to 0.8 at the feet. p can pass 1
        // slightly at the bottom because of the extra pixels, hence the clamp.
        Color c = mix(mirrored, s.dark, 0.2f + 0.6f * std::pow(clamp01(p), 0.6f));
        // Dividing by p projects the pixel onto a flat plane, so the noise pattern shrinks and
        // crowds together toward the horizon.
        const float worldX = (x - s.w * 0.5f) / p;
        const float worldZ = 1.0f / p;
        const float n = s.noise.fractal(worldX * 0.0035f, worldZ * 1.4f, 3);
        // Ripples fade out in the 6% next to the horizon, where neighbouring pixels lie so far
        // apart on the plane that the noise would turn to speckle.
        const float amp = smoothstep(0.0f, 0.06f, p);
        c = shade(c, 1.0f + 0.22f * n * amp);
        // Only crests of the noise glint with sky colour. At n = 0.52 the clamp yields 0.5, so a
        // quarter of the sky colour is mixed in once amp is 1.
        if (n > 0.32f) c = mix(c, s.skyAt(top * 0.7f), clamp01((n - 0.32f) * 2.5f) * 0.5f * amp);
        return c;
    });
    // A thin bright line where sky meets water.
    Path line;
    line.addRect(0, top - 1.0f, s.w, 2.5f);
    s.canvas.fill(line, withAlpha(mix(s.haze, s.light, 0.3f), 0.35f));
}

// Stacks soft dashes down the water from yTop. They grow wider, thicker, fainter and further apart
// with depth, and add their light to what is already painted. Nothing is drawn when yBottom is not
// below yTop. The number of random draws depends on the length.
void reflection(Scene& s, float x, float yTop, float yBottom, float width, Color c,
                float strength) {
    float y = yTop;
    int i = 0;
    while (y < yBottom) {
        const float t = (y - yTop) / std::max(yBottom - yTop, 1.0f);
        const float span = width * (0.35f + 0.9f * s.rng.uniform()) * (1.0f + t * 0.6f);
        const float jitter = s.rng.gaussian() * width * 0.25f * (0.4f + t);
        Path dash;
        dash.addEllipse({x + jitter, y}, span * 0.5f, 1.0f + 2.5f * t);
        s.canvas.fill(dash, withAlpha(c, strength * (1.0f - t) * s.rng.uniform(0.4f, 1.0f)),
                      Canvas::Blend::Add);
        // The step is at least 3 pixels, so the loop ends. It averages 5 near the top and
        // approaches 14 at the bottom.
        y += 3.0f + 9.0f * t + s.rng.uniform(0.0f, 4.0f);
        ++i;
    }
}

// The wavy edge is built once and shared by the sand and the water film, so their borders match.
// Without foam the function stops after the sand, and the film is left out too.
void shore(Scene& s, float shoreY, bool foam) {
    // Wet sand: it holds a dim copy of the sky and darkens toward the viewer.
    std::vector<Vec2> edge;
    for (int i = 0; i <= 48; ++i) {
        const float x = s.w * static_cast<float>(i) / 48.0f;
        edge.push_back({x, shoreY + 18.0f * s.noise.at(x / 260.0f, 7.7f)});
    }
    std::vector<Vec2> sand = edge;
    // The edge runs left to right, so the bottom corners follow right then left to close the shape
    // without crossing itself.
    sand.push_back({s.w, s.h});
    sand.push_back({0, s.h});
    Path p;
    p.addPolygon(sand);
    const Color sandColor = shade(mix(s.mid, s.warm, 0.3f), 0.75f);
    s.canvas.fill(p, [&](float x, float y) {
        // The edge wavers around shoreY, so some sand pixels lie above it. The clamp keeps t at
        // zero there.
        const float t = clamp01((y - shoreY) / (s.h - shoreY));
        // The sky is sampled 1.5 times as far above the shore as the pixel is below it: 100 pixels
        // down reads 150 pixels up.
        const Color wet = mix(s.skyAt(shoreY - (y - shoreY) * 1.5f), sandColor, 0.55f);
        Color c = mix(wet, shade(sandColor, 0.7f), smoothstep(0.0f, 0.7f, t));
        const float grain = s.noise.fractal(x / 30.0f, y / 8.0f, 3);
        return shade(c, 1.0f + 0.07f * grain);
    });
    if (!foam) return;
    const Color foamColor = mix(s.light, Color{1, 1, 1, 1}, 0.3f);
    const float reach = (shoreY - s.horizonY) * 0.45f;
    for (int line = 0; line < 6; ++line) {
        const float t = static_cast<float>(line) / 5.0f;  // 0 at the water line
        // Squaring t packs the lines near the shore and spreads them seaward. With a reach of 100
        // they sit 4, 8, 20, 40, 68 and 104 pixels above shoreY.
        const float baseY = shoreY - reach * t * t - 4.0f;
        std::vector<Vec2> pts;
        for (int i = 0; i <= 60; ++i) {
            // Runs from 5% left of the picture to 5% right of it, so the ends of a line stay out
            // of sight.
            const float x = s.w * (static_cast<float>(i) / 60.0f) * 1.1f - s.w * 0.05f;
            pts.push_back(
                {x, baseY + (10.0f - 7.0f * t) * s.noise.at(x / (140.0f - 80.0f * t),
                                                            static_cast<float>(line) * 3.3f)});
        }
        Path f;
        for (size_t i = 1; i < pts.size(); ++i) {
            const float on = s.noise.at(pts[i].x / 90.0f, static_cast<float>(line) * 5.1f + 40.0f);
            if (on < -0.15f && line > 0) continue;
            f.addLine(pts[i - 1], pts[i], (line == 0 ? 5.0f : 3.2f) * (1.0f - 0.6f * t));
        }
        s.canvas.fill(f, withAlpha(foamColor, (line == 0 ? 0.55f : 0.4f) * (1.0f - 0.75f * t)));
    }
    // The film of water sliding back over the sand.
    Path film;
    std::vector<Vec2> sheet = edge;
    // Walks back right to left below the edge, so the two borders join into one closed sheet.
    for (int i = 48; i >= 0; --i) {
        const float x = s.w * static_cast<float>(i) / 48.0f;
        sheet.push_back({x, shoreY + 40.0f + 30.0f * s.noise.at(x / 200.0f, 2.2f)});
    }
    film.addPolygon(sheet);
    s.canvas.fill(film, withAlpha(mix(s.skyAt(s.horizonY * 0.5f), s.light, 0.2f), 0.18f));
}

void rock(Scene& s, Vec2 base, float width, float height, float far) {
    // A broken, angular outline: a few facets, each jittered.
    std::vector<Vec2> pts;
    const int n = 14;
    const float lean = s.rng.uniform(-0.3f, 0.3f);
    // Picks the stretch of noise this rock reads, so rocks differ in their coarse shape and not
    // only in the fine jitter.
    const float seed = s.rng.uniform(0.0f, 50.0f);
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float ang = 3.14159265f * t;
        const float jag =
            1.0f + s.rng.uniform(-0.1f, 0.1f) + 0.2f * s.noise.at(seed + t * 3.0f, seed);
        const float up = std::pow(std::sin(ang), 0.45f) * height * jag;
        pts.push_back({base.x - std::cos(ang) * width * 0.5f * jag + lean * up, base.y - up});
    }
    Path p;
    p.addPolygon(pts);
    // A light palette needs strong darkening to give a dark rock, while a palette that is already
    // dark is only dimmed a little so that some colour remains.
    const Color black = shade(s.dark, luminance(s.dark) > 0.2f ? 0.35f : 0.9f);
    const Color body = s.distance(black, far);
    const Color top = s.distance(mix(black, s.light, 0.2f), far);
    s.canvas.fill(p, [&](float x, float y) {
        // The light share rises with the square of the height: 0.2 halfway up, 0.8 at full height.
        // Jitter can lift the outline above height, hence the clamp.
        const float up = clamp01((base.y - y) / height);
        const float n1 = s.noise.fractal(x / 25.0f, y / 25.0f, 3);
        return shade(mix(body, top, up * up * 0.8f), 1.0f + 0.18f * n1);
    });
}

// The slab is a trapezoid running from the bottom edge to just under the horizon. The posts follow
// its right edge, where the water lies, using the same farR and nearR.
void pier(Scene& s, bool lanterns) {
    const float hy = s.horizonY;
    const float farY = hy + s.h * 0.035f;
    const Vec2 nearL{-0.25f * s.w, s.h};
    const Vec2 nearR{0.70f * s.w, s.h};
    const Vec2 farL{0.47f * s.w, farY};
    const Vec2 farR{0.545f * s.w, farY};
    const float thickNear = s.h * 0.06f;
    // The side face, dark, facing the open water.
    Path side;
    side.addPolygon({farR, nearR, {nearR.x, nearR.y + thickNear}, {farR.x, farY + 3.0f}});
    s.canvas.fill(side, shade(s.dark, 0.8f));
    Path face;
    face.addPolygon({nearL, nearR, farR, farL});
    const Color concrete = mix(s.mid, s.sky, 0.35f);
    s.canvas.fill(face, [&](float x, float y) {
        const float t = clamp01((y - farY) / (s.h - farY));
        Color c = mix(mix(concrete, s.skyAt(hy), 0.35f), shade(concrete, 0.55f), std::sqrt(t));
        // z stands for distance: about 25 at the far end and just under 1 at the near end. The
        // 0.04 keeps it finite where t is zero.
        const float z = 1.0f / (t + 0.04f);
        const float n = s.noise.fractal(x / (60.0f + 500.0f * t), z * 0.9f, 3);
        c = shade(c, 1.0f + 0.1f * n);
        // Joints across the slab at even steps of distance.
        const float joint = std::fabs(std::sin(z * 1.9f));
        if (joint < 0.05f + 0.05f * t) c = shade(c, 0.75f);
        return c;
    });
    // Its edge catches the low sun.
    Path rim;
    rim.addLine(farR, nearR, 1.5f, 6.0f);
    s.canvas.fill(rim, withAlpha(mix(s.warm, s.light, 0.5f), 0.6f));
    // Mooring posts along the water side, each with a white paper lantern on a pole.
    const float zs[] = {1.15f, 1.6f, 2.3f, 3.3f, 4.8f, 7.0f, 10.0f, 15.0f};
    const Color paper = mix(s.light, Color{1, 1, 1, 1}, 0.65f);
    // Far posts come first, so nearer ones cover them. t is the inverse of the distance, so 15
    // lands 7% down the slab's edge and 1.15 lands 87% down.
    for (int i = 7; i >= 0; --i) {
        const float t = 1.0f / zs[i];
        const float y = farY + (s.h - farY) * t;
        const float x = farR.x + (nearR.x - farR.x) * t - s.w * 0.03f * t;
        // Measured from the horizon and not from the slab's far end, so even the farthest post
        // keeps some size.
        const float scale = (y - hy) / (s.h - hy);
        const float postW = 60.0f * scale;
        const float postH = 90.0f * scale;
        Path post;
        post.addRoundRect(x - postW * 0.5f, y - postH, postW, postH, postW * 0.3f);
        s.canvas.fill(post, shade(s.dark, 1.2f));
        Path cap;
        cap.addEllipse({x, y - postH}, postW * 0.55f, postW * 0.2f);
        s.canvas.fill(cap, mix(s.dark, s.warm, 0.3f));
        if (!lanterns) continue;
        const float poleH = 230.0f * scale;
        Path pole;
        pole.addLine({x, y - postH}, {x, y - postH - poleH}, std::max(1.5f, 9.0f * scale));
        s.canvas.fill(pole, shade(s.dark, 0.8f));
        Path arm;
        arm.addLine({x, y - postH - poleH}, {x - 55.0f * scale, y - postH - poleH},
                    std::max(1.2f, 6.0f * scale));
        s.canvas.fill(arm, shade(s.dark, 0.8f));
        const Vec2 lamp{x - 55.0f * scale, y - postH - poleH + 75.0f * scale};
        paperLantern(s, lamp, 110.0f * scale, paper, mix(s.light, Color{1, 1, 1, 1}, 0.3f), true);
        // The streak sits almost under the pole and not under the lamp. The fixed 40 and 6 pixels
        // keep it visible for far lamps.
        reflection(s, lamp.x + 60.0f * scale, y + 6.0f, std::min(s.h, y + 500.0f * scale + 40.0f),
                   90.0f * scale + 6.0f, s.light, 0.35f);
    }
}

void boat(Scene& s, Vec2 at, float size) {
    Path hull;
    hull.moveTo({at.x - size, at.y - size * 0.18f})
        .lineTo({at.x + size * 1.1f, at.y - size * 0.25f})
        .quadTo({at.x + size * 0.8f, at.y + size * 0.1f}, {at.x + size * 0.5f, at.y + size * 0.12f})
        .lineTo({at.x - size * 0.8f, at.y + size * 0.12f})
        .close();
    s.canvas.fill(hull, shade(s.dark, 1.1f));
    Path cabin;
    // The cabin's foot reaches slightly below the sloping deck line, so no gap shows between the
    // two.
    cabin.addRect(at.x - size * 0.2f, at.y - size * 0.55f, size * 0.45f, size * 0.35f);
    s.canvas.fill(cabin, shade(s.dark, 1.2f));
}

// Positions are all drawn first and then sorted, because painting must go from far to near while
// the random draws come in no such order.
void floatingLanterns(Scene& s, float top, float bottom, int count) {
    struct Spot {
        float x, y;
    };
    std::vector<Spot> spots;
    for (int i = 0; i < count; ++i) {
        const float t = s.rng.uniform();
        // More of them far out: they drift away from the shore.
        const float y = top + (bottom - top) * t * t;
        const float spread = 0.2f + 0.8f * t;
        // The band widens from 0.24 of the picture's width at the far end to 1.2 at the near end,
        // so near lanterns may fall outside. Far ones get extra scatter to loosen the narrow
        // cluster.
        const float x = s.w * (0.5f + (s.rng.uniform() - 0.5f) * 1.2f * spread) +
                        (t < 0.3f ? s.rng.gaussian() * s.w * 0.1f : 0.0f);
        spots.push_back({x, y});
    }
    std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.y < b.y; });
    const Color paper = mix(s.light, s.warm, 0.25f);
    for (const Spot& sp : spots) {
        const float scale = (sp.y - s.horizonY) / (s.h - s.horizonY);
        const float sz = 6.0f + 90.0f * scale;
        reflection(s, sp.x, sp.y + sz * 0.2f, sp.y + sz * 1.6f + 10.0f, sz * 0.9f, paper, 0.3f);
        Path base;
        base.addRect(sp.x - sz * 0.55f, sp.y - sz * 0.1f, sz * 1.1f, sz * 0.18f);
        s.canvas.fill(base, shade(s.dark, 0.9f));
        Path body;
        body.addPolygon({{sp.x - sz * 0.45f, sp.y - sz * 0.1f},
                         {sp.x + sz * 0.45f, sp.y - sz * 0.1f},
                         {sp.x + sz * 0.38f, sp.y - sz * 0.85f},
                         {sp.x - sz * 0.38f, sp.y - sz * 0.85f}});
        s.canvas.fill(body, [&](float, float y) {
            // Brightest at the foot, fading to plain paper upward, as if lit from a flame low
            // inside.
            return mix(lighten(paper, 0.5f), paper, clamp01((sp.y - y) / sz));
        });
        Path roof;
        roof.addPolygon({{sp.x - sz * 0.5f, sp.y - sz * 0.85f},
                         {sp.x + sz * 0.5f, sp.y - sz * 0.85f},
                         {sp.x, sp.y - sz * 1.05f}});
        s.canvas.fill(roof, shade(s.dark, 1.1f));
        s.addLight({sp.x, sp.y - sz * 0.45f}, sz * 2.6f + 10.0f, paper, 0.4f);
    }
}

// Works in place: rows from waterY down are overwritten with rows read from above it. With waterY
// at least 1, no row is read after being written.
void mirrorWater(Scene& s, float waterY, float bottom, Color tint, float depth) {
    const int y0 = static_cast<int>(waterY);
    const int y1 = std::min(static_cast<int>(bottom), s.canvas.height());
    for (int y = y0; y < y1; ++y) {
        const float d = static_cast<float>(y - y0);
        for (int x = 0; x < s.canvas.width(); ++x) {
            // The sideways shift grows with depth, from a factor of 0.9 at the waterline to 3.9 at
            // 300 rows down.
            const float ripple = 3.0f *
                                 s.noise.at(static_cast<float>(x) / 160.0f, d / 9.0f + 50.0f) *
                                 (0.3f + d / 300.0f);
            const int sx = std::clamp(x + static_cast<int>(ripple), 0, s.canvas.width() - 1);
            // With waterY = 400, row 400 reads row 399 and row 500 reads row 294. Beyond the top
            // of the picture, row 0 repeats.
            const int sy =
                std::clamp(y0 - 1 - static_cast<int>(d * 1.05f), 0, s.canvas.height() - 1);
            Color c = s.canvas.at(sx, sy);
            // The ramp uses the full bottom even when the canvas ends sooner, so cropping leaves
            // the tint unchanged. A depth above 0.6 would exceed 1 without the clamp.
            c = mix(c, tint, clamp01(depth + d / (bottom - waterY) * 0.4f));
            c.a = 1.0f;
            s.canvas.put(x, y, c, 1.0f);
        }
    }
    Path line;
    line.addRect(0, waterY - 1.0f, s.w, 2.0f);
    s.canvas.fill(line, withAlpha(s.light, 0.12f));
}

}  // namespace assetgen::scenery

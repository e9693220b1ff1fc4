/*
 * Paints the land and landmark pieces of a scene: headlands, a lighthouse, trees, a tree line,
 * block walls and a gate. Each function draws straight onto the Scene's canvas, so callers decide
 * depth by call order. Larger pieces build on smaller ones: farCape() can place a lighthouse(),
 * and treeLine() can scatter pine()s over its silhouette. Shapes roughened by s.noise depend on
 * position, while those using s.rng also depend on how many numbers were drawn before them. Base
 * points mark where a piece meets the ground, and y grows downward.
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

// The outline climbs from x0 over the first 35% of its length, stays high, then drops straight at
// x1. Passing x0 greater than x1 mirrors it, with the steep end on the left. Both ends go 2 pixels
// below the horizon so that no sky shows under the land.
void farCape(Scene& s, float x0, float x1, float height, bool withLighthouse, bool lit) {
    std::vector<Vec2> pts;
    pts.push_back({x0, s.horizonY + 2.0f});
    const int n = 30;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float x = x0 + (x1 - x0) * t;
        const float rise = smoothstep(0.0f, 0.35f, t);
        pts.push_back(
            {x, s.horizonY - height * rise * (0.8f + 0.2f * s.noise.at(x / 40.0f, 1.0f))});
    }
    pts.push_back({x1, s.horizonY + 2.0f});
    Path p;
    p.addPolygon(pts);
    s.canvas.fill(p, s.distance(shade(s.dark, 1.1f), 0.55f));
    if (withLighthouse) {
        // At 55% of the way along, the tower stands past the slope, on the high part. A cape 60
        // high gets a lighthouse of 156, under the 200 limit, so it is drawn hazed and without a
        // door or windows.
        const float bx = x0 + (x1 - x0) * 0.55f;
        lighthouse(s, {bx, s.horizonY - height * 0.95f}, height * 2.6f, lit);
    }
}

// height covers the whole building: the walls end at 0.8, the lamp room at 0.93 and the cap at
// 1.0, with the knob just above. It must be positive, since the wall shading divides by it. The
// lit flag changes only the glass colour and whether a light is added.
void lighthouse(Scene& s, Vec2 base, float height, bool lit) {
    const float wb = height * 0.2f;
    const float wt = height * 0.13f;
    const float topY = base.y - height * 0.8f;
    const Color white = mix(s.light, Color{0.92f, 0.92f, 0.9f, 1}, 0.5f);
    // Below 200 the tower counts as distant and both wall colours are hazed; above 200 it gets a
    // door and windows instead. Keep this limit equal to the one guarding those details.
    const Color lit1 = s.distance(mix(white, s.skyAt(base.y), 0.25f), height < 200 ? 0.35f : 0.0f);
    const Color shadowSide = s.distance(mix(white, s.dark, 0.62f), height < 200 ? 0.35f : 0.0f);
    Path tower;
    tower.addPolygon({{base.x - wb * 0.5f, base.y},
                      {base.x + wb * 0.5f, base.y},
                      {base.x + wt * 0.5f, topY},
                      {base.x - wt * 0.5f, topY}});
    s.canvas.fill(tower, [&](float x, float y) {
        const float t = clamp01((base.y - y) / (base.y - topY));
        // half follows the taper, so u runs from 0 at the left wall to 1 at the right at any
        // height. Without it the shading would slide off the narrower top.
        const float half = (wb + (wt - wb) * t) * 0.5f;
        const float u = clamp01((x - (base.x - half)) / (2.0f * half));
        // Lit from the right by the moon or the low sun.
        Color c = mix(shadowSide, lit1, smoothstep(0.15f, 0.95f, u));
        const float stone = s.noise.fractal(x / 14.0f, y / 9.0f, 2);
        return shade(c, 1.0f + 0.05f * stone);
    });
    if (height > 200.0f) {
        // A door and two small windows up the tower.
        Path door;
        door.addRoundRect(base.x - wb * 0.09f, base.y - height * 0.085f, wb * 0.18f,
                          height * 0.085f, wb * 0.05f);
        s.canvas.fill(door, shade(s.dark, 0.7f));
        for (int i = 1; i <= 2; ++i) {
            const float wy = base.y - height * (0.25f + 0.22f * static_cast<float>(i));
            Path win;
            win.addRoundRect(base.x - wb * 0.04f, wy, wb * 0.08f, height * 0.04f, 2.0f);
            s.canvas.fill(win, shade(s.dark, 0.8f));
        }
    }
    // Gallery, lamp room and cap.
    const float galleryY = topY;
    Path gallery;
    gallery.addRect(base.x - wt * 0.8f, galleryY - height * 0.025f, wt * 1.6f, height * 0.028f);
    s.canvas.fill(gallery, shade(s.dark, 0.9f));
    Path rail;
    for (int i = 0; i <= 8; ++i) {
        const float x = base.x - wt * 0.78f + wt * 1.56f * static_cast<float>(i) / 8.0f;
        rail.addLine({x, galleryY - height * 0.025f}, {x, galleryY - height * 0.06f},
                     std::max(1.0f, height * 0.004f));
    }
    rail.addLine({base.x - wt * 0.8f, galleryY - height * 0.06f},
                 {base.x + wt * 0.8f, galleryY - height * 0.06f}, std::max(1.0f, height * 0.005f));
    s.canvas.fill(rail, shade(s.dark, 0.9f));
    const float roomW = wt * 0.85f;
    const float roomTop = galleryY - height * 0.13f;
    Path room;
    room.addRect(base.x - roomW * 0.5f, roomTop, roomW, galleryY - height * 0.025f - roomTop);
    const Color glass = lit ? lighten(s.light, 0.4f) : mix(s.dark, s.sky, 0.35f);
    s.canvas.fill(room, glass);
    Path mullions;
    for (int i = 0; i <= 3; ++i) {
        const float x = base.x - roomW * 0.5f + roomW * static_cast<float>(i) / 3.0f;
        mullions.addLine({x, roomTop}, {x, galleryY - height * 0.025f},
                         std::max(1.0f, height * 0.006f));
    }
    s.canvas.fill(mullions, shade(s.dark, 0.8f));
    Path cap;
    cap.addPolygon({{base.x - roomW * 0.62f, roomTop},
                    {base.x + roomW * 0.62f, roomTop},
                    {base.x, roomTop - height * 0.07f}});
    s.canvas.fill(cap, shade(s.dark, 0.95f));
    Path knob;
    knob.addEllipse({base.x, roomTop - height * 0.075f}, height * 0.01f, height * 0.01f);
    s.canvas.fill(knob, shade(s.dark, 0.95f));
    if (lit) s.addLight({base.x, (roomTop + galleryY) * 0.5f}, height * 0.5f, s.light, 0.75f);
}

void cape(Scene& s) {
    // A headland filling the lower left, its cliff falling into the sea on the right.
    const float topY = s.h * 0.6f;
    std::vector<Vec2> pts;
    // Points go round the outline in order: bottom left, along the top, down the cliff, then the
    // bottom right corner. Inserting one out of turn would make the polygon cross itself. The
    // outer points lie 10 pixels outside the picture so that no edge shows there.
    pts.push_back({-10.0f, s.h + 10.0f});
    pts.push_back({-10.0f, topY + s.h * 0.01f});
    const int n = 40;
    const float edgeX = s.w * 0.7f;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float x = edgeX * t;
        pts.push_back(
            {x, topY - s.h * 0.012f * std::sin(t * kPi) + 10.0f * s.noise.at(x / 70.0f, 3.0f)});
    }
    // The cliff face, broken into ledges.
    const int m = 18;
    for (int i = 1; i <= m; ++i) {
        const float t = static_cast<float>(i) / m;
        const float x = edgeX + s.w * 0.22f * t + 25.0f * s.noise.at(t * 6.0f, 9.0f);
        const float y = topY + (s.h * 0.33f) * t + 20.0f * s.noise.at(t * 9.0f, 4.0f);
        pts.push_back({x, y});
    }
    pts.push_back({s.w + 10.0f, s.h * 0.96f});
    pts.push_back({s.w + 10.0f, s.h + 10.0f});
    Path land;
    land.addPolygon(pts);
    const Color grass = mix(s.mid, s.dark, 0.4f);
    const Color rockC = mix(s.dark, s.mid, 0.35f);
    s.canvas.fill(land, [&](float x, float y) {
        const float depth = clamp01((y - topY) / (s.h * 0.4f));
        // Grass turns to rock over a band 100 pixels wide around edgeX. The 0.3 factor slants it:
        // 100 pixels further down, the change comes 30 pixels further left.
        const float cliffness = smoothstep(edgeX - 40.0f, edgeX + 60.0f, x + (y - topY) * 0.3f);
        Color c = mix(grass, rockC, cliffness);
        // Past the halfway point the noise cells stretch from 10 to 60 pixels in height, turning
        // grassy mottling into upright streaks of rock.
        const float n1 = s.noise.fractal(x / 18.0f, y / (cliffness > 0.5f ? 60.0f : 10.0f), 4);
        c = shade(c, (1.0f + 0.25f * n1) * (1.0f - 0.55f * depth));
        // Moonlight grazing the top of the headland.
        const float rim = 1.0f - smoothstep(0.0f, s.h * 0.03f, y - topY);
        return mix(c, s.light, rim * 0.12f);
    });
    // Surf breaking pale at the foot of the cliff.
    for (int i = 0; i < 5; ++i) {
        // t covers the lowest 40% of the cliff and reuses its 0.22w and 0.33h slopes, so the foam
        // follows the cliff if all are changed together. The extra 50 pixels push it out to sea.
        const float t = 0.6f + 0.4f * static_cast<float>(i) / 4.0f;
        const Vec2 at{edgeX + s.w * 0.22f * t + 50.0f + 30.0f * s.rng.uniform(),
                      topY + s.h * 0.33f * t + 12.0f};
        s.canvas.glow(at, 90.0f, 14.0f, s.light, 0.3f);
    }
    for (int i = 0; i < 5; ++i) {
        const float t = s.rng.uniform();
        rock(s, {s.w * (0.78f + 0.2f * t), s.h * (0.86f + 0.1f * s.rng.uniform())},
             60.0f + 80.0f * s.rng.uniform(), 40.0f + 60.0f * s.rng.uniform(), 0.0f);
    }
}

// size is close to the full height: the topmost blob is centred about 0.78 of it above the base
// and adds roughly 0.2 to 0.25. Seven random radii are drawn per tree, whatever its size. The
// crown is a single path, so one fill gives the overlapping blobs one continuous leaf texture.
// size must not be zero, as it divides the noise coordinates.
void tree(Scene& s, Vec2 base, float size, Color c) {
    Path trunk;
    trunk.addLine(base, {base.x, base.y - size * 0.45f}, size * 0.07f, size * 0.05f);
    s.canvas.fill(trunk, shade(c, 0.8f));
    Path crown;
    const int blobs = 7;
    for (int i = 0; i < blobs; ++i) {
        const float a = static_cast<float>(i) / blobs * 2.0f * kPi;
        const float r = size * (0.22f + 0.08f * s.rng.uniform());
        crown.addEllipse({base.x + std::cos(a) * size * 0.22f,
                          base.y - size * 0.62f + std::sin(a) * size * 0.16f},
                         r, r * 0.85f);
    }
    crown.addEllipse({base.x, base.y - size * 0.66f}, size * 0.3f, size * 0.26f);
    s.canvas.fill(crown, [&](float x, float y) {
        const float n = s.noise.fractal(x / (size * 0.08f), y / (size * 0.08f), 3);
        return shade(c, 1.0f + 0.2f * n);
    });
}

void pine(Scene& s, Vec2 base, float size, Color c) {
    // A sea pine: a leaning, crooked trunk with flat layered clumps of needles.
    const float lean = s.rng.uniform(-0.25f, 0.25f);
    std::vector<Vec2> spine;
    for (int i = 0; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8.0f;
        // The lean grows evenly with height while the sine adds the crooks. Nine points are
        // stored, and the clumps below hang from the same points, so they stay attached however
        // the trunk bends.
        spine.push_back({base.x + lean * size * t + size * 0.05f * std::sin(t * 5.0f + lean * 9.0f),
                         base.y - size * t});
    }
    Path trunk;
    for (size_t i = 1; i < spine.size(); ++i) {
        const float t = static_cast<float>(i) / 8.0f;
        trunk.addLine(spine[i - 1], spine[i], size * (0.055f - 0.03f * t),
                      size * (0.05f - 0.03f * t));
    }
    s.canvas.fill(trunk, shade(c, 0.85f));
    Path clumps;
    const int layers = 4 + s.rng.below(3);
    for (int i = 0; i < layers; ++i) {
        const float t = 0.45f + 0.55f * static_cast<float>(i) / static_cast<float>(layers);
        // With four layers t is 0.45, 0.59, 0.73 and 0.86, which picks points 3, 4, 5 and 6. The
        // minimum keeps the index within the nine points should the range of t be widened.
        const Vec2 at = spine[static_cast<size_t>(std::min(8.0f, t * 8.0f))];
        const float side = (i % 2 == 0 ? 1.0f : -1.0f) * s.rng.uniform(0.05f, 0.25f) * size;
        const float wdt = size * (0.38f - 0.2f * t) * s.rng.uniform(0.8f, 1.2f);
        clumps.addLine(at, {at.x + side, at.y + size * 0.02f}, size * 0.02f);
        for (int k = 0; k < 4; ++k) {
            // The four ellipses are spaced 0.3 of the width apart with a radius of 0.28, so they
            // merge into one flat pad. Odd ones sit slightly higher to break the line.
            clumps.addEllipse({at.x + side + (static_cast<float>(k) - 1.5f) * wdt * 0.3f,
                               at.y - size * 0.015f * static_cast<float>(k % 2)},
                              wdt * 0.28f, size * 0.045f);
        }
    }
    s.canvas.fill(clumps, [&](float x, float y) {
        const float n = s.noise.fractal(x / (size * 0.03f), y / (size * 0.02f), 2);
        return shade(c, 1.0f + 0.25f * n);
    });
}

// Fills one jagged silhouette across the full width, its crest around 0.55 of height above y and
// varied by noise. With pines set, six trees 1.3 to 2 times as tall stand out of it in the same
// colour. Without it s.rng is left untouched, so the call does not disturb later random shapes.
void treeLine(Scene& s, float y, float height, bool pines, float far) {
    const Color c = s.distance(shade(s.dark, 1.05f), far);
    std::vector<Vec2> pts;
    pts.push_back({-5.0f, y + 4.0f});
    const int n = 90;
    for (int i = 0; i <= n; ++i) {
        const float x = s.w * static_cast<float>(i) / n;
        const float bump =
            pines ? std::fabs(s.noise.at(x / 45.0f, 2.0f)) : s.noise.fractal(x / 90.0f, 5.0f, 3);
        pts.push_back({x, y - height * (0.55f + 0.45f * bump)});
    }
    pts.push_back({s.w + 5.0f, y + 4.0f});
    Path p;
    p.addPolygon(pts);
    s.canvas.fill(p, c);
    if (pines) {
        for (int i = 0; i < 6; ++i) {
            const float x = s.rng.uniform(0.0f, s.w);
            pine(s, {x, y}, height * s.rng.uniform(1.3f, 2.0f), c);
        }
    }
}

void stoneWall(Scene& s, const Path& area, float top, float bottom, float blockHeight, Color c) {
    s.canvas.fill(area, [&](float x, float y) {
        const float t = clamp01((y - top) / std::max(bottom - top, 1.0f));
        // Blocks grow down the wall from 0.7 to 1.2 times blockHeight; a value of 14 gives 9.8 at
        // the top and 16.8 at the bottom. The minimum of 1 above protects the division when top
        // and bottom coincide.
        const float bh = blockHeight * (0.5f + 0.5f * t + 0.2f);
        const float row = std::floor(y / bh);
        const float offset = std::fmod(row * 37.0f, 80.0f);
        const float bw = bh * 1.8f;
        // Adding a thousand whole block widths leaves the position within the block unchanged but
        // keeps fmod from returning a negative for x left of the picture. The offset shifts the
        // upright joints from course to course.
        const float fxIn = std::fmod(x + offset + 1000.0f * bw, bw) / bw;
        const float fyIn = (y - row * bh) / bh;
        // Blocks are 1.8 times as wide as high, so 0.06 of the width and 0.1 of the height give
        // joints of nearly equal thickness.
        const float mortar = (fxIn < 0.06f || fyIn < 0.1f) ? 0.55f : 1.0f;
        const float n = s.noise.fractal(x / 20.0f, y / 20.0f, 3);
        // One sample per block, taken from its column and row, gives each stone its own tone,
        // while n varies within it.
        const float v = s.noise.at(std::floor((x + offset) / bw) * 3.1f, row * 1.7f);
        return shade(c, mortar * (1.0f + 0.12f * n + 0.12f * v) * (1.0f - 0.2f * fyIn));
    });
}

// base is the midpoint between the two feet. The legs lean in from 0.38 to 0.34 of the span, and
// the top beam is curved: its upper edge is at 1.02 of height at the ends and 0.97 in the middle.
// All parts share one path and so one flat colour.
void torii(Scene& s, Vec2 base, float height) {
    const Color red = mix(s.warm, s.dark, 0.3f);
    const float span = height * 0.9f;
    Path gate;
    gate.addLine({base.x - span * 0.38f, base.y}, {base.x - span * 0.34f, base.y - height},
                 height * 0.06f);
    gate.addLine({base.x + span * 0.38f, base.y}, {base.x + span * 0.34f, base.y - height},
                 height * 0.06f);
    gate.addRect(base.x - span * 0.5f, base.y - height * 0.82f, span, height * 0.05f);
    gate.moveTo({base.x - span * 0.62f, base.y - height * 1.02f})
        .quadTo({base.x, base.y - height * 0.92f}, {base.x + span * 0.62f, base.y - height * 1.02f})
        .lineTo({base.x + span * 0.56f, base.y - height * 0.94f})
        .quadTo({base.x, base.y - height * 0.86f}, {base.x - span * 0.56f, base.y - height * 0.94f})
        .close();
    s.canvas.fill(gate, red);
}

}  // namespace assetgen::scenery

/*
 * Paints three outdoor scenes onto the scene's canvas: a stepped lane climbing between houses, a
 * road running to a vanishing point, and a hillside of gravestones. Depth comes from power curves
 * or division by distance, which crowd far things together and shrink them. Repeated things are
 * painted from far to near, so that nearer ones cover them. The lane calls the shared house
 * routine, while the road builds simpler facades of its own. Lanterns appear when the scene
 * carries their tag, and random draws vary the windows, pines and stones.
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

// The two x values may come in either order, which lane() relies on: on its left side the inner
// edge is the larger one. Heights must satisfy roofTop < wallTop < ground, as y grows downward.
// far is the haze amount passed to s.distance().
void house(Scene& s, float x0, float x1, float ground, float wallTop, float roofTop, bool lit,
           float far) {
    const float left = std::min(x0, x1);
    const float right = std::max(x0, x1);
    const float wdt = right - left;
    const Color wood = s.distance(mix(s.mid, s.dark, 0.55f), far);
    const Color tile = s.distance(mix(s.dark, s.sky, 0.18f), far);
    Path wall;
    wall.addRect(left, wallTop, wdt, ground - wallTop);
    s.canvas.fill(wall, [&](float x, float y) {
        // Vertical boards of charred cedar.
        const float board = std::fabs(std::sin(x / std::max(4.0f, wdt * 0.03f)));
        const float n = s.noise.fractal(x / 30.0f, y / 80.0f, 2);
        return shade(wood, (0.85f + 0.15f * board) * (1.0f + 0.1f * n));
    });
    if (wdt > 30.0f) {
        // A wall up to 340 wide gets one window and a 510 wide wall gets three. The maximum width
        // of 120 set below leaves wall between windows when there are several.
        const int windows = std::max(1, static_cast<int>(wdt / 170.0f));
        for (int i = 0; i < windows; ++i) {
            const float cx =
                left + wdt * (static_cast<float>(i) + 0.5f) / static_cast<float>(windows);
            const float ww = std::min(wdt * 0.32f, 120.0f);
            const float wh = (ground - wallTop) * 0.42f;
            const float wy = wallTop + (ground - wallTop) * 0.22f;
            // With lit false the random draw is skipped, so changing lit, or the number of
            // windows, shifts the random values that later code receives.
            const bool on = lit && s.rng.chance(0.5f);
            const Color glass = on ? mix(s.light, s.warm, 0.3f) : shade(s.dark, 0.75f);
            Path win;
            win.addRect(cx - ww * 0.5f, wy, ww, wh);
            // Half the haze of the walls, so windows stay readable in far houses.
            s.canvas.fill(win, s.distance(glass, far * 0.5f));
            Path lattice;
            for (int k = 1; k < 4; ++k)
                lattice.addLine({cx - ww * 0.5f + ww * static_cast<float>(k) / 4.0f, wy},
                                {cx - ww * 0.5f + ww * static_cast<float>(k) / 4.0f, wy + wh},
                                std::max(1.0f, ww * 0.025f));
            lattice.addLine({cx - ww * 0.5f, wy + wh * 0.5f}, {cx + ww * 0.5f, wy + wh * 0.5f},
                            std::max(1.0f, ww * 0.025f));
            s.canvas.fill(lattice, shade(wood, 0.7f));
            if (on) s.addLight({cx, wy + wh * 0.5f}, ww * 1.6f, s.light, 0.25f);
        }
    }
    // A tiled hip roof with a deep eave.
    const float eave = wdt * 0.08f + 6.0f;
    const float ridgeIn = wdt * 0.22f;
    Path roof;
    // The outline runs from the left eave over the ridge to the right eave, curving inward on both
    // slopes. With wdt 200, wallTop 300 and roofTop 250, it starts 22 left of the wall at y = 306,
    // bends toward a point 20 inside at y = 295, and meets the ridge 44 inside at y = 250. The
    // eaves hang below wallTop, so the roof must be filled after the wall to cover its top.
    roof.moveTo({left - eave, wallTop + (wallTop - roofTop) * 0.12f})
        .quadTo({left + wdt * 0.1f, wallTop - (wallTop - roofTop) * 0.1f},
                {left + ridgeIn, roofTop})
        .lineTo({right - ridgeIn, roofTop})
        .quadTo({right - wdt * 0.1f, wallTop - (wallTop - roofTop) * 0.1f},
                {right + eave, wallTop + (wallTop - roofTop) * 0.12f})
        .close();
    s.canvas.fill(roof, [&](float x, float y) {
        const float rows = std::fabs(std::sin(x / std::max(3.0f, wdt * 0.018f)));
        // The minimum of 1 avoids dividing by zero when the roof has no height.
        const float t = clamp01((y - roofTop) / std::max(1.0f, wallTop - roofTop));
        Color c = mix(mix(tile, s.skyAt(roofTop), 0.25f), tile, t);
        return shade(c, 0.88f + 0.12f * rows);
    });
    Path ridge;
    ridge.addLine({left + ridgeIn, roofTop}, {right - ridgeIn, roofTop},
                  std::max(2.0f, (wallTop - roofTop) * 0.12f));
    s.canvas.fill(ridge, shade(tile, 0.7f));
}

void lane(Scene& s) {
    // The viewer stands at the foot of the steps; the lane climbs to a crest in the sky.
    const float crestY = s.horizonY + s.h * 0.03f;
    const float cx = s.w * 0.5f;
    const float nearHalf = s.w * 0.25f;
    const float farHalf = s.w * 0.07f;
    // Stone retaining walls below the houses.
    for (int side = -1; side <= 1; side += 2) {
        const float sd = static_cast<float>(side);
        Path wall;
        wall.addPolygon({{cx + sd * nearHalf, s.h},
                         {cx + sd * farHalf, crestY},
                         {cx + sd * (farHalf + s.w * 0.06f), crestY - s.h * 0.01f},
                         {cx + sd * (s.w * 0.75f), s.h * 0.74f},
                         {cx + sd * (s.w * 0.75f), s.h}});
        stoneWall(s, wall, crestY, s.h, 26.0f, mix(s.mid, s.dark, 0.25f));
    }
    // Houses up both sides, far ones first.
    const int perSide = 6;
    for (int side = -1; side <= 1; side += 2) {
        for (int i = perSide - 1; i >= 0; --i) {
            const float t = static_cast<float>(i) / static_cast<float>(perSide - 1);
            const float ground = s.h * 0.745f + (crestY - s.h * 0.745f) * std::pow(t, 0.75f);
            // Scale falls from 1 for the nearest house to 0.2 at the crest, and wall height, roof
            // height and width all follow it.
            const float scale = 1.0f - 0.8f * std::pow(t, 0.7f);
            const float inner =
                cx + static_cast<float>(side) *
                         (nearHalf + (farHalf - nearHalf) * t + s.w * 0.06f * scale);
            // The nearest house runs from 0.31w to 0.81w away from the centre, well past the
            // canvas edge at 0.5w, so no sky shows beside it.
            const float outer = inner + static_cast<float>(side) * s.w * (0.45f * scale + 0.05f);
            const float wallH = s.h * 0.16f * scale;
            const float roofH = s.h * 0.07f * scale;
            house(s, inner, outer, ground, ground - wallH, ground - wallH - roofH, true, t * 0.7f);
        }
    }
    // The steps: treads catch the last of the sky, risers stay dark.
    const int steps = 26;
    const Color stone = mix(s.mid, s.sky, 0.3f);
    for (int i = steps - 1; i >= 0; --i) {
        const float t0 = static_cast<float>(i) / steps;
        const float t1 = static_cast<float>(i + 1) / steps;
        // The climb follows 1 - (1 - t)^1.8, which makes the steps shrink with distance: the first
        // takes about 6.8 percent of the height and the last about 0.3 percent. halfAt uses the
        // same curve, so the sides of the stairway form a straight line that meets the inner edge
        // of the retaining walls. The lantern loop below repeats the curve and must change with
        // it.
        auto yAt = [&](float t) {
            return s.h - (s.h - crestY) * (1.0f - std::pow(1.0f - t, 1.8f));
        };
        auto halfAt = [&](float t) {
            return nearHalf + (farHalf - nearHalf) * (1.0f - std::pow(1.0f - t, 1.8f));
        };
        const float yb = yAt(t0);
        const float yt = yAt(t1);
        const float hb = halfAt(t0);
        const float ht = halfAt(t1);
        // The lower half of each step is riser and the upper half tread, sharing this edge so that
        // no gap opens.
        const float split = yb + (yt - yb) * 0.5f;
        const float hs = (hb + ht) * 0.5f;
        Path riser;
        riser.addPolygon({{cx - hb, yb}, {cx + hb, yb}, {cx + hs, split}, {cx - hs, split}});
        s.canvas.fill(riser, shade(stone, 0.45f));
        Path tread;
        tread.addPolygon({{cx - hs, split}, {cx + hs, split}, {cx + ht, yt}, {cx - ht, yt}});
        s.canvas.fill(tread, [&](float x, float y) {
            const float n = s.noise.fractal(x / 40.0f, y / 6.0f, 3);
            return shade(mix(stone, s.skyAt(0), 0.1f * t0), 0.9f + 0.15f * n);
        });
    }
    // Lanterns on posts up both sides, every few steps.
    if (s.has("lanterns")) {
        const Color paper = mix(s.light, s.warm, 0.2f);
        for (int i = 7; i >= 0; --i) {
            // Dividing by 8 while i stops at 7 keeps lanterns off the crest itself. The added 0.05
            // in scale stops the far ones from vanishing: it runs from 1.05 at the front to about
            // 0.07 at i = 7, where the lantern size is still about 13.6.
            const float t = static_cast<float>(i) / 8.0f;
            const float u = 1.0f - std::pow(1.0f - t, 1.8f);
            const float y = s.h - (s.h - crestY) * u;
            const float half = nearHalf + (farHalf - nearHalf) * u;
            const float scale = (y - crestY) / (s.h - crestY) + 0.05f;
            for (int side = -1; side <= 1; side += 2) {
                const float x = cx + static_cast<float>(side) * (half + 30.0f * scale);
                const float poleH = 330.0f * scale;
                Path pole;
                pole.addLine({x, y}, {x, y - poleH}, std::max(1.2f, 10.0f * scale));
                s.canvas.fill(pole, shade(s.dark, 0.9f));
                // The lantern is centred a little above the pole top and reaches down past it, so
                // painting it after the pole hides the tip.
                paperLantern(s, {x, y - poleH - 40.0f * scale}, 130.0f * scale + 4.0f, paper,
                             s.light, false);
            }
        }
    }
}

void road(Scene& s) {
    const Vec2 vp{s.w * 0.5f, s.horizonY};
    // Houses black against the sky along both sides.
    for (int side = -1; side <= 1; side += 2) {
        const float sd = static_cast<float>(side);
        for (int i = 7; i >= 0; --i) {
            const float t0 = static_cast<float>(i) / 8.0f;
            const float t1 = static_cast<float>(i + 1) / 8.0f;
            // k is 1 at the front and 0 at the vanishing end. There the facades close to 0.08w on
            // either side of the centre, the same half width the ground has at the horizon.
            auto at = [&](float t, float lift) {
                const float k = std::pow(1.0f - t, 2.2f);
                return Vec2{vp.x + sd * (s.w * 0.08f + s.w * 0.55f * k),
                            vp.y + (s.h * 0.1f - lift) * k * 3.0f};
            };
            const Vec2 g0 = at(t0, 0.0f);
            const Vec2 g1 = at(t1, 0.0f);
            const float h0 = s.h * 0.34f * std::pow(1.0f - t0, 2.2f) + 8.0f;
            const float h1 = s.h * 0.34f * std::pow(1.0f - t1, 2.2f) + 8.0f;
            const float far = t0;
            Path facade;
            facade.addPolygon({{g0.x, g0.y}, {g1.x, g1.y}, {g1.x, g1.y - h1}, {g0.x, g0.y - h0}});
            // Alternating between 0.9 and 1.1 keeps neighbouring facades apart, as they share an
            // edge.
            s.canvas.fill(facade, s.distance(shade(mix(s.mid, s.dark, 0.5f),
                                                   0.9f + 0.2f * static_cast<float>(i % 2)),
                                             far * 0.3f));
            Path roof;
            const float over = 0.25f;
            // The roof's lower edge sits at 0.95 of the facade height, overlapping its top, and
            // the upper edge rises to 1.25 while leaning away from the road.
            roof.addPolygon({{g0.x + sd * 20.0f * (1.0f - t0), g0.y - h0 * (1.0f - over * 0.2f)},
                             {g1.x + sd * 20.0f * (1.0f - t1), g1.y - h1 * (1.0f - over * 0.2f)},
                             {g1.x + sd * s.w * 0.2f * (1.0f - t1), g1.y - h1 * (1.0f + over)},
                             {g0.x + sd * s.w * 0.2f * (1.0f - t0), g0.y - h0 * (1.0f + over)}});
            s.canvas.fill(roof, s.distance(mix(s.dark, s.sky, 0.15f), far * 0.3f));
        }
    }
    // The road itself, earth and worn stone, rising into the dark.
    Path ground;
    ground.addPolygon({{-s.w * 0.3f, s.h},
                       {s.w * 1.3f, s.h},
                       {vp.x + s.w * 0.08f, vp.y},
                       {vp.x - s.w * 0.08f, vp.y}});
    const Color earth = mix(s.mid, s.dark, 0.3f);
    s.canvas.fill(ground, [&](float x, float y) {
        const float p = clamp01((y - vp.y) / (s.h - vp.y));
        // Undoes the perspective, so the texture widens toward the viewer. p is 0 at the horizon,
        // where the added 0.02 prevents a division by zero and limits the factor to 50.
        const float wx = (x - vp.x) / (p + 0.02f);
        const float n = s.noise.fractal(wx / 300.0f, 1.0f / (p + 0.02f) * 0.6f, 3);
        return shade(earth, (0.55f + 0.5f * p) * (1.0f + 0.18f * n));
    });
    Path road;
    road.addPolygon(
        {{s.w * 0.1f, s.h}, {s.w * 0.9f, s.h}, {vp.x + 6.0f, vp.y}, {vp.x - 6.0f, vp.y}});
    const Color paving = mix(s.mid, s.sky, 0.2f);
    s.canvas.fill(road, [&](float x, float y) {
        const float p = clamp01((y - vp.y) / (s.h - vp.y));
        const float wx = (x - vp.x) / (p + 0.02f);
        const float z = 1.0f / (p + 0.02f);
        // Joints are dark where either sine is near zero. They are spaced evenly in z and wx,
        // about 1.43 and 377 apart, so on screen the cross joints crowd toward the horizon and the
        // long ones converge on the vanishing point.
        const float joint =
            std::fabs(std::sin(z * 2.2f)) < 0.06f || std::fabs(std::sin(wx / 120.0f)) < 0.05f
                ? 0.7f
                : 1.0f;
        const float n = s.noise.fractal(wx / 200.0f, z, 3);
        return shade(paving, (0.45f + 0.55f * p) * joint * (1.0f + 0.12f * n));
    });
    // Lantern poles in pairs, receding; strings of small lanterns across between them.
    const float zs[] = {1.1f, 1.5f, 2.1f, 3.0f, 4.3f, 6.2f, 9.0f, 13.0f, 19.0f};
    const Color paper = mix(s.light, s.warm, 0.15f);
    std::vector<std::pair<Vec2, Vec2>> tops;
    for (int i = 8; i >= 0; --i) {
        const float p = 1.0f / zs[i];
        const float y = vp.y + (s.h - vp.y) * p;
        const float half = s.w * 0.43f * p + 8.0f;
        const float poleH = s.h * 0.42f * p;
        Vec2 top[2];
        for (int side = 0; side < 2; ++side) {
            const float x = vp.x + (side == 0 ? -half : half);
            Path pole;
            pole.addLine({x, y}, {x, y - poleH}, std::max(1.0f, 14.0f * p));
            s.canvas.fill(pole, shade(s.dark, 0.75f));
            top[side] = {x, y - poleH};
            if (s.has("lanterns"))
                paperLantern(s, {x + (side == 0 ? 1.0f : -1.0f) * 30.0f * p, y - poleH + 90.0f * p},
                             170.0f * p, paper, s.light, true);
        }
        tops.push_back({top[0], top[1]});
    }
    if (s.has("lantern_string")) {
        for (size_t i = 0; i < tops.size(); ++i) {
            // tops was filled from the farthest pair inward, so the odd entries are the pairs at
            // depths 13, 6.2, 3.0 and 1.5. Those four carry a string.
            if (i % 2 == 0) continue;
            const float span = tops[i].second.x - tops[i].first.x;
            lanternString(s, tops[i].first, tops[i].second, span * 0.12f, 5, span * 0.06f,
                          mix(s.warm, s.light, 0.4f));
        }
    }
    // Far up the road the light gives out.
    s.canvas.glow({vp.x, vp.y + 10.0f}, s.w * 0.28f, s.h * 0.09f, shade(s.dark, 0.4f), 0.9f,
                  Canvas::Blend::Over);
}

void graveyard(Scene& s) {
    // The hill climbs to the right; the sea lies below and behind on the left.
    std::vector<Vec2> hill;
    hill.push_back({-10.0f, s.h + 10.0f});
    hill.push_back({-10.0f, s.h * 0.5f});
    for (int i = 0; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 40.0f;
        const float x = s.w * t;
        // The pines below repeat this slope without the noise, so the two formulas must agree.
        hill.push_back({x, s.h * (0.5f - 0.1f * smoothstep(0.0f, 1.0f, t)) +
                               12.0f * s.noise.at(x / 90.0f, 3.0f)});
    }
    hill.push_back({s.w + 10.0f, s.h + 10.0f});
    // Pines along the ridge, against the sky.
    for (int i = 0; i < 5; ++i) {
        // The pines start about a third of the way across, leaving the left open for the sea.
        // Their feet are set 10 below the slope and painted before the ground, which then covers
        // them.
        const float t = 0.35f + 0.65f * static_cast<float>(i) / 4.0f + s.rng.uniform(-0.04f, 0.04f);
        const float y = s.h * (0.5f - 0.1f * smoothstep(0.0f, 1.0f, t)) + 10.0f;
        pine(s, {s.w * t, y}, s.h * s.rng.uniform(0.16f, 0.26f),
             s.distance(shade(s.dark, 1.1f), 0.15f));
    }
    Path ground;
    ground.addPolygon(hill);
    const Color moss = mix(s.mid, s.dark, 0.3f);
    s.canvas.fill(ground, [&](float x, float y) {
        const float n = s.noise.fractal(x / 40.0f, y / 25.0f, 4);
        const float t = clamp01((y - s.h * 0.4f) / (s.h * 0.6f));
        return shade(moss, (1.0f + 0.22f * n) * (1.0f - 0.35f * t));
    });
    // Terraced rows of stones, far to near, each with a small lantern at its foot.
    const Color stoneC = s.entry.palette.size() > 1 ? s.entry.palette[1] : s.mid;
    const Color paper = mix(s.light, s.warm, 0.1f);
    const int rows = 5;
    for (int r = 0; r < rows; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rows - 1);  // 0 far
        const float baseY = s.h * (0.52f + 0.36f * std::pow(t, 1.3f));
        const float scale = 0.25f + 0.85f * std::pow(t, 1.4f);
        // Truncation gives 11, 9, 8, 6 and 5 stones from far to near, while scale grows from 0.25
        // to 1.1.
        const int count = static_cast<int>(11.0f - 6.0f * t);
        const float far = 1.0f - t;
        // The terrace step.
        Path step;
        step.addRect(-10.0f, baseY - 4.0f * scale, s.w + 20.0f, 18.0f * scale);
        s.canvas.fill(step, s.distance(shade(stoneC, 0.45f), far * 0.5f));
        for (int i = 0; i < count; ++i) {
            // The shift is at most 0.2 of a slot either way, so neighbouring stones stay at least
            // 0.6 of a slot apart.
            const float x = s.w * (static_cast<float>(i) + 0.5f + s.rng.uniform(-0.2f, 0.2f)) /
                            static_cast<float>(count);
            // Far rows rise toward the right with the hill, by up to 0.03h. The nearest row is
            // level.
            const float y = baseY - s.h * 0.03f * (x / s.w) * (1.0f - t);
            const float gw = 70.0f * scale * s.rng.uniform(0.85f, 1.15f);
            const float gh = 190.0f * scale * s.rng.uniform(0.85f, 1.2f);
            const Color c = s.distance(shade(stoneC, s.rng.uniform(0.55f, 0.85f)), far * 0.55f);
            // The draws for position, size, shade and boards are made for every stone, whatever
            // the tags. The lantern block below draws none itself, so switching lanterns on does
            // not move the stones through its own code.
            if (s.rng.chance(0.35f)) {
                // Wooden memorial boards behind the stone.
                Path boards;
                // The boards reach 1.42 of the stone's height against the pillar's 1.03, so their
                // tips show above it although they are painted first.
                for (int k = 0; k < 3; ++k) {
                    const float bx = x + gw * (0.2f + 0.22f * static_cast<float>(k));
                    boards.addPolygon({{bx, y - gh * 0.3f},
                                       {bx + gw * 0.12f, y - gh * 0.3f},
                                       {bx + gw * 0.12f, y - gh * 1.35f},
                                       {bx + gw * 0.06f, y - gh * 1.42f},
                                       {bx, y - gh * 1.35f}});
                }
                s.canvas.fill(boards, s.distance(mix(s.mid, s.dark, 0.3f), far * 0.5f));
            }
            Path base;
            base.addRect(x - gw * 0.75f, y - gh * 0.16f, gw * 1.5f, gh * 0.16f);
            // The upper slab reaches from 0.15 to 0.28 of the height and overlaps the lower one
            // slightly, which avoids a seam. The pillar starts at 0.28.
            base.addRect(x - gw * 0.62f, y - gh * 0.28f, gw * 1.24f, gh * 0.13f);
            s.canvas.fill(base, shade(c, 0.8f));
            Path pillar;
            pillar.addPolygon({{x - gw * 0.42f, y - gh * 0.28f},
                               {x + gw * 0.42f, y - gh * 0.28f},
                               {x + gw * 0.4f, y - gh * 0.95f},
                               {x, y - gh * 1.03f},
                               {x - gw * 0.4f, y - gh * 0.95f}});
            s.canvas.fill(pillar, [&](float px, float py) {
                // u runs from 0 at the pillar's left foot to 1 at the right, so the shade falls
                // from 1.1 to 0.75, as if lit from the left.
                const float u = clamp01((px - (x - gw * 0.42f)) / (gw * 0.84f));
                const float n = s.noise.fractal(px / 9.0f, py / 9.0f, 2);
                return shade(c, (0.75f + 0.35f * (1.0f - u)) * (1.0f + 0.1f * n));
            });
            if (s.has("lanterns")) {
                // The added 3 keeps the far lanterns from getting too small: sizes run from 14.5
                // in the back row to 53.6 in front.
                const float lsz = 46.0f * scale + 3.0f;
                const Vec2 lc{x + gw * 0.95f, y - lsz * 0.55f};
                Path stand;
                stand.addRect(lc.x - lsz * 0.35f, lc.y - lsz * 0.5f, lsz * 0.7f, lsz);
                s.canvas.fill(stand, shade(s.dark, 0.7f));
                Path paperBox;
                paperBox.addRect(lc.x - lsz * 0.27f, lc.y - lsz * 0.38f, lsz * 0.54f, lsz * 0.7f);
                s.canvas.fill(paperBox, lighten(paper, 0.3f));
                s.addLight(lc, lsz * 4.5f + 10.0f, paper, 0.42f);
            }
        }
    }
}

}  // namespace assetgen::scenery

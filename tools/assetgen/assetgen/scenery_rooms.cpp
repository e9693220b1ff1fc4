/*
 * Paints three interiors onto the scene's canvas: a box room in perspective, a rock cave and a
 * lamp room with a great lens. They work as layered painting, so the order of the fills decides
 * what hides what, and moving a block changes the picture. Tags read with s.has() switch optional
 * parts on, and colours are mixed from the scene's own, with a fallback where a palette entry may
 * be absent. The room sends its geometry through one projection struct, while the other two place
 * shapes directly as fractions of the canvas width and height.
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

namespace {

// One-point perspective of a box room: X runs -1..1 wall to wall, Z is depth, and the
// back wall stands at Z = zBack.
struct RoomView {
    // The three k factors are screen distances at the back wall multiplied by zBack, so dividing
    // by z gives back exactly the back wall's edges at z = zBack and grows them as z shrinks. For
    // example, floor(1, zBack).x is cx + kx / zBack, which is bx1 in room(). A depth of 0 would
    // divide by zero and a negative one would flip the picture, so callers must keep z above 0.
    float cx, eye, zBack, kx, kFloor, kCeil;

    Vec2 floor(float x, float z) const { return {cx + x * kx / z, eye + kFloor / z}; }
    Vec2 ceiling(float x, float z) const { return {cx + x * kx / z, eye - kCeil / z}; }
    Vec2 wall(float x, float z, float up) const {  // up: 0 floor .. 1 ceiling
        const Vec2 f = floor(x, z);
        const Vec2 c = ceiling(x, z);
        return lerp(f, c, up);
    }
};

// The corners may form any skewed quad, because the bars are interpolated between opposite edges.
// That lets the same code draw the flat panels of the back wall and the receding ones on the side
// wall.
void shojiPanel(Scene& s, Vec2 tl, Vec2 tr, Vec2 br, Vec2 bl, Color paper, Color frame) {
    Path whole;
    whole.addPolygon({tl, tr, br, bl});
    s.canvas.fill(whole, paper);
    Path lattice;
    // On the right-hand wall the near edge is passed as tl, so tr.x - tl.x is negative there and
    // the 1.5 minimum sets the bar width.
    const float wdt = std::max(1.5f, (tr.x - tl.x) * 0.02f);
    for (int i = 0; i <= 4; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        lattice.addLine(lerp(tl, tr, t), lerp(bl, br, t), wdt * (i == 0 || i == 4 ? 3.0f : 1.0f));
    }
    for (int i = 0; i <= 7; ++i) {
        // The cross bars stop at 0.78 of the height, where the kick-board begins. The board is
        // filled last and covers the lower ends of the upright bars.
        const float t = static_cast<float>(i) / 7.0f * 0.78f;
        lattice.addLine(lerp(tl, bl, t), lerp(tr, br, t), wdt * (i == 0 ? 3.0f : 1.0f));
    }
    s.canvas.fill(lattice, frame);
    // The wooden kick-board at the foot of the panel.
    Path board;
    board.addPolygon({lerp(tl, bl, 0.78f), lerp(tr, br, 0.78f), br, bl});
    s.canvas.fill(board, frame);
}

void andon(Scene& s, const RoomView& v, float x, float z, Color paper) {
    const Vec2 base = v.floor(x, z);
    // kx / z is half the room's width on screen at this depth, so the lamp shrinks with distance
    // just as the walls do.
    const float size = v.kx / z * 0.22f;
    const float hgt = size * 2.3f;
    s.canvas.glow({base.x, base.y}, size * 5.0f, size * 1.4f, paper, 0.35f);
    Path legs;
    legs.addRect(base.x - size * 0.5f, base.y - hgt, size * 0.07f, hgt);
    legs.addRect(base.x + size * 0.43f, base.y - hgt, size * 0.07f, hgt);
    Path box;
    box.addRect(base.x - size * 0.45f, base.y - hgt * 0.95f, size * 0.9f, hgt * 0.7f);
    s.canvas.fill(box, [&](float, float y) {
        return mix(lighten(paper, 0.5f), paper, clamp01((y - (base.y - hgt)) / hgt));
    });
    Path frame;
    frame.addRect(base.x - size * 0.5f, base.y - hgt, size, size * 0.06f);
    frame.addRect(base.x - size * 0.5f, base.y - hgt * 0.25f, size, size * 0.06f);
    frame.addRect(base.x - size * 0.04f, base.y - hgt * 0.95f, size * 0.04f, hgt * 0.7f);
    s.canvas.fill(legs, shade(s.dark, 0.8f));
    s.canvas.fill(frame, shade(s.dark, 0.8f));
    s.addLight({base.x, base.y - hgt * 0.6f}, size * 9.0f, paper, 0.55f);
}

}  // namespace

void room(Scene& s) {
    // Without the windows tag the room becomes a deeper hall: zBack is 7 instead of 4, with 5 bays
    // a side instead of 3 and a smaller back wall.
    const bool hall = !s.has("windows");
    const float bx0 = s.w * (hall ? 0.16f : 0.2f);
    const float bx1 = s.w - bx0;
    const float by0 = s.h * (hall ? 0.24f : 0.26f);
    const float by1 = s.h * (hall ? 0.58f : 0.6f);
    const float eye = s.h * 0.44f;
    const float zBack = hall ? 7.0f : 4.0f;
    const RoomView v{
        s.w * 0.5f,         eye, zBack, (bx1 - s.w * 0.5f) * zBack, (by1 - eye) * zBack,
        (eye - by0) * zBack};
    // kFloor / (s.h - eye) is the depth at which the floor meets the bottom of the canvas. Taking
    // 0.9 of it starts the room slightly nearer, so no gap shows. In the windowed room kFloor is
    // 0.64h, which gives 0.64 / 0.56 * 0.9 = 1.03, and the floor there projects to about 1.06h,
    // just below the canvas.
    const float zNear = v.kFloor / (s.h - eye) * 0.9f;
    const Color wood = mix(s.dark, s.mid, 0.6f);
    const Color darkWood = shade(s.dark, 1.1f);
    const Color paperLit = mix(s.light, s.mid, hall ? 0.45f : 0.25f);

    // Ceiling boards.
    Path ceiling;
    ceiling.addPolygon(
        {v.ceiling(-1, zNear), v.ceiling(1, zNear), v.ceiling(1, zBack), v.ceiling(-1, zBack)});
    s.canvas.fill(ceiling, [&](float x, float) {
        const float board = std::fabs(std::sin((x - v.cx) / 14.0f));
        return shade(darkWood, 0.9f + 0.1f * board);
    });
    // Side walls: sliding doors on the left, shoji on the right, pillars between.
    const int bays = hall ? 5 : 3;
    for (int side = -1; side <= 1; side += 2) {
        const float sx = static_cast<float>(side);
        // Bays run from near to far because the pillar at z0 straddles two of them. The nearer bay
        // is already painted when the pillar goes on; in the other order its door would cover half
        // the pillar.
        for (int i = 0; i < bays; ++i) {
            const float z0 =
                zNear + (zBack - zNear) * static_cast<float>(i) / static_cast<float>(bays);
            const float z1 =
                zNear + (zBack - zNear) * static_cast<float>(i + 1) / static_cast<float>(bays);
            const Vec2 tl = v.wall(sx, z0, 0.82f);
            const Vec2 tr = v.wall(sx, z1, 0.82f);
            const Vec2 bl = v.floor(sx, z0);
            const Vec2 br = v.floor(sx, z1);
            if (side < 0) {
                Path door;
                door.addPolygon({tl, tr, br, bl});
                const Color fusuma = mix(s.mid, s.light, 0.15f);
                s.canvas.fill(door, [&](float x, float y) {
                    const float n = s.noise.fractal(x / 80.0f, y / 80.0f, 3);
                    return shade(fusuma, 0.75f + 0.1f * n);
                });
            } else {
                shojiPanel(s, tl, tr, br, bl, mix(paperLit, s.dark, 0.35f), wood);
            }
            // The transom band above the doors.
            Path transom;
            transom.addPolygon({v.wall(sx, z0, 1.0f), v.wall(sx, z1, 1.0f), tr, tl});
            s.canvas.fill(transom, shade(mix(s.mid, s.dark, 0.5f), 0.8f));
            Path pillar;
            const Vec2 pt = v.ceiling(sx, z0);
            const Vec2 pb = v.floor(sx, z0);
            const float pw = v.kx / z0 * 0.05f;
            pillar.addRect(pb.x - pw * 0.5f, pt.y, pw, pb.y - pt.y);
            s.canvas.fill(pillar, darkWood);
        }
        // The head rail that runs along the wall above the doors.
        Path rail;
        rail.addPolygon({v.wall(sx, zNear, 0.86f), v.wall(sx, zBack, 0.86f),
                         v.wall(sx, zBack, 0.82f), v.wall(sx, zNear, 0.82f)});
        s.canvas.fill(rail, darkWood);
    }
    // The back wall.
    Path back;
    // The side walls end at bx0 and bx1 when z = zBack, so this rectangle closes the room without
    // a gap.
    back.addRect(bx0, by0, bx1 - bx0, by1 - by0);
    s.canvas.fill(back, mix(s.mid, s.dark, 0.3f));
    if (s.has("windows")) {
        // An opened window onto the sea at dusk.
        const float wx0 = s.w * 0.32f;
        const float wx1 = s.w * 0.68f;
        const float wy0 = by0 + (by1 - by0) * 0.14f;
        const float wy1 = by0 + (by1 - by0) * 0.62f;
        const float wHorizon = wy0 + (wy1 - wy0) * 0.62f;
        Path win;
        win.addRect(wx0, wy0, wx1 - wx0, wy1 - wy0);
        s.canvas.fill(win, [&](float x, float y) {
            // The whole sky range, 0 to s.horizonY, is squeezed into the part of the window above
            // its own horizon. Below it the sea takes sky colours in reverse, from s.horizonY back
            // up to 0.4 of it, and darkens toward the sill.
            if (y < wHorizon) return s.skyAt((y - wy0) / (wHorizon - wy0) * s.horizonY);
            const float d = (y - wHorizon) / (wy1 - wHorizon);
            Color c = mix(s.skyAt(s.horizonY * (1.0f - d * 0.6f)), s.dark, 0.3f + 0.4f * d);
            // Noise that varies slowly in x and quickly in y makes wide, thin streaks, like light
            // on flat water.
            const float glint = s.noise.fractal(x / 30.0f, y / 2.0f, 2);
            return glint > 0.35f ? mix(c, s.light, 0.25f) : c;
        });
        Path sill;
        sill.addRect(wx0 - 10.0f, wy1, wx1 - wx0 + 20.0f, 14.0f);
        sill.addRect(wx0 - 10.0f, wy0 - 14.0f, wx1 - wx0 + 20.0f, 14.0f);
        sill.addRect(wx0 - 10.0f, wy0, 12.0f, wy1 - wy0);
        sill.addRect(wx1 - 2.0f, wy0, 12.0f, wy1 - wy0);
        s.canvas.fill(sill, darkWood);
        // Shoji slid open to both sides of the window.
        shojiPanel(s, {bx0, wy0 - 14.0f}, {wx0 - 10.0f, wy0 - 14.0f}, {wx0 - 10.0f, by1},
                   {bx0, by1}, paperLit, wood);
        shojiPanel(s, {wx1 + 10.0f, wy0 - 14.0f}, {bx1, wy0 - 14.0f}, {bx1, by1},
                   {wx1 + 10.0f, by1}, paperLit, wood);
        s.addLight({(wx0 + wx1) * 0.5f, wHorizon}, s.w * 0.35f, s.warm, 0.25f);
    } else if (s.has("shoji")) {
        // This branch is reached just when the windows tag is absent, so windows win if both tags
        // are set. With neither, the back wall stays plain.
        const int panels = 4;
        for (int i = 0; i < panels; ++i) {
            const float x0 = bx0 + (bx1 - bx0) * static_cast<float>(i) / panels;
            const float x1 = bx0 + (bx1 - bx0) * static_cast<float>(i + 1) / panels;
            const float top = by0 + (by1 - by0) * 0.18f;
            shojiPanel(s, {x0, top}, {x1, top}, {x1, by1}, {x0, by1}, paperLit, wood);
        }
        Path transom;
        transom.addRect(bx0, by0, bx1 - bx0, (by1 - by0) * 0.18f);
        s.canvas.fill(transom, shade(mix(s.mid, s.dark, 0.5f), 0.7f));
    }
    // Tatami floor: mats in perspective, each bound with a dark cloth edge.
    Path floorArea;
    floorArea.addPolygon(
        {v.floor(-1, zNear), v.floor(1, zNear), v.floor(1, zBack), v.floor(-1, zBack)});
    s.canvas.fill(floorArea, shade(s.dark, 0.9f));
    const Color straw = mix(s.warm, s.dark, 0.35f);
    const float matW = 0.5f;
    const float matL = hall ? 1.0f : 0.7f;
    int row = 0;
    for (float z = zBack; z > zNear - matL; z -= matL, ++row) {
        // Rows run toward the viewer and go past zNear, so the clamp has to keep the depth
        // positive. In the hall the last row starts at z = 1 with matL = 1, so z - matL is 0 and
        // floor() would divide by zero; the clamp gives 0.79 instead.
        const float za = std::max(z - matL, zNear * 0.5f);
        const float zb = z;
        // Odd rows shift by half a mat so that the seams do not line up. They start at x = -1.25,
        // and the clamps below cut the end mats to half width at the walls.
        const float offset = (row % 2 == 0) ? 0.0f : matW * 0.5f;
        for (float x = -1.0f - offset; x < 1.0f; x += matW) {
            const float xa = std::max(x, -1.0f);
            const float xb = std::min(x + matW, 1.0f);
            if (xb <= xa) continue;
            Path edge;
            edge.addPolygon({v.floor(xa, za), v.floor(xb, za), v.floor(xb, zb), v.floor(xa, zb)});
            s.canvas.fill(edge, shade(s.dark, 0.8f));
            // The side insets leave the dark fill showing as a binding. In depth the mat is moved
            // 0.01 toward the viewer instead of shrunk: this bares a thin line at its far edge,
            // and the overhang at the near edge is painted over by the next row. That relies on
            // the rows going from far to near.
            const float inset = 0.025f;
            Path mat;
            mat.addPolygon({v.floor(xa + inset, za - 0.01f), v.floor(xb - inset, za - 0.01f),
                            v.floor(xb - inset, zb - 0.01f), v.floor(xa + inset, zb - 0.01f)});
            s.canvas.fill(mat, [&](float px, float py) {
                const float weave = std::fabs(std::sin(py / 2.2f + px * 0.02f));
                const float n = s.noise.fractal(px / 60.0f, py / 60.0f, 2);
                return shade(straw, (0.85f + 0.1f * weave) * (1.0f + 0.12f * n));
            });
        }
    }
    // Beams across the ceiling.
    if (s.has("ceiling_beams")) {
        for (int i = 0; i <= bays; ++i) {
            const float z =
                zNear + (zBack - zNear) * static_cast<float>(i) / static_cast<float>(bays) + 0.001f;
            const Vec2 l = v.ceiling(-1, z);
            const Vec2 r = v.ceiling(1, z);
            // kCeil / z is the height from eye level to the ceiling at this depth, so a beam hangs
            // down by 12 percent of it and thins with distance.
            const float th = v.kCeil / z * 0.12f;
            Path beam;
            beam.addPolygon({l, r, {r.x, r.y + th}, {l.x, l.y + th}});
            s.canvas.fill(beam, shade(darkWood, 0.8f));
        }
        Path rails;
        for (int side = -1; side <= 1; side += 2) {
            const float sx = static_cast<float>(side);
            rails.addPolygon({v.ceiling(sx, zNear), v.ceiling(sx, zBack),
                              v.ceiling(sx * 0.9f, zBack), v.ceiling(sx * 0.9f, zNear)});
        }
        // Filled after the beams, so the rails cover the beam ends along both walls.
        s.canvas.fill(rails, shade(darkWood, 0.7f));
    }
    if (s.has("lamp"))
        andon(s, v, 0.42f, zNear + (zBack - zNear) * 0.32f, mix(s.light, s.warm, 0.35f));
}

void cave(Scene& s) {
    const Color rockA = shade(s.dark, 1.0f);
    const Color rockB = s.entry.palette.size() > 1 ? s.entry.palette[1] : s.mid;
    s.canvas.paintAll([&](float x, float y) {
        const float n = s.noise.fractal(x / 140.0f, y / 110.0f, 5);
        // The x scale is much finer than the y scale, which stretches this noise into vertical
        // streaks.
        const float streak = s.noise.fractal(x / 30.0f, y / 220.0f, 2);
        return mix(rockA, rockB, clamp01(0.35f + 0.6f * n + 0.15f * streak));
    });
    // The passage: a hollow narrowing toward the faint light deep inside, its walls in
    // ridges that catch a little of that light.
    const Vec2 deep{s.w * 0.53f, s.h * 0.4f};
    const Color lichen = s.entry.palette.size() > 2 ? s.entry.palette[2] : s.light;
    Path hollow;
    hollow.addEllipse({deep.x - s.w * 0.03f, deep.y + s.h * 0.03f}, s.w * 0.5f, s.h * 0.3f);
    s.canvas.fill(hollow, [&](float x, float y) {
        // The sample point is pushed about by noise before the distance is measured, which turns a
        // plain ellipse into an uneven passage. The 5 and 9 offsets make the x and y shifts
        // differ.
        const float wx = x + 60.0f * s.noise.fractal(x / 260.0f, y / 260.0f + 5.0f, 3);
        const float wy = y + 60.0f * s.noise.fractal(x / 260.0f + 9.0f, y / 260.0f, 3);
        const float dx = (wx - deep.x) / (s.w * 0.42f);
        const float dy = (wy - deep.y) / (s.h * 0.22f);
        const float r = std::sqrt(dx * dx + dy * dy);
        // Light falls from 1 at the centre to 0.47 at r = 0.5 and 0.05 at r = 1.
        const float lit = std::exp(-r * r * 3.0f);
        // A ridge repeats about every 0.24 of r, since 2 pi / 26 is 0.24, and the noise bends it.
        // It scales lit rather than adding to it, so the ridges fade out where the light does.
        const float ridge =
            0.5f + 0.5f * std::sin(r * 26.0f + 3.0f * s.noise.at(x / 90.0f, y / 90.0f));
        const float n = s.noise.fractal(x / 45.0f, y / 35.0f, 3);
        Color c =
            mix(shade(s.dark, 0.5f), mix(rockB, lichen, 0.45f), lit * (0.55f + 0.45f * ridge));
        c = shade(c, 1.0f + 0.25f * n);
        // Feather the hollow into the surrounding rock.
        return withAlpha(c, 1.0f - smoothstep(0.85f, 1.25f, r));
    });
    if (s.has("lamp")) {
        const Color pale = mix(s.light, Color{1, 1, 1, 1}, 0.3f);
        s.canvas.glow(deep, s.w * 0.18f, pale, 0.35f);
        Path spark;
        spark.addEllipse(deep, 7.0f, 11.0f);
        s.canvas.fill(spark, pale);
        s.addLight(deep, s.w * 0.3f, pale, 0.25f);
    }
    // Overhanging walls framing the view.
    for (int side = -1; side <= 1; side += 2) {
        std::vector<Vec2> pts;
        const float edgeX = side < 0 ? -20.0f : s.w + 20.0f;
        pts.push_back({edgeX, -20.0f});
        for (int k = 0; k <= 30; ++k) {
            const float t = static_cast<float>(k) / 30.0f;
            const float y = s.h * 0.7f * t;
            // Each wall bulges inward from 0.16 of the width at the top to about 0.26 near the
            // middle, then back to about 0.17 at its foot, before noise. Using side as the second
            // noise coordinate keeps the two walls from mirroring each other.
            const float inset = s.w * (0.16f + 0.1f * std::sin(t * 3.0f) +
                                       0.05f * s.noise.at(t * 8.0f, static_cast<float>(side)));
            pts.push_back({side < 0 ? inset : s.w - inset, y});
        }
        pts.push_back({edgeX, s.h * 0.7f});
        Path wall;
        wall.addPolygon(pts);
        s.canvas.fill(wall, [&](float x, float y) {
            const float n = s.noise.fractal(x / 60.0f, y / 45.0f, 4);
            return shade(mix(shade(s.dark, 0.6f), rockB, 0.3f + 0.25f * n), 1.0f);
        });
    }
    std::vector<Vec2> roofPts{{-20.0f, -20.0f}, {s.w + 20.0f, -20.0f}};
    // The first two points run left to right along the top, so the lower edge must come back right
    // to left. Counting up would make the outline cross itself.
    for (int k = 30; k >= 0; --k) {
        const float x = s.w * static_cast<float>(k) / 30.0f;
        roofPts.push_back({x, s.h * (0.1f + 0.05f * s.noise.at(x / 120.0f, 11.0f)) +
                                  30.0f * std::fabs(s.noise.at(x / 35.0f, 4.0f))});
    }
    Path roof;
    roof.addPolygon(roofPts);
    s.canvas.fill(roof, shade(s.dark, 0.55f));
    if (s.has("water")) {
        const Color tint = mix(s.dark, rockB, 0.6f);
        mirrorWater(s, s.h * 0.64f, s.h, tint, 0.4f);
    }
    if (s.has("rocks")) {
        rock(s, {s.w * 0.12f, s.h * 0.98f}, s.w * 0.5f, s.h * 0.14f, 0.0f);
        rock(s, {s.w * 0.92f, s.h * 1.0f}, s.w * 0.45f, s.h * 0.18f, 0.0f);
        rock(s, {s.w * 0.3f, s.h * 0.66f}, s.w * 0.12f, s.h * 0.03f, 0.3f);
        rock(s, {s.w * 0.75f, s.h * 0.655f}, s.w * 0.16f, s.h * 0.035f, 0.3f);
    }
}

void lampRoom(Scene& s) {
    const float cx = s.w * 0.5f;
    const float sillY = s.h * 0.72f;
    // Through the storm panes: sky, moon, and the sea far below.
    sky(s);
    stars(s, 160.0f, s.horizonY * 0.9f);
    if (s.has("moon")) moon(s, {s.w * 0.8f, s.h * 0.14f}, s.w * 0.055f);
    if (s.has("sea")) {
        sea(s, s.horizonY, sillY);
        if (s.has("moon"))
            reflection(s, s.w * 0.8f, s.horizonY + 4.0f, sillY, 50.0f, s.light, 0.35f);
    }
    // The glazing: diagonal bars in a brass frame.
    Path bars;
    // The bars start far beyond both sides of the canvas because they lean by 0.4h on the way
    // down, and the slanting ones must still fill the corners.
    for (int i = -12; i <= 12; ++i) {
        const float x = cx + static_cast<float>(i) * s.w * 0.16f;
        bars.addLine({x, s.h * 0.03f}, {x + s.h * 0.4f, sillY}, 7.0f);
        bars.addLine({x, s.h * 0.03f}, {x - s.h * 0.4f, sillY}, 7.0f);
    }
    bars.addRect(0, s.h * 0.03f, s.w, 16.0f);
    bars.addRect(0, s.h * 0.37f, s.w, 10.0f);
    s.canvas.fill(bars, shade(s.dark, 1.4f));
    Path glass;
    glass.addRect(0, 0, s.w, sillY);
    s.canvas.fill(glass, withAlpha(s.cool, 0.08f));
    // Moonlight falling in across the room.
    beam(s, {s.w * 0.95f, s.h * 0.08f}, {s.w * 0.1f, s.h * 0.95f}, 0.16f, s.light, 0.12f);
    // Parapet and floor.
    Path wall;
    wall.addRect(0, sillY, s.w, s.h - sillY);
    s.canvas.fill(wall, [&](float x, float y) {
        // A 6 pixel seam falls every 180 pixels. The added 1000 keeps the value positive a little
        // left of 0, where fmod would return a negative result and count as seam.
        const float panel = std::fmod(x + 1000.0f, 180.0f) < 6.0f ? 0.6f : 1.0f;
        const float n = s.noise.fractal(x / 90.0f, y / 90.0f, 3);
        return shade(mix(s.dark, s.sky, 0.35f),
                     panel * (1.0f + 0.15f * n) * (y > s.h * 0.84f ? 0.7f : 1.0f));
    });
    Path sill;
    sill.addRect(0, sillY - 6.0f, s.w, 18.0f);
    s.canvas.fill(sill, mix(s.mid, s.dark, 0.3f));
    // The pedestal, then the great lens on it.
    const Color brass = s.entry.palette.size() > 3 ? s.entry.palette[3] : s.mid;
    Path pedestal;
    pedestal.addPolygon({{cx - s.w * 0.07f, s.h * 0.67f},
                         {cx + s.w * 0.07f, s.h * 0.67f},
                         {cx + s.w * 0.09f, s.h * 0.83f},
                         {cx + s.w * 0.16f, s.h * 0.86f},
                         {cx - s.w * 0.16f, s.h * 0.86f},
                         {cx - s.w * 0.09f, s.h * 0.83f}});
    s.canvas.fill(pedestal, [&](float x, float) {
        const float u = clamp01((x - (cx - s.w * 0.16f)) / (s.w * 0.32f));
        return shade(mix(s.dark, brass, 0.5f), 0.6f + 0.6f * u);
    });
    const float top = s.h * 0.17f;
    const float bottom = s.h * 0.67f;
    const float belt0 = s.h * 0.37f;
    const float belt1 = s.h * 0.49f;
    const float half = s.w * 0.27f;
    // Half width of the lens at height y: 0.72 of half at top and bottom, full at the middle.
    // Bands, belt, rims and ribs take their edges from here, so a change of outline carries
    // through to them together.
    auto halfAt = [&](float y) {
        const float t = (y - top) / (bottom - top);
        return half * (0.72f + 0.28f * std::sin(t * 3.14159265f));
    };
    const Color glassDark = mix(mix(s.dark, s.sky, 0.6f), s.cool, 0.25f);
    const Color glassLit = mix(s.light, Color{1, 1, 1, 1}, 0.2f);
    // Paints one glass ring between y0 and y1, with y1 greater than y0 because the fill divides by
    // the difference. The outline goes along the upper edge left to right and returns along the
    // lower one. Both edges drop by a quarter of the ring's height at the sides, so equal rings
    // nest without gaps.
    auto band = [&](float y0, float y1) {
        std::vector<Vec2> pts;
        const int n = 24;
        for (int k = 0; k <= n; ++k) {
            const float u = -1.0f + 2.0f * static_cast<float>(k) / n;
            pts.push_back({cx + u * halfAt(y0), y0 + (y1 - y0) * 0.25f * u * u});
        }
        for (int k = n; k >= 0; --k) {
            const float u = -1.0f + 2.0f * static_cast<float>(k) / n;
            pts.push_back({cx + u * halfAt(y1), y1 + (y1 - y0) * 0.25f * u * u});
        }
        Path p;
        p.addPolygon(pts);
        s.canvas.fill(p, [&](float x, float y) {
            const float u = (x - cx) / halfAt(y);
            // Removes the same bend the outline uses, so t is 0 along the curved upper edge and 1
            // along the lower one. Change both together.
            const float t = clamp01((y - y0 - (y1 - y0) * 0.25f * u * u) / (y1 - y0));
            // Each prism ring catches the moon along its upper edge.
            const float glint = std::exp(-t * 7.0f) * (0.5f + 0.5f * (u + 1.0f) * 0.5f);
            const float under = std::exp(-(1.0f - t) * 12.0f) * 0.35f;
            const float side = 1.0f - 0.4f * std::fabs(u);
            const float sheen = 0.25f * std::exp(-(u - 0.35f) * (u - 0.35f) * 8.0f);
            return withAlpha(mix(shade(glassDark, side), glassLit, clamp01(glint + under + sheen)),
                             0.85f);
        });
    };
    const int upper = 8;
    // Each ring ends where the next begins. The drooping sides of the last one pass below belt0
    // and are covered by the belt, which is painted later.
    for (int i = 0; i < upper; ++i)
        band(top + (belt0 - top) * static_cast<float>(i) / upper,
             top + (belt0 - top) * static_cast<float>(i + 1) / upper);
    const int lower = 5;
    for (int i = 0; i < lower; ++i)
        band(belt1 + (bottom - belt1) * static_cast<float>(i) / lower,
             belt1 + (bottom - belt1) * static_cast<float>(i + 1) / lower);
    // The bull's-eye belt.
    Path beltArea;
    beltArea.addRect(cx - halfAt(belt0), belt0, halfAt(belt0) * 2.0f, belt1 - belt0);
    const Vec2 eyeC{cx, (belt0 + belt1) * 0.5f};
    s.canvas.fill(beltArea, [&](float x, float y) {
        const float dx = (x - eyeC.x) / half;
        const float dy = (y - eyeC.y) / half;
        const float r = std::sqrt(dx * dx + dy * dy);
        // Both distances are divided by half, so the rings are true circles, one every ninth of
        // that length. Each is brightest at its inner edge: r = 0.25 gives ring 0.25 and a
        // highlight of about 0.16.
        const float ring = std::fmod(r * 9.0f, 1.0f);
        const float edge = 1.0f - std::fabs(dx) * 0.5f;
        return withAlpha(mix(shade(glassDark, edge), glassLit, std::exp(-ring * 6.0f) * 0.7f),
                         0.9f);
    });
    // Brass frame: rims and ribs.
    Path frame;
    for (const float y : {top, belt0, belt1, bottom}) {
        frame.addLine({cx - halfAt(y) - 6.0f, y}, {cx + halfAt(y) + 6.0f, y}, 10.0f);
    }
    for (const float u : {-0.98f, -0.5f, 0.0f, 0.5f, 0.98f}) {
        std::vector<Vec2> rib;
        for (int k = 0; k <= 20; ++k) {
            const float y = top + (bottom - top) * static_cast<float>(k) / 20.0f;
            rib.push_back({cx + u * halfAt(y), y});
        }
        // The middle rib is 10 wide and the outermost about 6, as if the outer ones were turning
        // away from the viewer.
        frame.addPolyline(rib, 8.0f * (1.0f - 0.5f * std::fabs(u)) + 2.0f);
    }
    s.canvas.fill(frame, [&](float x, float) {
        const float u = (x - cx) / half;
        return shade(brass, 0.8f + 0.5f * clamp01(u + 0.3f));
    });
    s.canvas.glow({cx + half * 0.3f, s.h * 0.3f}, s.w * 0.25f, glassLit, 0.08f);
}

}  // namespace assetgen::scenery

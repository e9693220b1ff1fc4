/*
 * Paints formless figures straight onto the caller's canvas as smoky, ragged-edged bodies lit by
 * the accent colour. The silhouette hints choose one of three pictures, and each is layered from
 * back to front, so the order of the fills decides what hides what. The pictures share the edge
 * and smoke helpers and one noise field seeded from the slot name. Two of them use fixed
 * coordinates that fit a 700 by 1300 canvas; the close-up scales with the canvas. The fade for the
 * K layer works on finished pixels and therefore runs last.
 */
#include "assetgen/formless_painter.h"

#include <algorithm>
#include <cmath>

#include "assetgen/rng.h"
#include "assetgen/value_noise.h"

namespace assetgen {

namespace {

// A closed outline whose edge is chewed by noise, like smoke or torn cloth.
Path ragged(const std::vector<Vec2>& outline, const ValueNoise& noise, float amount, float scale) {
    // Walks the outline edge by edge, drops a point about every 6 px and pushes it along the
    // edge's normal by the noise at that spot. A larger scale gives broader, smoother bites.
    std::vector<Vec2> pts;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec2 a = outline[i];
        const Vec2 b = outline[(i + 1) % outline.size()];
        // An edge shorter than 6 px still gives its start point; a 60 px edge gives ten. The end
        // point is left to the next edge, which starts there, and the modulo above closes the
        // ring.
        const int steps = std::max(1, static_cast<int>((b - a).length() / 6.0f));
        const Vec2 d = b - a;
        // Two equal neighbouring points would divide by zero; with this floor their normal is zero
        // and the point stays put.
        const float len = std::max(d.length(), 1e-3f);
        // The normal keeps to one side of the direction of travel, so reversing the order of the
        // points flips which way the noise pushes the edge.
        const Vec2 n{d.y / len, -d.x / len};
        for (int k = 0; k < steps; ++k) {
            const Vec2 p = lerp(a, b, static_cast<float>(k) / static_cast<float>(steps));
            const float off = amount * noise.fractal(p.x / scale, p.y / scale, 3);
            pts.push_back(p + n * off);
        }
    }
    Path path;
    path.addPolygon(pts);
    return path;
}

void smokeFill(Canvas& c, const Path& p, Color body, const ValueNoise& noise, float depthX,
               float depthY) {
    c.fill(p, [&](float x, float y) {
        // The noise is stretched more in y than in x, which draws the smoke out into upright
        // streaks.
        const float n = noise.fractal(x / 70.0f, y / 110.0f, 4);
        // Zero on the vertical line depthX and one from 320 px away, so the shade factor falls
        // from 1.0 there to 0.7 at the sides.
        const float u = clamp01(std::fabs(x - depthX) / 320.0f);
        Color out =
            shade(mix(body, Color{0.12f, 0.11f, 0.14f, 1}, 0.3f + 0.3f * n), 1.0f - 0.3f * u);
        // Replaces whatever alpha the body colour had; noise varies it a little above 0.93.
        out.a = 0.93f + 0.07f * n;
        (void)depthY;
        return out;
    });
}

void towering(Canvas& c, const FigureEntry& entry, const ValueNoise& noise, Rng& rng) {
    const Color body = entry.mainColor;
    const Color lamp = entry.accentColor;
    const float cx = 350.0f;
    // Leaning over the viewer: the head is near and big, the body falls away below.
    const Vec2 head{cx + 10.0f, 215.0f};
    std::vector<Vec2> shroud = {
        {cx - 95.0f, 300.0f},   {cx - 260.0f, 390.0f},  {cx - 230.0f, 760.0f},
        {cx - 170.0f, 1150.0f}, {cx - 120.0f, 1290.0f}, {cx - 30.0f, 1270.0f},
        {cx + 60.0f, 1295.0f},  {cx + 150.0f, 1280.0f}, {cx + 185.0f, 1120.0f},
        {cx + 240.0f, 760.0f},  {cx + 270.0f, 390.0f},  {cx + 105.0f, 300.0f}};
    // Long arms hanging nearly to the ground, with long fingers.
    for (int side = -1; side <= 1; side += 2) {
        // The arms are filled before the shroud, so that it covers their inner edges at the
        // shoulders.
        const float sd = static_cast<float>(side);
        std::vector<Vec2> armPts;
        // The arm bows outward: 255 px from the centre at the shoulder, 300 px about seven tenths
        // of the way down, then back to about 291 px at the wrist, at y 1180.
        for (int k = 0; k <= 10; ++k) {
            const float t = static_cast<float>(k) / 10.0f;
            armPts.push_back(
                {cx + sd * (255.0f + 45.0f * std::sin(t * 2.2f)), 400.0f + t * 780.0f});
        }
        Path arm;
        // A segment ends at the width where the next begins (44 to 42, then 42 to 40), so the arm
        // tapers without steps.
        for (size_t k = 1; k < armPts.size(); ++k)
            arm.addLine(armPts[k - 1], armPts[k], 46.0f - 2.0f * static_cast<float>(k),
                        44.0f - 2.0f * static_cast<float>(k));
        const Vec2 wrist = armPts.back();
        for (int f = -2; f <= 2; ++f) {
            // The middle finger reaches 105 px below the wrist and the outer ones 81 px; the
            // longest ends at y 1285, inside a 1300 px picture.
            const Vec2 tip{wrist.x + static_cast<float>(f) * 17.0f + sd * 10.0f,
                           wrist.y + 105.0f - std::fabs(static_cast<float>(f)) * 12.0f};
            arm.addLine(wrist, lerp(wrist, tip, 0.55f), 12.0f, 8.0f);
            arm.addLine(lerp(wrist, tip, 0.55f), tip, 8.0f, 2.0f);
        }
        smokeFill(c, arm, body, noise, cx, 0);
    }
    smokeFill(c, ragged(shroud, noise, 26.0f, 40.0f), body, noise, cx, 0);
    // The head: a long dark egg, faceless, with lamp light behind where a face would be.
    Path headP;
    headP.addEllipse(head, 118.0f, 150.0f, false, 0.12f);
    smokeFill(c, headP, body, noise, head.x, head.y);
    c.glow({head.x, head.y + 10.0f}, 80.0f, 120.0f, lamp, 0.55f, Canvas::Blend::Add);
    Path hollow;
    hollow.addEllipse({head.x + 4.0f, head.y + 12.0f}, 46.0f, 78.0f, false, 0.12f);
    c.fill(hollow, [&](float x, float y) {
        // About 0 in the middle and 1 at the rim. The ellipse sits 4 px to the right of this
        // centre, so its right edge gives 50 / 46, about 1.09, and needs the clamp.
        const float d = std::sqrt(std::pow((x - head.x) / 46.0f, 2.0f) +
                                  std::pow((y - head.y - 12.0f) / 78.0f, 2.0f));
        return withAlpha(mix(lighten(lamp, 0.5f), shade(lamp, 0.35f), clamp01(d)), 0.9f);
    });
    // Light leaking through the shroud at the chest.
    c.glow({cx, 520.0f}, 120.0f, 200.0f, lamp, 0.2f, Canvas::Blend::Add);
    for (int i = 0; i < 5; ++i) {
        Path crack;
        // The random draws are taken in a fixed order, x, y, then the two offsets; adding or
        // moving one changes the cracks after it.
        const float x = cx + rng.uniform(-90.0f, 90.0f);
        const float y = rng.uniform(430.0f, 700.0f);
        crack.addLine({x, y}, {x + rng.uniform(-20.0f, 20.0f), y + rng.uniform(40.0f, 90.0f)}, 4.0f,
                      1.0f);
        c.fill(crack, withAlpha(lamp, 0.7f));
    }
}

void lanternHeaded(Canvas& c, const FigureEntry& entry, const ValueNoise& noise) {
    const Color body = entry.mainColor;
    const Color lamp = entry.accentColor;
    // Bent double: the back arches forward and the neck reaches out to hold up a lantern.
    // A question mark of a body: the back arches over and the neck reaches forward.
    std::vector<Vec2> shroud = {{230.0f, 1290.0f}, {200.0f, 1000.0f}, {190.0f, 750.0f},
                                {215.0f, 560.0f},  {280.0f, 420.0f},  {380.0f, 350.0f},
                                {470.0f, 345.0f},  {530.0f, 380.0f},  {545.0f, 420.0f},
                                {500.0f, 460.0f},  {430.0f, 485.0f},  {400.0f, 600.0f},
                                {390.0f, 850.0f},  {420.0f, 1080.0f}, {470.0f, 1290.0f}};
    // The lantern's paper, ribs, caps and glow, and the tip of the neck, are placed from this
    // point, so they move together; the shroud does not follow.
    const Vec2 lanternAt{560.0f, 400.0f};
    smokeFill(c, ragged(shroud, noise, 22.0f, 35.0f), body, noise, 350.0f, 0);
    // Long arms dangling from the bent shoulders almost to the ground.
    for (int side = 0; side < 2; ++side) {
        const Vec2 shoulder = side == 0 ? Vec2{400.0f, 440.0f} : Vec2{470.0f, 455.0f};
        std::vector<Vec2> pts;
        for (int k = 0; k <= 10; ++k) {
            const float t = static_cast<float>(k) / 10.0f;
            // The sides drift by different amounts and the side shifts the sine's phase, so the
            // two arms do not run parallel. The wrists end at y 1210 and 1175, which leaves room
            // for the fingers.
            pts.push_back({shoulder.x + (side == 0 ? 70.0f : 130.0f) * t +
                               18.0f * std::sin(t * 4.0f + static_cast<float>(side)),
                           shoulder.y + t * (side == 0 ? 770.0f : 720.0f)});
        }
        Path arm;
        for (size_t k = 1; k < pts.size(); ++k) arm.addLine(pts[k - 1], pts[k], 36.0f, 32.0f);
        const Vec2 wrist = pts.back();
        for (int f = -2; f <= 2; ++f)
            arm.addLine(wrist,
                        {wrist.x + static_cast<float>(f) * 15.0f,
                         wrist.y + 85.0f - std::fabs(static_cast<float>(f)) * 10.0f},
                        10.0f, 2.0f);
        // Both arms are painted over the shroud in the same smoke; mixing in grey, 0.25 for the
        // first and 0.35 for the second, sets them apart from it and from each other.
        const Color armC =
            mix(body, Color{0.3f, 0.3f, 0.34f, 1}, 0.25f + 0.1f * static_cast<float>(side));
        smokeFill(c, arm, armC, noise, 350.0f, 0);
    }
    Path neck;
    // Ends 70 px above the lantern's centre, inside the paper's 84 px half height, so the paper
    // painted later hides the joint.
    neck.addLine({480.0f, 380.0f}, {lanternAt.x, lanternAt.y - 70.0f}, 50.0f, 24.0f);
    smokeFill(c, neck, body, noise, 350.0f, 0);
    // The lantern is the head: it glows where a face should be.
    c.glow(lanternAt, 230.0f, lamp, 0.45f, Canvas::Blend::Add);
    const float rx = 62.0f;
    const float ry = 84.0f;
    Path paper;
    paper.addEllipse(lanternAt, rx, ry);
    // Uses the squared distance without a root, which keeps the light broad: halfway to the rim
    // the colour has moved just a quarter of the way to the dark tone.
    c.fill(paper, [&](float x, float y) {
        const float dx = (x - lanternAt.x) / rx;
        const float dy = (y - lanternAt.y) / ry;
        return mix(lighten(lamp, 0.6f), shade(lamp, 0.75f), clamp01(dx * dx + dy * dy));
    });
    Path ribs;
    for (int i = 1; i < 7; ++i) {
        const float t = -1.0f + 2.0f * static_cast<float>(i) / 7.0f;
        // Half the ellipse's width at height t: for i = 1, t is -5/7 and the half width about 43
        // of 62 px. The 0.92 below pulls the ribs toward the middle, so their ends stay within the
        // paper.
        const float half = rx * std::sqrt(std::max(0.0f, 1.0f - t * t));
        ribs.addLine({lanternAt.x - half, lanternAt.y + t * ry * 0.92f},
                     {lanternAt.x + half, lanternAt.y + t * ry * 0.92f}, 2.0f);
    }
    c.fill(ribs, withAlpha(shade(lamp, 0.5f), 0.4f));
    Path caps;
    // The caps are centred on the lantern and straddle the paper's top and bottom edges, 8 px to
    // either side.
    caps.addRect(lanternAt.x - 34.0f, lanternAt.y - ry - 8.0f, 68.0f, 16.0f);
    caps.addRect(lanternAt.x - 34.0f, lanternAt.y + ry - 8.0f, 68.0f, 16.0f);
    c.fill(caps, Color{0.05f, 0.05f, 0.06f, 1});
}

void hollowCloseUp(Canvas& c, const FigureEntry& entry, const ValueNoise& noise) {
    const Color body = entry.mainColor;
    const Color lamp = entry.accentColor;
    const float w = static_cast<float>(c.width());
    const float h = static_cast<float>(c.height());
    std::vector<Vec2> headPts;
    for (int k = 0; k < 64; ++k) {
        const float a = static_cast<float>(k) / 64.0f * 6.2831853f;
        // The half width of 0.52 puts the sides slightly beyond the picture, so the head fills it
        // from edge to edge.
        headPts.push_back({w * 0.5f + std::cos(a) * w * 0.52f, h * 0.5f + std::sin(a) * h * 0.5f});
    }
    smokeFill(c, ragged(headPts, noise, 40.0f, 60.0f), body, noise, w * 0.5f, 0);
    // The hollow: a ragged opening like a mouth, light deep inside it.
    const Vec2 m{w * 0.5f, h * 0.5f};
    c.glow(m, w * 0.45f, h * 0.35f, lamp, 0.3f, Canvas::Blend::Add);
    std::vector<Vec2> rim;
    for (int k = 0; k < 48; ++k) {
        const float a = static_cast<float>(k) / 48.0f * 6.2831853f;
        // Pulling in every second point makes 24 teeth; the point count must stay even, or two
        // long points would meet where the ring closes.
        const float tooth = (k % 2 == 0) ? 1.0f : 0.84f;
        rim.push_back(
            {m.x + std::cos(a) * w * 0.2f * tooth, m.y + std::sin(a) * h * 0.22f * tooth});
    }
    c.fill(ragged(rim, noise, 14.0f, 25.0f), [&](float x, float y) {
        const float dx = (x - m.x) / (w * 0.2f);
        // The brightest spot lies 4% of the height below the opening's centre, 52 px at height
        // 1300.
        const float dy = (y - m.y - h * 0.04f) / (h * 0.22f);
        const float d = std::sqrt(dx * dx + dy * dy);
        // Deepest, brightest far in; dark flesh at the lip.
        return mix(lighten(lamp, 0.55f), Color{0.15f, 0.03f, 0.02f, 1}, smoothstep(0.0f, 1.0f, d));
    });
    // Faint dark runnels below it.
    for (int i = 0; i < 6; ++i) {
        Path drip;
        // Subtracting 2.5 centres the six runnels, at width 700 from -105 to 105 px. They start
        // inside the opening's lower part, and their ends cycle through 0.26, 0.30 and 0.34 of the
        // height.
        const float x = m.x + (static_cast<float>(i) - 2.5f) * w * 0.06f;
        drip.addLine({x, m.y + h * 0.18f},
                     {x + 4.0f, m.y + h * (0.26f + 0.04f * static_cast<float>(i % 3))}, 10.0f,
                     3.0f);
        c.fill(drip, withAlpha(Color{0.02f, 0.01f, 0.01f, 1}, 0.8f));
    }
}

}  // namespace

void FormlessPainter::paint(const FigureEntry& entry, Canvas& canvas) {
    const ValueNoise noise(hashName(entry.slot) ^ 0xabcull);
    Rng rng = Rng::forName(entry.slot, 3);
    const Silhouette& s = entry.silhouette;
    // The close-up is tested first, so an entry with both hints gets the close-up.
    if (s.has("close_up"))
        hollowCloseUp(canvas, entry, noise);
    else if (s.has("lamp_head"))
        lanternHeaded(canvas, entry, noise);
    else
        towering(canvas, entry, noise, rng);
    // Alpha is scaled by 0.85 down to 80% of the height and falls to 0.17 at the bottom edge. It
    // touches the whole canvas, so anything drawn there beforehand fades too.
    if (entry.layer == "K") {
        // Among the dead it is a shadow: partly see-through, thinning at the edges.
        const float h = static_cast<float>(canvas.height());
        canvas.recolor([&](Color px, float, float y) {
            const float feet = smoothstep(h * 0.8f, h, y);
            return withAlpha(px, px.a * 0.85f * (1.0f - 0.8f * feet));
        });
    }
}

}  // namespace assetgen

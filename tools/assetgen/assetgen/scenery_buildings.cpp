/*
 * Paints three building scenes: a temple court, a railed tower on trampled ground, and a house
 * front seen from its garden. Each public function takes one Scene, builds paths and fills them on
 * s.canvas from back to front, so a later fill covers an earlier one and the order of the blocks
 * is the depth order. Most measures are fractions of s.w and s.h with y growing downward, mixed
 * with fixed pixel widths that do not scale. Trees draw from s.rng, so adding, dropping or moving
 * one changes the numbers later calls receive. Optional props are gated by s.has().
 */
#include <algorithm>
#include <cmath>

#include "assetgen/scenery.h"

namespace assetgen::scenery {

namespace {

// A temple roof: a long eave that sweeps up at both ends and a steep concave slope.
Path sweptRoof(float left, float right, float eaveY, float ridgeY, float ridgeInset, float lift) {
    // The outline starts at the raised left corner, follows the eave to the right corner, then
    // climbs to the ridge and back down. With temple()'s values (eaveY 0.418h, ridgeY 0.27h, lift
    // 0.03h) the corners sit at 0.388h and the eave's middle at 0.424h. The slope control points
    // lie only 35% of the way up from eave to ridge, below the straight line between corner and
    // ridge end, which is what makes the slope concave. It needs ridgeY above eaveY and an inset
    // under half the width.
    const float cx = (left + right) * 0.5f;
    Path p;
    p.moveTo({left, eaveY - lift})
        .quadTo({left + (right - left) * 0.18f, eaveY + lift * 0.15f}, {cx, eaveY + lift * 0.2f})
        .quadTo({right - (right - left) * 0.18f, eaveY + lift * 0.15f}, {right, eaveY - lift})
        .quadTo({right - ridgeInset * 0.55f, eaveY - (eaveY - ridgeY) * 0.35f},
                {right - ridgeInset, ridgeY})
        .lineTo({left + ridgeInset, ridgeY})
        .quadTo({left + ridgeInset * 0.55f, eaveY - (eaveY - ridgeY) * 0.35f}, {left, eaveY - lift})
        .close();
    return p;
}

}  // namespace

// Works from the trees through court, hall and roof to the path and lantern shelves. groundY is a
// fixed 0.56 of the height here, not s.horizonY as in yagura(), so moving the scene's horizon does
// not move this hall.
void temple(Scene& s) {
    const float cx = s.w * 0.5f;
    const float groundY = s.h * 0.56f;
    // Dark trees behind and around the hall.
    for (int i = 0; i < 9; ++i) {
        // t runs from 0 to 1 over nine trees, giving x from -0.05w to 1.05w, so the outer crowns
        // are cut by the picture edges instead of ending short of them.
        const float t = static_cast<float>(i) / 8.0f;
        tree(s, {s.w * (t * 1.1f - 0.05f), groundY - s.h * 0.02f}, s.h * s.rng.uniform(0.28f, 0.4f),
             s.distance(shade(s.dark, 1.2f), 0.25f));
    }
    // Gravel court.
    Path court;
    court.addRect(0, groundY - s.h * 0.01f, s.w, s.h - groundY);
    const Color gravel = mix(s.mid, s.sky, 0.25f);
    s.canvas.fill(court, [&](float x, float y) {
        // p is 0 at the ground line and 1 at the bottom of the picture. It stretches the noise
        // cells from 6 by 3 to 26 by 13 pixels and raises brightness from 0.5 to 0.95, which makes
        // the flat fill recede. The clamp matters because the court begins slightly above groundY,
        // where p would go negative.
        const float p = clamp01((y - groundY) / (s.h - groundY));
        const float n = s.noise.fractal(x / (6.0f + 20.0f * p), y / (3.0f + 10.0f * p), 3);
        return shade(gravel, (0.5f + 0.45f * p) * (1.0f + 0.12f * n));
    });
    // Low stone walls at either side of the court.
    for (int side = -1; side <= 1; side += 2) {
        // sd mirrors the wall about cx. The inner end stands at 0.12w or 0.88w and the outer end
        // lies past the picture edge, taller and lower, so the wall seems to come towards the
        // viewer. The two y values handed to stoneWall() are the polygon's highest and lowest
        // points, so its blocks grow over the whole visible face.
        const float sd = static_cast<float>(side);
        Path wall;
        wall.addPolygon({{cx + sd * s.w * 0.38f, groundY + s.h * 0.02f},
                         {cx + sd * s.w * 0.62f, groundY + s.h * 0.09f},
                         {cx + sd * s.w * 0.62f, groundY + s.h * 0.02f},
                         {cx + sd * s.w * 0.38f, groundY - s.h * 0.015f}});
        stoneWall(s, wall, groundY - s.h * 0.015f, groundY + s.h * 0.09f, 14.0f,
                  mix(s.mid, s.dark, 0.2f));
    }
    // The hall: stone base, dark columns, lattice doors with a dim light behind.
    const float hallL = s.w * 0.14f;
    const float hallR = s.w * 0.86f;
    const float baseTop = groundY - s.h * 0.025f;
    Path base;
    base.addRect(hallL - s.w * 0.02f, baseTop, hallR - hallL + s.w * 0.04f, s.h * 0.03f);
    s.canvas.fill(base, mix(s.mid, s.dark, 0.2f));
    const float bodyTop = s.h * 0.43f;
    Path body;
    body.addRect(hallL, bodyTop, hallR - hallL, baseTop - bodyTop);
    s.canvas.fill(body, shade(mix(s.warm, s.dark, 0.6f), 0.8f));
    const int bays = 5;
    for (int i = 0; i < bays; ++i) {
        const float bx0 = hallL + (hallR - hallL) * static_cast<float>(i) / bays;
        const float bx1 = hallL + (hallR - hallL) * static_cast<float>(i + 1) / bays;
        Path door;
        // The 12 pixel inset leaves 3 pixels of wall beside a column, which reaches 9 pixels into
        // the bay from each side. A bay is 0.144w wide and must stay wider than the 24 pixels
        // taken off here.
        door.addRect(bx0 + 12.0f, bodyTop + s.h * 0.02f, bx1 - bx0 - 24.0f,
                     baseTop - bodyTop - s.h * 0.02f);
        // Integer division gives 5 / 2 = 2, the third bay. An even bay count would have no true
        // centre, and the lit door would then sit to the right of the path's axis.
        const bool middle = i == bays / 2;
        const Color paper = middle ? mix(s.light, s.warm, 0.35f) : mix(s.warm, s.dark, 0.55f);
        s.canvas.fill(door, paper);
        Path lattice;
        for (int k = 1; k < 6; ++k) {
            // Bars 1 to 5 split the door into six columns and bars 1 to 7 below split it into
            // eight rows. The outermost positions are skipped because they would fall on the
            // door's own edges.
            const float x = bx0 + 12.0f + (bx1 - bx0 - 24.0f) * static_cast<float>(k) / 6.0f;
            lattice.addLine({x, bodyTop + s.h * 0.02f}, {x, baseTop}, 2.5f);
        }
        for (int k = 1; k < 8; ++k) {
            const float y = bodyTop + s.h * 0.02f +
                            (baseTop - bodyTop - s.h * 0.02f) * static_cast<float>(k) / 8.0f;
            lattice.addLine({bx0 + 12.0f, y}, {bx1 - 12.0f, y}, 2.5f);
        }
        s.canvas.fill(lattice, shade(s.dark, 0.8f));
        if (middle)
            s.addLight({(bx0 + bx1) * 0.5f, (bodyTop + baseTop) * 0.5f}, s.w * 0.25f, s.light,
                       0.3f);
        Path column;
        // Each bay paints only its left column, after its door. The right side of the last bay
        // therefore needs the separate column after the loop, making six columns for five bays.
        column.addRect(bx0 - 9.0f, bodyTop, 18.0f, baseTop - bodyTop);
        s.canvas.fill(column, shade(s.warm, 0.55f));
    }
    Path lastColumn;
    lastColumn.addRect(hallR - 9.0f, bodyTop, 18.0f, baseTop - bodyTop);
    s.canvas.fill(lastColumn, shade(s.warm, 0.55f));
    // Brackets under the eave and the great roof.
    Path brackets;
    for (int i = 0; i <= bays; ++i) {
        const float x = hallL + (hallR - hallL) * static_cast<float>(i) / bays;
        // The 44 pixel brackets are centred on the same six positions as the 18 pixel columns.
        // They must be filled before the roof, whose edge near the centre hangs at bodyTop -
        // 0.006h and so covers the upper two thirds of their 0.018h height.
        brackets.addRect(x - 22.0f, bodyTop - s.h * 0.018f, 44.0f, s.h * 0.018f);
    }
    s.canvas.fill(brackets, shade(s.dark, 0.9f));
    // The ridge height 0.27h and ridge inset 0.27w are repeated in the tile shading and in the
    // ridge beam below, which runs from 0.27w to 0.73w. Change them together or the beam will come
    // away from the roof.
    const Path roof = sweptRoof(s.w * 0.0f, s.w * 1.0f, bodyTop - s.h * 0.012f, s.h * 0.27f,
                                s.w * 0.27f, s.h * 0.03f);
    const Color tile = mix(s.dark, s.sky, 0.25f);
    s.canvas.fill(roof, [&](float x, float y) {
        // Taking the absolute value halves the sine's period, so ribs repeat about every 28 pixels
        // (9 times pi). Measuring from cx keeps them symmetrical about the middle of the roof.
        const float ribs = std::fabs(std::sin((x - cx) / 9.0f));
        // t is 0 at the ridge and 1 at the top of the wall, so the tint taken from the sky is
        // strongest at the ridge and fades to plain tile at the eave.
        const float t = clamp01((y - s.h * 0.27f) / (bodyTop - s.h * 0.27f));
        return shade(mix(mix(tile, s.skyAt(0), 0.25f), tile, t), 0.85f + 0.15f * ribs);
    });
    Path ridge;
    ridge.addRect(s.w * 0.27f, s.h * 0.262f, s.w * 0.46f, s.h * 0.014f);
    ridge.addPolygon(
        {{s.w * 0.27f, s.h * 0.276f}, {s.w * 0.25f, s.h * 0.24f}, {s.w * 0.285f, s.h * 0.262f}});
    ridge.addPolygon(
        {{s.w * 0.73f, s.h * 0.276f}, {s.w * 0.75f, s.h * 0.24f}, {s.w * 0.715f, s.h * 0.262f}});
    s.canvas.fill(ridge, shade(tile, 0.6f));
    // The stone path to the steps.
    Path path;
    path.addPolygon({{cx - s.w * 0.2f, s.h},
                     {cx + s.w * 0.2f, s.h},
                     {cx + s.w * 0.07f, groundY},
                     {cx - s.w * 0.07f, groundY}});
    const Color flag = mix(s.mid, s.light, 0.15f);
    s.canvas.fill(path, [&](float x, float y) {
        const float p = clamp01((y - groundY) / (s.h - groundY));
        // z acts as distance: 12.5 at the ground line, about 0.93 at the bottom. Joints fall where
        // z * 2.4 is near a multiple of pi, at p of about 0.68, 0.30 and 0.17 for the nearest
        // three, so the slabs shorten with distance. The added 0.08 keeps the division finite at p
        // = 0.
        const float z = 1.0f / (p + 0.08f);
        const float joint = std::fabs(std::sin(z * 2.4f)) < 0.07f ? 0.6f : 1.0f;
        const float n = s.noise.fractal(x / 50.0f, z, 2);
        return shade(flag, (0.5f + 0.45f * p) * joint * (1.0f + 0.1f * n));
    });
    // Offering shelves lined with small lanterns on both sides of the path.
    if (s.has("lanterns")) {
        const Color paper = mix(s.light, s.warm, 0.15f);
        for (int side = -1; side <= 1; side += 2) {
            const float sd = static_cast<float>(side);
            for (int row = 0; row < 3; ++row) {
                // Rows lie at p = 0.22, 0.52 and 0.82, far to near, so a nearer shelf is painted
                // over a farther one. p also serves as the size factor. The inner end clears the
                // path, whose half width is (0.07 + 0.13p)w, by (0.02 + 0.07p)w.
                const float p = 0.22f + 0.3f * static_cast<float>(row);
                const float y = groundY + (s.h - groundY) * p;
                const float scale = p;
                const float inner = cx + sd * (s.w * 0.09f + s.w * 0.2f * p);
                const float outer = inner + sd * s.w * 0.5f * scale;
                Path shelf;
                // On the left side outer is smaller than inner, so the rectangle takes the lesser
                // x and an absolute width. The two legs use min and max for the same reason. The
                // lantern positions below need no such care, as the signed difference steps
                // outward on either side.
                shelf.addRect(std::min(inner, outer), y - 10.0f * scale, std::fabs(outer - inner),
                              14.0f * scale);
                shelf.addRect(std::min(inner, outer), y + 4.0f * scale, 8.0f * scale,
                              60.0f * scale);
                shelf.addRect(std::max(inner, outer) - 8.0f * scale, y + 4.0f * scale, 8.0f * scale,
                              60.0f * scale);
                s.canvas.fill(shelf, shade(s.dark, 0.9f));
                const int n = 6;
                for (int k = 0; k < n; ++k) {
                    const float x = inner + (outer - inner) * (static_cast<float>(k) + 0.5f) / n;
                    const float sz = 70.0f * scale;
                    Path boxL;
                    boxL.addRect(x - sz * 0.28f, y - 10.0f * scale - sz * 0.8f, sz * 0.56f,
                                 sz * 0.8f);
                    s.canvas.fill(boxL, [&](float, float py) {
                        // The value rises from about 0.18 at the foot of the box to 1 near its
                        // top, so the paper is palest low down. The clamp is needed because the
                        // box starts 10 * scale above y, which carries the ratio past 1 at the
                        // top.
                        return mix(lighten(paper, 0.5f), paper, clamp01((y - py) / (sz * 0.8f)));
                    });
                    Path lid;
                    lid.addRect(x - sz * 0.34f, y - 10.0f * scale - sz * 0.88f, sz * 0.68f,
                                sz * 0.1f);
                    s.canvas.fill(lid, shade(s.dark, 0.8f));
                    s.addLight({x, y - sz * 0.5f}, sz * 3.0f, paper, 0.35f);
                }
            }
        }
    }
}

// The ground hangs from s.horizonY, but the platform and roof are fixed at 0.43h and 0.31h. The
// legs span whatever lies between: a horizon at 0.5h puts ringY at 0.66h and their feet at 0.65h.
// A horizon high enough to lift ringY to the platform would leave no room for the legs.
void yagura(Scene& s) {
    const float cx = s.w * 0.5f;
    const float groundY = s.horizonY;
    treeLine(s, groundY + 4.0f, s.h * 0.08f, false, 0.3f);
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 3; ++i) {
            const float x = side < 0 ? s.w * (0.02f + 0.09f * static_cast<float>(i))
                                     : s.w * (0.98f - 0.09f * static_cast<float>(i));
            tree(s, {x, groundY + s.h * 0.02f}, s.h * s.rng.uniform(0.3f, 0.45f),
                 shade(s.dark, 1.05f));
        }
    }
    // Trampled earth and the worn ring of the dance.
    Path ground;
    ground.addRect(0, groundY, s.w, s.h - groundY);
    const Color earth = mix(s.mid, s.dark, 0.2f);
    // The ring's centre is 0.32 of the ground depth below the horizon and its vertical radius is
    // 0.3, so its far side stays just inside the ground. Its horizontal radius of 0.62w is more
    // than half the width, so the sides run out of the picture.
    const float ringY = groundY + (s.h - groundY) * 0.32f;
    s.canvas.fill(ground, [&](float x, float y) {
        const float p = clamp01((y - groundY) / (s.h - groundY));
        const float dx = (x - cx) / (s.w * 0.62f);
        const float dy = (y - ringY) / ((s.h - groundY) * 0.3f);
        const float r = std::sqrt(dx * dx + dy * dy);
        // r is 1 exactly on the ellipse, where worn peaks at 1 and darkens the earth by a quarter.
        // The falloff is quick: about 0.74 at r = 1.1 and 0.07 at r = 1.3.
        const float worn = std::exp(-(r - 1.0f) * (r - 1.0f) * 30.0f);
        const float n = s.noise.fractal(x / (10.0f + 30.0f * p), y / (5.0f + 15.0f * p), 3);
        return shade(earth, (0.5f + 0.5f * p) * (1.0f + 0.15f * n) * (1.0f - 0.25f * worn));
    });
    // The lanterns light the ground around the tower.
    s.canvas.glow({cx, ringY}, s.w * 0.75f, (s.h - groundY) * 0.45f, mix(s.warm, s.light, 0.6f),
                  0.22f);
    // The tower: four splayed legs, a railed platform wrapped in red and white, a small roof.
    const float baseY = ringY - s.h * 0.01f;
    const float platY = s.h * 0.43f;
    const float roofY = s.h * 0.31f;
    const float halfBase = s.w * 0.2f;
    const float halfPlat = s.w * 0.17f;
    const Color timber = mix(s.mid, s.dark, 0.3f);
    Path legs;
    legs.addLine({cx - halfBase, baseY}, {cx - halfPlat, platY}, 22.0f);
    legs.addLine({cx + halfBase, baseY}, {cx + halfPlat, platY}, 22.0f);
    // The inner pair is thinner and stands 0.01h higher on the ground, which places it behind the
    // outer pair.
    legs.addLine({cx - halfBase * 0.55f, baseY - s.h * 0.01f}, {cx - halfPlat * 0.55f, platY},
                 16.0f);
    legs.addLine({cx + halfBase * 0.55f, baseY - s.h * 0.01f}, {cx + halfPlat * 0.55f, platY},
                 16.0f);
    // At 30% of the way up, the outer legs have closed from 0.2w to 0.191w off centre, so 0.95 *
    // halfBase = 0.19w ends the beam on them. Changing either half width means adjusting that
    // factor.
    legs.addLine({cx - halfBase * 0.95f, baseY - (baseY - platY) * 0.3f},
                 {cx + halfBase * 0.95f, baseY - (baseY - platY) * 0.3f}, 10.0f);
    legs.addLine({cx - halfBase, baseY - (baseY - platY) * 0.05f}, {cx + halfPlat, platY + 40.0f},
                 8.0f);
    legs.addLine({cx + halfBase, baseY - (baseY - platY) * 0.05f}, {cx - halfPlat, platY + 40.0f},
                 8.0f);
    s.canvas.fill(legs, shade(timber, 0.8f));
    // Red and white bunting around the platform.
    const float clothTop = platY;
    const float clothBottom = platY + s.h * 0.05f;
    Path cloth;
    cloth.addRect(cx - halfPlat - 10.0f, clothTop, halfPlat * 2.0f + 20.0f, clothBottom - clothTop);
    const Color red = s.warm;
    const Color white = mix(s.light, Color{1, 1, 1, 1}, 0.3f);
    s.canvas.fill(cloth, [&](float x, float y) {
        // The 1000 pixel shift keeps the fmod argument positive across the cloth, so stripes do
        // not mirror at cx. At x = cx the remainder is 32, which is white; 12 pixels to the right
        // it wraps to 0 and red begins.
        const float stripe = std::fmod(std::fabs(x - cx + 1000.0f), 44.0f) < 22.0f ? 1.0f : 0.0f;
        // A divisor of 7 gives a wave of about 44 pixels, the same as one red and white pair, so
        // the folds keep step with the stripes.
        const float fold = 0.85f + 0.15f * std::sin((x - cx) / 7.0f);
        const float t = (y - clothTop) / (clothBottom - clothTop);
        return shade(mix(white, red, stripe), fold * (1.0f - 0.25f * t));
    });
    Path deck;
    // Filled after the cloth and posts, the deck overlaps the cloth's top by 2 pixels and hides
    // the feet of the posts.
    deck.addRect(cx - halfPlat - 18.0f, platY - 12.0f, halfPlat * 2.0f + 36.0f, 14.0f);
    Path rail;
    rail.addRect(cx - halfPlat - 10.0f, platY - s.h * 0.035f, halfPlat * 2.0f + 20.0f, 7.0f);
    for (int i = 0; i <= 10; ++i) {
        const float x =
            cx - halfPlat - 10.0f + (halfPlat * 2.0f + 20.0f) * static_cast<float>(i) / 10.0f;
        rail.addRect(x - 3.0f, platY - s.h * 0.035f, 6.0f, s.h * 0.035f);
    }
    Path posts;
    // The posts start at roofY, 20 pixels above the roof's lower edge, so the roof painted later
    // hides their tops and no gap can show.
    posts.addRect(cx - halfPlat + 4.0f, roofY, 12.0f, platY - roofY);
    posts.addRect(cx + halfPlat - 16.0f, roofY, 12.0f, platY - roofY);
    s.canvas.fill(posts, shade(timber, 0.8f));
    s.canvas.fill(deck, shade(timber, 0.9f));
    s.canvas.fill(rail, shade(timber, 0.85f));
    Path roof;
    roof.addPolygon({{cx - halfPlat - 50.0f, roofY + 20.0f},
                     {cx + halfPlat + 50.0f, roofY + 20.0f},
                     {cx + halfPlat * 0.3f, roofY - s.h * 0.045f},
                     {cx - halfPlat * 0.3f, roofY - s.h * 0.045f}});
    s.canvas.fill(roof, shade(s.dark, 1.3f));
    // Red lanterns along the platform edge and strings out to the edges of the square.
    const Color paper = mix(red, s.light, 0.2f);
    if (s.has("lantern_string")) {
        // Strings run from the tower out to poles at the edges of the square.
        const float starts[] = {roofY + 10.0f, platY - s.h * 0.035f, platY};
        const float ends[] = {s.h * 0.2f, s.h * 0.32f, s.h * 0.44f};
        for (int side = -1; side <= 1; side += 2) {
            const float sd = static_cast<float>(side);
            for (int k = 0; k < 3; ++k) {
                const Color pc = k % 2 == 0 ? mix(s.light, s.warm, 0.3f) : paper;
                // The top string leaves from under the roof, which overhangs by 50 pixels, and the
                // lower two from the side of the platform cloth. The far ends lie 20 pixels
                // outside the picture, so no string stops in view.
                const float fromX = cx + sd * (k == 0 ? halfPlat + 40.0f : halfPlat + 10.0f);
                lanternString(s, {fromX, starts[k]}, {side < 0 ? -20.0f : s.w + 20.0f, ends[k]},
                              s.h * 0.035f, 6 - k, 32.0f, pc);
            }
        }
    }
    if (s.has("lanterns")) {
        for (int i = 0; i < 7; ++i) {
            // Dividing by 6 for seven lanterns puts the first and last exactly above the
            // platform's two edges.
            const float x = cx - halfPlat + halfPlat * 2.0f * static_cast<float>(i) / 6.0f;
            paperLantern(s, {x, clothBottom + 34.0f}, 56.0f, paper, mix(red, s.light, 0.5f), true);
        }
        paperLantern(s, {cx - halfPlat - 40.0f, roofY + 60.0f}, 60.0f, paper,
                     mix(red, s.light, 0.5f), true);
        paperLantern(s, {cx + halfPlat + 40.0f, roofY + 60.0f}, 60.0f, paper,
                     mix(red, s.light, 0.5f), true);
    }
}

// The wall is painted whole and the opening laid over it, then the altar inside, then rails,
// posts, floor and eave in front. Moving the altar block later would put it in front of the lower
// rail.
void houseFront(Scene& s) {
    // Grandmother's house from the garden: deep eave, shut storm boards, one gap onto the
    // altar room, a veranda, and one white lantern under the eave.
    const float eaveY = s.h * 0.27f;
    const float wallTop = s.h * 0.31f;
    const float verandaY = s.h * 0.64f;
    const float verandaFront = s.h * 0.69f;
    for (int i = 0; i < 6; ++i) {
        // tree() grows to about its size argument, so a base at 0.30h and a size of 0.3h take the
        // crowns nearly to the top of the picture, well above the eave's upper edge at 0.12h.
        tree(s, {s.w * (static_cast<float>(i) / 5.0f), eaveY + s.h * 0.03f}, s.h * 0.3f,
             s.distance(shade(s.dark, 1.3f), 0.2f));
    }
    const Color wood = mix(s.mid, s.dark, 0.2f);
    Path wall;
    wall.addRect(0, wallTop, s.w, verandaY - wallTop);
    s.canvas.fill(wall, [&](float x, float y) {
        const float board = std::fabs(std::sin(x / 11.0f));
        // The noise is stretched nearly five times as far down as across, which reads as upright
        // wood grain. The veranda floor does the opposite to run its grain sideways.
        const float n = s.noise.fractal(x / 25.0f, y / 120.0f, 3);
        return shade(wood, (0.8f + 0.2f * board) * (1.0f + 0.12f * n));
    });
    // The gap in the storm boards: a dark room, the altar glowing gold at the back.
    const float gapL = s.w * 0.36f;
    const float gapR = s.w * 0.64f;
    Path gap;
    // The opening starts 0.02h below wallTop, exactly the height of the top rail that is filled
    // later.
    gap.addRect(gapL, wallTop + s.h * 0.02f, gapR - gapL, verandaY - wallTop - s.h * 0.02f);
    s.canvas.fill(gap, [&](float, float y) {
        return mix(shade(s.dark, 0.6f), shade(s.mid, 0.35f),
                   clamp01((y - wallTop) / (verandaY - wallTop)));
    });
    if (s.has("altar")) {
        const float ax = s.w * 0.5f;
        const float ay = s.h * 0.47f;
        Path cabinet;
        cabinet.addRect(ax - s.w * 0.1f, ay - s.h * 0.08f, s.w * 0.2f, s.h * 0.1f);
        s.canvas.fill(cabinet, shade(s.dark, 0.9f));
        Path inner;
        inner.addRect(ax - s.w * 0.08f, ay - s.h * 0.05f, s.w * 0.16f, s.h * 0.09f);
        s.canvas.fill(inner, mix(s.warm, s.light, 0.2f));
        Path shrine;
        shrine.addPolygon({{ax - s.w * 0.03f, ay + s.h * 0.01f},
                           {ax + s.w * 0.03f, ay + s.h * 0.01f},
                           {ax + s.w * 0.02f, ay - s.h * 0.035f},
                           {ax, ay - s.h * 0.045f},
                           {ax - s.w * 0.02f, ay - s.h * 0.035f}});
        s.canvas.fill(shrine, shade(s.warm, 0.6f));
        for (int k = -1; k <= 1; k += 2) {
            // Despite its name this point is the top of the candle. The flame is centred 8 pixels
            // above it with a vertical radius of 9, so it overlaps the wax by a pixel.
            const Vec2 flame{ax + static_cast<float>(k) * s.w * 0.065f, ay + s.h * 0.004f};
            Path candle;
            candle.addRect(flame.x - 4.0f, flame.y, 8.0f, 30.0f);
            s.canvas.fill(candle, lighten(s.light, 0.3f));
            Path f;
            f.addEllipse({flame.x, flame.y - 8.0f}, 4.0f, 9.0f);
            s.canvas.fill(f, Color{1.0f, 0.85f, 0.55f, 1.0f});
            s.addLight({flame.x, flame.y - 8.0f}, 70.0f, Color{1.0f, 0.75f, 0.4f, 1.0f}, 0.5f);
        }
        s.addLight({ax, ay}, s.w * 0.2f, s.warm, 0.35f);
    }
    // Storm boards: vertical planks with a rail at top and bottom.
    Path rails;
    rails.addRect(0, wallTop, s.w, s.h * 0.02f);
    rails.addRect(0, verandaY - s.h * 0.015f, s.w, s.h * 0.015f);
    s.canvas.fill(rails, shade(wood, 0.6f));
    Path seams;
    for (int i = 0; i < 14; ++i) {
        const float x = s.w * static_cast<float>(i) / 13.0f;
        // Boards would otherwise be drawn across the open room. Of the 14 seams, numbers 5 to 8
        // (0.385w to 0.615w) are dropped and ten remain.
        if (x > gapL - 5.0f && x < gapR + 5.0f) continue;
        seams.addLine({x, wallTop}, {x, verandaY}, 3.0f);
    }
    s.canvas.fill(seams, shade(wood, 0.5f));
    // Posts and the veranda floor.
    Path postsP;
    // The inner two posts are centred 14 pixels outside the opening, half their own width, so
    // their sides are flush with it. Their ends are covered later by the veranda and the eave.
    for (const float x : {s.w * 0.04f, gapL - 14.0f, gapR + 14.0f, s.w * 0.96f})
        postsP.addRect(x - 14.0f, eaveY, 28.0f, verandaFront - eaveY);
    s.canvas.fill(postsP, shade(wood, 0.75f));
    Path veranda;
    veranda.addPolygon({{-20.0f, verandaY},
                        {s.w + 20.0f, verandaY},
                        {s.w + 40.0f, verandaFront},
                        {-40.0f, verandaFront}});
    s.canvas.fill(veranda, [&](float x, float y) {
        const float plank = std::fabs(std::sin((y - verandaY) / 6.0f));
        const float n = s.noise.fractal(x / 120.0f, y / 4.0f, 2);
        return shade(mix(s.mid, s.light, 0.08f), (0.75f + 0.15f * plank) * (1.0f + 0.1f * n));
    });
    Path edge;
    edge.addRect(-40.0f, verandaFront, s.w + 80.0f, s.h * 0.012f);
    s.canvas.fill(edge, shade(wood, 0.55f));
    Path under;
    under.addRect(-40.0f, verandaFront + s.h * 0.012f, s.w + 80.0f, s.h * 0.04f);
    s.canvas.fill(under, shade(s.dark, 0.6f));
    // The eave, seen from below, dark over everything.
    Path eave;
    eave.addPolygon({{-20.0f, s.h * 0.12f},
                     {s.w + 20.0f, s.h * 0.12f},
                     {s.w + 20.0f, eaveY + s.h * 0.01f},
                     {-20.0f, eaveY + s.h * 0.01f}});
    s.canvas.fill(eave, [&](float x, float y) {
        // Rafters are 12 pixels of shadow in every 60. The added 1000 keeps the remainder positive
        // for the part of the eave that begins at x = -20.
        const float rafter = std::fmod(x + 1000.0f, 60.0f) < 12.0f ? 0.75f : 1.0f;
        return shade(mix(s.dark, s.mid, 0.25f * clamp01((y - s.h * 0.12f) / (eaveY - s.h * 0.12f))),
                     rafter);
    });
    Path fascia;
    fascia.addRect(-20.0f, eaveY, s.w + 40.0f, s.h * 0.014f);
    s.canvas.fill(fascia, shade(wood, 0.6f));
    // Garden: moss, gravel and a step stone below the veranda.
    Path garden;
    // The garden starts 0.002h above the lower edge of the dark strip under the veranda, so no
    // background shows between them. Its height of s.h simply carries it past the bottom of the
    // picture.
    garden.addRect(0, verandaFront + s.h * 0.05f, s.w, s.h);
    s.canvas.fill(garden, [&](float x, float y) {
        // Unlike the grounds in the other two scenes, this one darkens towards the viewer, keeping
        // attention on the house.
        const float p = clamp01((y - verandaFront) / (s.h - verandaFront));
        const float n = s.noise.fractal(x / 30.0f, y / 15.0f, 3);
        return shade(mix(s.dark, s.mid, 0.35f), (0.9f - 0.4f * p) * (1.0f + 0.2f * n));
    });
    Path stepStone;
    stepStone.addEllipse({s.w * 0.5f, verandaFront + s.h * 0.075f}, s.w * 0.13f, s.h * 0.02f);
    const Color stone = shade(mix(s.mid, s.light, 0.06f), 0.6f);
    // Shared by the step stone and the two smaller stones. The noise is sampled at canvas
    // coordinates, so the grain differs from stone to stone without a seed.
    auto rough = [&](float x, float y) {
        return shade(stone, 1.0f + 0.2f * s.noise.fractal(x / 18.0f, y / 9.0f, 3));
    };
    s.canvas.fill(stepStone, rough);
    for (int i = 0; i < 2; ++i) {
        Path st;
        st.addEllipse({s.w * (0.45f + 0.12f * static_cast<float>(i % 2)),
                       s.h * (0.83f + 0.06f * static_cast<float>(i))},
                      s.w * (0.08f + 0.02f * static_cast<float>(i)),
                      s.h * (0.012f + 0.004f * static_cast<float>(i)));
        s.canvas.fill(st, [&](float x, float y) { return shade(rough(x, y), 0.8f); });
    }
    // Shrubs in the dark foreground corners.
    for (int side = 0; side < 2; ++side) {
        // The base is below the picture at 1.02h, which hides the foot of the trunk and lets the
        // crown pass for a shrub.
        const float x = side == 0 ? s.w * 0.05f : s.w * 0.95f;
        tree(s, {x, s.h * 1.02f}, s.h * 0.35f, shade(s.dark, 0.9f));
    }
    if (s.has("lamp")) {
        const Color paper = mix(s.light, Color{1, 1, 1, 1}, 0.5f);
        // The 90 pixel offsets for cord and tassel go with the lantern size of 170, so change them
        // together. The cord only hangs downward while 0.09h exceeds 90: a height of 2000 gives it
        // 90 pixels, a height of 1000 none.
        const Vec2 at{s.w * 0.76f, eaveY + s.h * 0.09f};
        Path cord;
        cord.addLine({at.x, eaveY}, {at.x, at.y - 90.0f}, 3.0f);
        s.canvas.fill(cord, shade(s.dark, 0.5f));
        paperLantern(s, at, 170.0f, paper, paper, false);
        // Its tassel.
        Path tassel;
        tassel.addLine({at.x, at.y + 90.0f}, {at.x, at.y + 150.0f}, 5.0f, 2.0f);
        s.canvas.fill(tassel, shade(s.warm, 0.8f));
        s.addLight(at, s.w * 0.5f, paper, 0.3f);
    }
}

}  // namespace assetgen::scenery

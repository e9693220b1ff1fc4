/*
 * Composes a place back to front on one opaque canvas, with the Scene carrying canvas, hints and
 * horizon between the steps. The paint method fixes the horizon, hands over to one of three
 * interiors or to the outdoor composition, then lays light, fog and grading over the result.
 * Outdoors, sky and water come first, one ground next, and foreground pieces last. Later shapes
 * cover earlier ones, so the order of the calls is part of the picture.
 */
#include "assetgen/background_painter.h"

#include <cmath>

#include "assetgen/scene.h"
#include "assetgen/scenery.h"

namespace assetgen {

namespace {

namespace sc = scenery;

// Gives the horizon as a fraction of the height from the top; 0.4 of 1920 is row 768. The first
// match wins, so the order is a ranking: stairs with houses give 0.38, not the 0.3 of houses
// alone.
float horizonFor(const BackgroundEntry& entry) {
    if (entry.has("lens")) return 0.6f;
    if (entry.has("stairs")) return 0.38f;
    if (entry.has("path") && entry.has("houses")) return 0.4f;
    if (entry.has("graves")) return 0.36f;
    if (entry.has("yagura")) return 0.55f;
    if (entry.has("temple_roof")) return 0.5f;
    if (entry.has("cliff")) return 0.5f;
    if (entry.has("waves")) return 0.46f;
    if (entry.has("houses") && !entry.has("path")) return 0.3f;
    return 0.5f;
}

void outdoors(Scene& s) {
    sc::sky(s);
    // Night without the stars hint still gets a thin sky, 90 against 340; fog suppresses both.
    const bool starry = s.has("stars") || s.night;
    if (starry && !s.fogged) sc::stars(s, s.has("stars") ? 340.0f : 90.0f, s.horizonY * 0.95f);
    if (s.has("clouds")) sc::clouds(s);
    const float moonX = s.w * (s.has("cliff") ? 0.84f : 0.76f);
    if (s.has("moon")) sc::moon(s, {moonX, s.h * 0.12f}, s.w * 0.045f);
    if (s.has("sun_low")) sc::sunLow(s, s.w * (s.has("pier") ? 0.3f : 0.42f));

    const bool cape = s.has("cliff");
    if (s.has("sea")) {
        sc::sea(s, s.horizonY, s.h);
        // The reflection repeats the x used for the sun above, 0.3 of the width with a pier and
        // 0.42 without. Change both together or the glitter leaves the sun.
        if (s.has("sun_low"))
            sc::reflection(s, s.w * (s.has("pier") ? 0.3f : 0.42f), s.horizonY + 3.0f, s.h * 0.9f,
                           70.0f, s.light, 0.5f);
        if (s.has("moon"))
            sc::reflection(s, moonX, s.horizonY + 3.0f, s.h * 0.8f, 40.0f, s.light, 0.3f);
    }
    // With a cliff the lighthouse stands on the near cape instead, so the distant one is left out.
    if (s.has("lighthouse") && !cape) {
        const bool lit = s.has("beam");
        sc::farCape(s, s.w * 0.66f, s.w * 1.05f, s.h * (lit ? 0.05f : 0.025f), true, lit);
        if (lit) {
            // The lamp position is rebuilt from the numbers given to farCape: 0.39 is its span,
            // 1.05 minus 0.66, and 0.05 its lit height. It lands at about 0.87 of the width and
            // 276 pixels above the horizon, and must follow changes to that call.
            const Vec2 lamp{s.w * 0.66f + s.w * 0.39f * 0.55f,
                            s.horizonY - s.h * 0.05f * 0.95f - s.h * 0.05f * 2.6f * 0.74f};
            sc::beam(s, lamp, {-s.w * 0.2f, s.horizonY + s.h * 0.12f}, 0.09f, s.light, 0.4f);
        }
    }
    if (s.has("boat")) sc::boat(s, {s.w * 0.2f, s.horizonY + s.h * 0.05f}, s.w * 0.06f);

    // One ground per picture: the cape shuts out the others, then the first matching hint decides.
    // A path beside graves therefore draws no road.
    if (cape) {
        sc::cape(s);
        if (s.has("lighthouse"))
            sc::lighthouse(s, {s.w * 0.36f, s.h * 0.605f}, s.h * 0.44f, s.has("beam"));
        if (s.has("path")) {
            std::vector<Vec2> way;
            // The way starts at the lighthouse's own point and comes toward the viewer. Squaring t
            // bunches the steps in the distance, and at t = 1 the height factor is 1.005, just
            // past the bottom edge, so no gap shows.
            for (int i = 0; i <= 20; ++i) {
                const float t = static_cast<float>(i) / 20.0f;
                way.push_back({s.w * (0.36f + 0.12f * t + 0.14f * t * std::sin(t * 5.0f)),
                               s.h * (0.605f + 0.4f * t * t)});
            }
            for (size_t i = 1; i < way.size(); ++i) {
                const float t = static_cast<float>(i) / 20.0f;
                Path seg;
                seg.addLine(way[i - 1], way[i], 10.0f + 170.0f * t * t);
                s.canvas.fill(seg, [&](float x, float y) {
                    // Flat stones set in the grass, some sunk, some missing.
                    const float n = s.noise.fractal(x / 22.0f, y / 12.0f, 3);
                    const float gaps = smoothstep(-0.2f, 0.2f, s.noise.at(x / 40.0f, y / 25.0f));
                    return withAlpha(
                        shade(mix(s.mid, s.light, 0.1f), (0.55f + 0.25f * t) * (1.0f + 0.2f * n)),
                        0.35f + 0.6f * gaps);
                });
            }
        }
    } else if (s.has("graves")) {
        sc::graveyard(s);
    } else if (s.has("temple_roof")) {
        sc::temple(s);
    } else if (s.has("yagura")) {
        sc::yagura(s);
    } else if (s.has("stairs")) {
        sc::lane(s);
    } else if (s.has("path")) {
        sc::road(s);
    } else if (s.has("houses")) {
        sc::houseFront(s);
    } else if (s.has("trees") || s.has("pines")) {
        sc::treeLine(s, s.horizonY + 4.0f, s.h * 0.1f, s.has("pines"), 0.3f);
    }
    if (s.has("torii")) sc::torii(s, {s.w * 0.5f, s.horizonY + s.h * 0.1f}, s.h * 0.25f);

    // With waves the lantern band ends at 0.76 of the height, above the 0.8 used for an unfogged
    // shore. A pier takes the lantern hint itself further down.
    if (s.has("waves")) {
        sc::shore(s, s.h * (s.fogged ? 0.64f : 0.8f), true);
        if (s.has("lanterns")) sc::floatingLanterns(s, s.horizonY + s.h * 0.03f, s.h * 0.76f, 26);
    } else if (s.has("lanterns") && s.has("sea") && !s.has("pier") && !s.has("graves")) {
        sc::floatingLanterns(s, s.horizonY + s.h * 0.03f, s.h * 0.95f, 26);
    }
    if (s.has("rocks")) {
        // Fog goes between the two far rocks and the three near ones, so this layer veils only the
        // far pair.
        if (s.fogged) {
            sc::rock(s, {s.w * 0.72f, s.h * 0.6f}, s.w * 0.16f, s.h * 0.05f, 0.75f);
            sc::rock(s, {s.w * 0.3f, s.h * 0.655f}, s.w * 0.24f, s.h * 0.07f, 0.5f);
            sc::fog(s, s.horizonY - s.h * 0.1f, s.h * 0.68f, 0.55f);
            sc::rock(s, {s.w * 0.08f, s.h * 0.9f}, s.w * 0.6f, s.h * 0.26f, 0.0f);
            sc::rock(s, {s.w * 0.88f, s.h * 0.8f}, s.w * 0.36f, s.h * 0.13f, 0.15f);
            sc::rock(s, {s.w * 0.62f, s.h * 0.84f}, s.w * 0.12f, s.h * 0.035f, 0.05f);
        } else {
            sc::rock(s, {s.w * 0.15f, s.h * 0.9f}, s.w * 0.35f, s.h * 0.1f, 0.0f);
        }
    }
    if (s.has("pier")) sc::pier(s, s.has("lanterns"));
}

}  // namespace

Canvas BackgroundPainter::paint(const BackgroundEntry& entry) {
    Canvas canvas(kWidth, kHeight, Color{0, 0, 0, 1});
    Scene s(canvas, entry);
    // Must be set before any composing, since outdoors places most of its shapes from the horizon.
    s.horizonY = horizonFor(entry) * s.h;
    if (entry.has("lens")) {
        sc::lampRoom(s);
    } else if (entry.has("cave")) {
        sc::cave(s);
    } else if (entry.has("tatami") || entry.has("ceiling_beams") || entry.has("corridor")) {
        sc::room(s);
    } else {
        outdoors(s);
    }
    sc::lightPass(s, 1.0f);
    // Fog covers what the first light pass did, so light is laid again, stronger, on top. The two
    // bands overlap between 0.42 and 0.6 of the height.
    if (s.fogged) {
        sc::fog(s, 0.0f, s.h * 0.6f, 0.45f);
        sc::fog(s, s.h * 0.42f, s.h * 0.78f, 0.35f);
        sc::lightPass(s, 1.8f);
    }
    sc::grade(s, entry.has("vignette") ? 0.75f : 0.45f);
    return canvas;
}

}  // namespace assetgen

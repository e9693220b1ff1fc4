/*
 * Paints the interface pieces in code, from nothing but a piece's name. paint() compares the name
 * with fixed strings and calls the one drawing function behind it, while pieces() lists the same
 * names with their sizes. A drawing function makes its own canvas, fills paths on it from back to
 * front and returns it, so calls share only the colour constants. The text box, panel and button
 * start from plate(); the others build their own shapes.
 */
#include "assetgen/ui_painter.h"

#include <cmath>

#include "assetgen/rng.h"
#include "assetgen/value_noise.h"

namespace assetgen {

namespace {

const Color kInk{0.045f, 0.05f, 0.08f, 1.0f};
const Color kPaper{0.91f, 0.87f, 0.78f, 1.0f};
const Color kGold{0.91f, 0.69f, 0.3f, 1.0f};

// A translucent dark plate with a thin light edge and a fainter inner line.
void plate(Canvas& c, float radius, float topAlpha, float bottomAlpha, float edgeAlpha) {
    const float w = static_cast<float>(c.width());
    const float h = static_cast<float>(c.height());
    Path body;
    body.addRoundRect(1.0f, 1.0f, w - 2.0f, h - 2.0f, radius);
    // Colour and alpha run together from top to bottom: with alphas 0.7 and 0.84, the middle row
    // gets 0.77.
    c.fill(body, [&](float, float y) {
        const float t = y / h;
        return withAlpha(mix(lighten(kInk, 0.06f), kInk, t),
                         topAlpha + (bottomAlpha - topAlpha) * t);
    });
    Path edge;
    edge.addRoundRect(1.0f, 1.0f, w - 2.0f, h - 2.0f, radius);
    // Inset by 2 on each side and passed with true, this contour cuts the middle out of the first,
    // so the fill leaves a ring and not a second plate.
    edge.addRoundRect(3.0f, 3.0f, w - 6.0f, h - 6.0f, radius - 2.0f, true);
    c.fill(edge, withAlpha(kPaper, edgeAlpha));
    if (h > 60.0f) {
        Path inner;
        // The radii here are 8 and 9 less than the plate's, so a plate taller than 60 needs a
        // radius above 9; the callers pass 26 and 30.
        inner.addRoundRect(10.0f, 10.0f, w - 20.0f, h - 20.0f, radius - 8.0f);
        inner.addRoundRect(11.0f, 11.0f, w - 22.0f, h - 22.0f, radius - 9.0f, true);
        c.fill(inner, withAlpha(kPaper, edgeAlpha * 0.3f));
    }
}

Canvas textbox() {
    Canvas c(1000, 480);
    plate(c, 26.0f, 0.7f, 0.84f, 0.55f);
    // A short rule near the top where a speaker's name can sit.
    Path rule;
    rule.addRect(40.0f, 78.0f, 220.0f, 2.0f);
    c.fill(rule, withAlpha(kGold, 0.45f));
    return c;
}

Canvas tap() {
    Canvas c(48, 48);
    c.glow({24.0f, 26.0f}, 22.0f, kGold, 0.35f, Canvas::Blend::Over);
    Path tri;
    tri.addPolygon({{12.0f, 16.0f}, {36.0f, 16.0f}, {24.0f, 34.0f}});
    c.fill(tri, lighten(kGold, 0.35f));
    return c;
}

Canvas panel() {
    Canvas c(900, 820);
    plate(c, 30.0f, 0.82f, 0.9f, 0.55f);
    // The rule under the question: room above it for two lines of text.
    for (const float y : {190.0f, 192.0f}) {
        Path rule;
        rule.addRect(90.0f, y, 720.0f, 1.0f);
        c.fill(rule, withAlpha(kPaper, 0.25f));
    }
    // Centred at y 191, in the gap between the rules at 190 and 192, and at half of the 900 width.
    // It is filled after them so that it covers their middle.
    Path lamp;
    lamp.addEllipse({450.0f, 191.0f}, 7.0f, 9.0f);
    c.fill(lamp, kGold);
    c.glow({450.0f, 191.0f}, 40.0f, kGold, 0.4f, Canvas::Blend::Add);
    return c;
}

Canvas button() {
    Canvas c(800, 180);
    plate(c, 30.0f, 0.78f, 0.9f, 0.6f);
    // The highlight fades with height: alpha 0.08 at y 12, 0.04 at y 37 and nothing at y 62, where
    // the shape ends.
    Path sheen;
    sheen.addRoundRect(14.0f, 12.0f, 772.0f, 50.0f, 20.0f);
    c.fill(sheen,
           [&](float, float y) { return withAlpha(kPaper, 0.08f * (1.0f - (y - 12.0f) / 50.0f)); });
    return c;
}

Canvas sliderTrack() {
    Canvas c(800, 20);
    Path pill;
    pill.addRoundRect(0.5f, 0.5f, 799.0f, 19.0f, 9.5f);
    c.fill(pill, withAlpha(kInk, 0.65f));
    Path edge;
    edge.addRoundRect(0.5f, 0.5f, 799.0f, 19.0f, 9.5f);
    edge.addRoundRect(2.0f, 2.0f, 796.0f, 16.0f, 8.0f, true);
    c.fill(edge, withAlpha(kPaper, 0.35f));
    return c;
}

Canvas sliderFill() {
    Canvas c(800, 20);
    Path pill;
    // The same rectangle as the inner contour of the track's edge, so the fill sits exactly inside
    // that ring when the two are laid over each other. Change both together.
    pill.addRoundRect(2.0f, 2.0f, 796.0f, 16.0f, 8.0f);
    c.fill(pill, [&](float x, float y) {
        const float t = x / 800.0f;
        const Color base = mix(shade(kGold, 0.75f), lighten(kGold, 0.2f), t);
        return withAlpha(mix(lighten(base, 0.25f), base, y / 20.0f), 0.95f);
    });
    return c;
}

Canvas resultBackdrop() {
    Canvas c(1080, 1920, Color{0, 0, 0, 1});
    // Noise and lantern positions are both seeded from this fixed name, not from a clock or a
    // caller.
    const ValueNoise noise(hashName("ui_result"));
    Rng rng = Rng::forName("ui_result");
    const Color top{0.03f, 0.035f, 0.07f, 1};
    const Color low{0.09f, 0.085f, 0.14f, 1};
    const float horizon = 1920.0f * 0.62f;
    c.paintAll([&](float x, float y) {
        if (y < horizon) {
            const float t = y / horizon;
            const float n = noise.fractal(x / 600.0f, y / 70.0f, 3);
            return shade(mix(top, low, t * t), 1.0f + 0.05f * n);
        }
        const float d = (y - horizon) / (1920.0f - horizon);
        // Perspective for the ripples: d is 0 at the horizon and 1 at the bottom. The second
        // coordinate falls from about 33 to about 1, packing ripples tightly far away, and 0.03
        // keeps the division finite at d = 0.
        const float n = noise.fractal(x / (60.0f + 400.0f * d), 1.0f / (d + 0.03f), 2);
        return shade(mix(shade(low, 0.9f), shade(top, 0.7f), d), 1.0f + 0.12f * n);
    });
    // Lanterns drifting out on the dark water, far and few.
    for (int i = 0; i < 14; ++i) {
        const float t = rng.uniform();
        // Squaring t gathers lanterns near the horizon, while size grows with plain t. For t = 0.5
        // the lantern is 150 lower than the nearest-horizon row and s is 10. The draws come from
        // one sequence, so adding or reordering one moves the lanterns after it.
        const float y = horizon + 20.0f + t * t * 600.0f;
        const float x = rng.uniform(80.0f, 1000.0f);
        const float s = 3.0f + 14.0f * t;
        c.glow({x, y}, s * 6.0f, kGold, 0.35f);
        Path p;
        p.addRect(x - s * 0.4f, y - s, s * 0.8f, s);
        c.fill(p, lighten(kGold, 0.4f));
        // Five reflections step down by 0.4 s, each shifted sideways at random, with alpha falling
        // from 0.25 to 0.05.
        for (int k = 1; k < 6; ++k) {
            Path r;
            r.addEllipse({x + rng.gaussian() * s * 0.3f, y + s * 0.4f * static_cast<float>(k)},
                         s * 0.8f, 0.8f + s * 0.05f);
            c.fill(r, withAlpha(kGold, 0.25f / static_cast<float>(k)), Canvas::Blend::Add);
        }
    }
    // Darkens the edges last, so lanterns dim along with the water. Brightness is untouched within
    // 0.4 of the centre and falls to 0.45 at 1.2.
    c.recolor([&](Color px, float x, float y) {
        const float dx = (x - 540.0f) / 700.0f;
        const float dy = (y - 900.0f) / 1150.0f;
        return shade(px, 1.0f - 0.55f * smoothstep(0.4f, 1.2f, std::sqrt(dx * dx + dy * dy)));
    });
    return c;
}

Canvas checkpoint() {
    Canvas c(80, 80);
    c.glow({40.0f, 42.0f}, 38.0f, kGold, 0.4f, Canvas::Blend::Over);
    Path body;
    body.addEllipse({40.0f, 42.0f}, 15.0f, 20.0f);
    c.fill(body, [&](float x, float y) {
        const float dx = (x - 40.0f) / 15.0f;
        const float dy = (y - 42.0f) / 20.0f;
        // The sum is 0 at the centre and 1 on the ellipse's rim; the clamp holds pixels sampled
        // just outside it at plain gold.
        return mix(lighten(kGold, 0.6f), kGold, std::min(1.0f, dx * dx + dy * dy));
    });
    Path caps;
    caps.addRoundRect(31.0f, 19.0f, 18.0f, 5.0f, 1.5f);
    caps.addRoundRect(31.0f, 60.0f, 18.0f, 5.0f, 1.5f);
    caps.addRect(39.0f, 10.0f, 2.0f, 9.0f);
    c.fill(caps, kInk);
    return c;
}

}  // namespace

const std::vector<UiPainter::Piece>& UiPainter::pieces() {
    // These sizes repeat the canvas sizes in the drawing functions, so a change to one needs the
    // other.
    static const std::vector<Piece> list = {
        {"ui_textbox", 1000, 480}, {"ui_tap", 48, 48},           {"ui_panel", 900, 820},
        {"ui_button", 800, 180},   {"ui_slider_track", 800, 20}, {"ui_slider_fill", 800, 20},
        {"ui_result", 1080, 1920}, {"ui_checkpoint", 80, 80},
    };
    return list;
}

std::optional<Canvas> UiPainter::paint(const std::string& name) {
    if (name == "ui_textbox") return textbox();
    if (name == "ui_tap") return tap();
    if (name == "ui_panel") return panel();
    if (name == "ui_button") return button();
    if (name == "ui_slider_track") return sliderTrack();
    if (name == "ui_slider_fill") return sliderFill();
    if (name == "ui_result") return resultBackdrop();
    if (name == "ui_checkpoint") return checkpoint();
    return std::nullopt;
}

}  // namespace assetgen

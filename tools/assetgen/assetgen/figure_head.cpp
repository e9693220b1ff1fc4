/*
 * Paints a figure's head onto a canvas in layers. `FaceLook::of` turns the expression into numbers
 * once, when the painter is built; `backHair`, `head`, `face` and `frontHair` then lay down the
 * layers, and `face` places the features and hands them to `eye`, `brow`, `mouth` and `wrinkles`.
 * Later fills cover earlier ones, so the layers belong in that order. Sizes are fractions of the
 * rig's `hh` and `headHalf`, so the head scales as a whole; y grows downward, and `dir_` is the
 * side the face turns to.
 */
#include "assetgen/figure_head.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

Color rgb(float r, float g, float b) {
    return Color{r, g, b, 1.0f};
}

// A quadratic curve from `a` to `b`, with the control point `c` in the middle of the argument
// list. The curve is only pulled toward `c`: at t = 0.5 the point is a quarter `a`, half `c` and a
// quarter `b`.
Vec2 quadAt(Vec2 a, Vec2 c, Vec2 b, float t) {
    const float u = 1.0f - t;
    return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
}

// Gives n + 1 points, both ends included. `n` must be at least 1, as it is the divisor.
std::vector<Vec2> quadPoints(Vec2 a, Vec2 c, Vec2 b, int n) {
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) out.push_back(quadAt(a, c, b, static_cast<float>(i) / static_cast<float>(n)));
    return out;
}

// A stroke along points whose width runs from w0 to w1.
void taper(Path& p, const std::vector<Vec2>& pts, float w0, float w1) {
    // Each piece ends at the width the next one starts with, so the stroke has no steps: three
    // points with widths 2 to 1 give pieces 2 to 1.5 and 1.5 to 1. Writing the test as `i + 1 <
    // size` keeps an empty list from wrapping around; fewer than two points add nothing.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(pts.size() - 1);
        p.addLine(pts[i], pts[i + 1], w0 + (w1 - w0) * t0, w0 + (w1 - w0) * t1);
    }
}

}  // namespace

// Each branch sets only what differs from the defaults, and an expression not named here keeps
// them all. Signs matter when tuning: positive `mouthCurve` lifts the mouth's corners, positive
// `browInner` lifts the inner brow ends, positive `slant` drops the outer eye corners, and
// positive `gazeY` looks down. Positive `browTilt` and `mouthSkew` raise the side at the picture's
// right.
FaceLook FaceLook::of(const FigureEntry& entry, const FigureRig& rig) {
    FaceLook f;
    const std::string& e = entry.expression;
    if (e == "calm") {
        f.open = 0.8f;
        f.mouthCurve = 0.35f;
        f.lowerLift = 0.1f;
    } else if (e == "smile") {
        f.open = 0.7f;
        f.lowerLift = 0.35f;
        f.mouthCurve = 1.0f;
        f.browRaise = 0.2f;
        f.blush = entry.sex == "female" || rig.child;
    } else if (e == "grin") {
        f.open = 0.55f;
        // At 0.5 the lower lid's control point sits only 0.1 of the eye's height unit below its
        // centre before scaling, against 1.2 with no lift, which gives the narrowed eye.
        f.lowerLift = 0.5f;
        f.mouthCurve = 1.0f;
        f.mouthOpen = 0.55f;
        f.mouthWidth = 1.35f;
        f.teeth = true;
        f.browRaise = 0.3f;
    } else if (e == "shy") {
        f.open = 0.6f;
        f.gazeY = 0.8f;
        f.gazeX = -0.4f;
        f.mouthCurve = 0.4f;
        f.mouthWidth = 0.8f;
        f.browInner = 0.4f;
        f.blush = true;
    } else if (e == "worry") {
        f.open = 0.95f;
        f.slant = 0.35f;
        f.browInner = 0.9f;
        f.mouthCurve = -0.45f;
        f.mouthWidth = 0.8f;
        // Just over the 0.05 below which `mouth` draws a closed line, so the lips are slightly
        // parted.
        f.mouthOpen = 0.08f;
        f.gazeY = 0.2f;
    } else if (e == "fear") {
        f.open = 1.3f;
        f.iris = 0.72f;
        f.browInner = 1.0f;
        f.browRaise = 0.9f;
        f.mouthOpen = 0.5f;
        f.mouthWidth = 0.85f;
        f.mouthCurve = -0.3f;
    } else if (e == "anger") {
        f.open = 0.95f;
        f.slant = -0.55f;
        f.browInner = -1.2f;
        f.mouthCurve = -0.8f;
        f.mouthOpen = 0.42f;
        f.mouthWidth = 1.2f;
        f.teeth = true;
    } else if (e == "stern") {
        f.open = 0.72f;
        f.slant = -0.3f;
        f.browInner = -0.8f;
        f.mouthCurve = -0.55f;
    } else if (e == "sad") {
        f.open = 0.75f;
        f.slant = 0.6f;
        f.browInner = 1.0f;
        f.mouthCurve = -0.6f;
        f.mouthWidth = 0.85f;
        f.gazeY = 0.4f;
    } else if (e == "grief") {
        f.open = 0.55f;
        f.slant = 0.8f;
        f.browInner = 1.3f;
        f.mouthCurve = -0.9f;
        f.mouthOpen = 0.25f;
        f.tears = true;
        f.gazeY = 0.5f;
    } else if (e == "wary") {
        f.open = 0.62f;
        f.gazeX = 0.85f;
        f.browInner = -0.45f;
        f.browTilt = 0.5f;
        f.mouthSkew = -0.3f;
        f.mouthCurve = -0.15f;
    } else if (e == "sly") {
        f.open = 0.5f;
        f.lowerLift = 0.3f;
        f.browTilt = 0.8f;
        f.mouthCurve = 0.5f;
        f.mouthSkew = 0.9f;
        f.mouthWidth = 1.25f;
        f.gazeY = -0.5f;
    } else if (e == "stare") {
        f.open = 1.25f;
        f.iris = 0.6f;
        // Without shine `eye` leaves out the pupil and the glints and makes the iris nearly black.
        f.shine = false;
        f.browRaise = 0.3f;
    } else if (e == "blank") {
        f.open = 0.8f;
        f.shine = false;
    }
    // A rig that looks up strongly overrides the expression's own vertical gaze.
    if (rig.lookY < -0.3f) f.gazeY = -0.8f;
    // The rig's sideways look applies only where the expression has set none, so "shy" with -0.4
    // and "wary" with 0.85 keep their glance.
    if (rig.lookX != 0.0f && f.gazeX == 0.0f) f.gazeX = rig.lookX;
    return f;
}

HeadPainter::HeadPainter(Canvas& canvas, const FigureEntry& entry, const FigureRig& rig,
                         Color skin, Color hair)
    : c_(canvas), entry_(entry), r_(rig), look_(FaceLook::of(entry, rig)), skin_(skin),
      hair_(hair), ink_(rgb(0.09f, 0.07f, 0.08f)) {
    female_ = entry.sex == "female";
    // Age sets only the old look; the child's proportions come from the rig's flag and not from
    // `entry.age`.
    old_ = entry.age >= 60;
    child_ = rig.child;
    // The drawing code needs -1 or 1 here, for the picture's left or right. At 0 `face` would put
    // both eyes on the same point.
    dir_ = rig.faceDir;
}

// How far the face is turned, without the side, which is in `dir_`. The rig's turn is amplified
// and then capped: 0.4 gives 0.46, while 0.6 would give 0.69 and is held at 0.6. Only the view
// over the shoulder goes further, to a fixed 0.8.
float HeadPainter::faceTurn() const {
    if (entry_.view == "over_shoulder") return 0.8f;
    return std::min(0.6f, r_.turn * 1.15f);
}

// The middle line of the features. It slides toward the turned side by at most 0.33 of the half
// width at the ordinary cap of 0.6, and by 0.44 over the shoulder.
float HeadPainter::featureX() const {
    return r_.head.x + static_cast<float>(dir_) * r_.headHalf * 0.55f * faceTurn();
}

// Colours one point of hair from three parts: thin strands from a sine whose phase shifts with
// height, a soft highlight left of the middle and above the brow, and a falloff toward the right.
// The strands vary brightness from 0.92 to 1.04; the falloff runs from 1.08 at the left edge to
// 0.78 at the right, in keeping with the skin, which is also lit from the left.
Color HeadPainter::hairShade(Color c, float x, float y) const {
    const float hh = r_.hh;
    const Vec2 hc = r_.head;
    const float strand = std::fabs(std::sin((x - hc.x) / (hh * 0.03f) + y / (hh * 0.25f)));
    const float shine =
        std::exp(-std::pow((y - (hc.y - hh * 0.36f)) / (hh * 0.03f), 2.0f)) *
        std::exp(-std::pow((x - (hc.x - r_.headHalf * 0.35f)) / (r_.headHalf * 0.4f), 2.0f)) * 0.22f;
    const float u = clamp01((x - (hc.x - r_.headHalf * 1.3f)) / (r_.headHalf * 2.6f));
    return mix(shade(c, (0.92f + 0.12f * strand) * (1.08f - 0.3f * u * u)), lighten(c, 0.5f), shine);
}

// Paints the hair that hangs behind the head, so it has to go down before the skull, which then
// covers its middle. Styles without a branch here have no hair behind the head and draw nothing.
void HeadPainter::backHair() {
    const std::string& h = entry_.silhouette.hair;
    const float hh = r_.hh;
    const Vec2 hc = r_.head;
    const float hw = r_.headHalf;
    const bool wet = entry_.silhouette.has("wet");
    // Hair, ears and skull are all turned by this same angle about the head's centre, which keeps
    // them fitted together when the head tilts.
    const Affine tilt = Affine::rotate(r_.headTilt, hc);
    auto fillHair = [&](const Path& p) {
        c_.fill(p.transformed(tilt), [&](float x, float y) { return hairShade(hair_, x, y); });
    };
    if (h == "long") {
        // A height on the canvas, not a length: the ends lie 1.75 head heights below the shoulder
        // line, or 1.1 for a child.
        const float len = r_.shoulderY + hh * (child_ ? 1.1f : 1.75f);
        const float half = hw * 1.25f;
        Path p;
        p.moveTo({hc.x - half, hc.y - hh * 0.1f});
        p.cubicTo({hc.x - half * 1.05f, hc.y - hh * 0.8f}, {hc.x + half * 1.05f, hc.y - hh * 0.8f},
                  {hc.x + half, hc.y - hh * 0.1f});
        p.lineTo({hc.x + half * 1.3f, len - hh * 0.2f});
        const int strands = 11;
        // Walks the lower edge from right to left. Even points hang lower than odd ones, which
        // makes ragged ends: dry hair drops by 0.1 and 0.03 of the head height in turn, wet hair
        // by 0.35 and 0.105. The sine raises the middle of the edge a little.
        for (int i = 0; i <= strands; ++i) {
            const float t = static_cast<float>(i) / strands;
            const float x = hc.x + half * 1.3f - t * half * 2.6f;
            const float drop = (wet ? 0.35f : 0.1f) * hh * (i % 2 == 0 ? 1.0f : 0.3f);
            p.lineTo({x, len + drop - hh * 0.12f * std::sin(t * 3.14159f)});
        }
        p.close();
        fillHair(p);
    } else if (h == "bob" || h == "medium" || h == "swept") {
        // The mass behind the head, down to the chin or the nape.
        float bottom = hc.y + hh * (female_ ? 0.55f : 0.36f);
        // These two replace the value above, so the choice by sex remains only for "medium".
        if (h == "bob") bottom = hc.y + hh * 0.5f;
        if (h == "swept") bottom = hc.y + hh * 0.16f;  // cut short at the nape
        const float half = hw * (h == "bob" ? 1.3f : (h == "swept" ? 1.1f : 1.18f));
        Path p;
        // A dome over the crown, then sides that draw in to 0.85 of the half width at a flat lower
        // edge.
        p.moveTo({hc.x - half, hc.y - hh * 0.1f})
            .cubicTo({hc.x - half * 1.05f, hc.y - hh * 0.8f}, {hc.x + half * 1.05f, hc.y - hh * 0.8f},
                     {hc.x + half, hc.y - hh * 0.1f})
            .quadTo({hc.x + half * 1.02f, bottom - hh * 0.1f}, {hc.x + half * 0.85f, bottom})
            .lineTo({hc.x - half * 0.85f, bottom})
            .quadTo({hc.x - half * 1.02f, bottom - hh * 0.1f}, {hc.x - half, hc.y - hh * 0.1f})
            .close();
        fillHair(p);
    } else if (h == "tied") {
        // A high tail behind the head, showing past the side the face turns from.
        const float side = dir_ > 0 ? -1.0f : 1.0f;
        // Starts inside the skull's outline, at 0.75 of its half width, so that the head painted
        // later hides where the tail begins.
        const Vec2 root{hc.x + side * hw * 0.75f, hc.y - hh * 0.3f};
        Path tail;
        // The first curve runs down the outside to the tip, 1.55 head heights below the root; the
        // second comes back up the inside. Multiplying by `side` mirrors the shape.
        tail.moveTo({root.x - side * hw * 0.2f, root.y - hh * 0.05f})
            .cubicTo({root.x + side * hh * 0.5f, root.y - hh * 0.05f},
                     {root.x + side * hh * 0.55f, root.y + hh * 0.9f},
                     {root.x + side * hh * 0.25f, root.y + hh * 1.55f})
            .cubicTo({root.x + side * hh * 0.2f, root.y + hh * 1.0f},
                     {root.x + side * hh * 0.0f, root.y + hh * 0.5f},
                     {root.x - side * hw * 0.25f, root.y + hh * 0.2f})
            .close();
        fillHair(tail);
        Path tie;
        // Filled after the tail so that the band lies over the hair.
        tie.addEllipse({root.x + side * hh * 0.06f, root.y + hh * 0.02f}, hh * 0.06f, hh * 0.05f);
        c_.fill(tie.transformed(tilt), shade(entry_.accentColor, 0.7f));
    }
}

// Works from back to front: neck, shadow under the chin, ears, then the skull. The skull hides the
// top of the neck and the inner part of the ears, so neither needs a fitted edge.
void HeadPainter::head() {
    const float hh = r_.hh;
    const Vec2 hc = r_.head;
    const float hw = r_.headHalf;
    const float t = faceTurn();
    const float d = static_cast<float>(dir_);
    const Affine tilt = Affine::rotate(r_.headTilt, hc);
    const std::string& h = entry_.silhouette.hair;
    // Neck, a little narrower for women and children.
    const float neckHalf = hh * (female_ ? 0.12f : (child_ ? 0.13f : 0.16f));
    Path neck;
    // The top starts behind the face, well above the chin at 0.5. The height works out so that the
    // rectangle ends 0.1 head heights below `neckY`, overlapping what joins on there.
    neck.addRect(hc.x - neckHalf + d * t * hw * 0.1f, hc.y + hh * 0.2f, neckHalf * 2.0f,
                 r_.neckY - hc.y - hh * 0.1f);
    c_.fill(neck, [&](float x, float) {
        const float u = clamp01((x - (hc.x - neckHalf)) / (2 * neckHalf));
        return shade(skin_, 0.86f - 0.12f * u);
    });
    Path chinShadow;
    // Centred at chin height, so the skull painted over it leaves only the lower half showing on
    // the neck.
    chinShadow.addEllipse({hc.x + d * t * hw * 0.2f, hc.y + hh * 0.5f}, hw * 0.55f, hh * 0.07f);
    c_.fill(chinShadow, withAlpha(shade(skin_, 0.55f), 0.35f));

    // Ears show where the hair leaves them.
    const bool earsShow = h == "short" || h == "cropped" || h == "spiky" || h == "none" ||
                          h == "bun" || h == "tied";
    if (earsShow) {
        Path ears;
        for (int s = -1; s <= 1; s += 2) {
            const float sd = static_cast<float>(s);
            const bool far = s == dir_;
            // The ear on the side the face turns to disappears past a turn of 0.3, which is a rig
            // turn of about 0.26. Up to then both ears slide inward, the far one faster.
            if (far && t > 0.3f) continue;
            const float x = hc.x + sd * hw * (far ? 0.98f - 0.3f * t : 0.98f - 0.25f * t);
            ears.addEllipse({x, hc.y + hh * 0.06f}, hw * 0.15f, hh * 0.11f);
        }
        c_.fill(ears.transformed(tilt), shade(skin_, 0.9f));
    }

    // The skull and face: round at the temples, the jaw narrowing to the chin, the far
    // cheek drawn in when the head turns.
    const float jaw = hw * (child_ ? 0.7f : (female_ ? 0.5f : 0.62f));
    const float top = hc.y - hh * 0.5f;
    const float chinY = hc.y + hh * 0.5f;
    // The chin moves toward the turned side more than the crown does, 0.45 against 0.1 of the half
    // width, which is what makes the head look turned and not just shifted.
    const float chinX = hc.x + d * t * hw * 0.45f;
    // Half width for one side of the skull. At a turn of 0.6 the far side shrinks to about 0.90
    // and the near side grows to about 1.02.
    auto width = [&](int s) { return hw * (s == dir_ ? 1.0f - 0.16f * t : 1.0f + 0.03f * t); };
    const float wl = width(-1), wr = width(1);
    Path skull;
    // The outline goes from the crown down the right side to the chin and back up the left. It
    // ends on its starting point, so closing it adds no visible edge.
    skull.moveTo({hc.x + d * t * hw * 0.1f, top})
        .cubicTo({hc.x + wr * 0.7f, top}, {hc.x + wr * 1.02f, hc.y - hh * 0.32f},
                 {hc.x + wr, hc.y + hh * 0.02f})
        .cubicTo({hc.x + wr * 0.97f, hc.y + hh * 0.28f}, {chinX + jaw * (wr / hw), chinY - hh * 0.04f},
                 {chinX, chinY})
        .cubicTo({chinX - jaw * (wl / hw), chinY - hh * 0.04f}, {hc.x - wl * 0.97f, hc.y + hh * 0.28f},
                 {hc.x - wl, hc.y + hh * 0.02f})
        .cubicTo({hc.x - wl * 1.02f, hc.y - hh * 0.32f}, {hc.x - wl * 0.7f, top},
                 {hc.x + d * t * hw * 0.1f, top})
        .close();
    // For this view the fill below uses `smoothstep` with its edges reversed: the light is full up
    // to 0.3 of the way across from the left, then falls to 0.42 of itself by 0.62.
    const bool shadowed = entry_.view == "over_shoulder";
    c_.fill(skull.transformed(tilt), [&](float x, float y) {
        const float u = clamp01((x - (hc.x - hw)) / (2.0f * hw));
        // Light from the left: the factor goes from 1.06 at the left edge, through 1.0 in the
        // middle, to 0.82 at the right.
        float f = 1.06f - 0.24f * u * u;
        // The cheek turned from the light.
        if (t > 0.0f && dir_ > 0) f *= 1.0f - 0.18f * t * smoothstep(0.55f, 1.0f, u);
        // Turned back over the shoulder, the face is half in shadow.
        if (shadowed) f *= 0.42f + 0.58f * smoothstep(0.62f, 0.3f, u);
        // Darkens the skin by up to 8 percent toward the chin to round the lower face.
        const float chin = smoothstep(hc.y + hh * 0.22f, hc.y + hh * 0.5f, y);
        return shade(skin_, f * (1.0f - 0.08f * chin));
    });
    if (entry_.silhouette.hair == "none") {
        // A shaven crown keeps a blue shadow of the hair.
        Path crown;
        crown.addEllipse({hc.x, hc.y - hh * 0.28f}, hw * 0.95f, hh * 0.24f);
        c_.fill(crown.transformed(tilt), withAlpha(rgb(0.45f, 0.5f, 0.58f), 0.16f));
    }
}

// Draws one eye around its centre `e`. `side` is -1 for the eye at the picture's left and 1 for
// the right, which puts the inner corner toward the nose. `ew` must already be narrowed for a far
// eye; `squeeze` repeats that factor for the iris and the line width.
void HeadPainter::eye(Vec2 e, float ew, float eh, int side, float squeeze) {
    const float hh = r_.hh;
    const float s = static_cast<float>(side);
    const FaceLook& L = look_;
    const float open = std::max(0.0f, L.open);
    const Vec2 inner{e.x - s * ew, e.y + eh * (0.15f - 0.25f * L.slant)};
    const Vec2 outer{e.x + s * ew, e.y + eh * (0.15f + 0.55f * L.slant)};
    // A control point, not the lid itself, which rises only about halfway to it. With `open` at 1
    // and no slant the corners lie at +0.15 of `eh` and this point at -1.55, so the lid peaks at
    // -0.7.
    const Vec2 up{e.x + s * ew * 0.12f, e.y - eh * 1.55f * open};
    const Vec2 low{e.x - s * ew * 0.05f,
                   e.y + eh * (1.2f - 2.2f * L.lowerLift) * std::max(open, 0.45f)};
    const float lidW = hh * (female_ ? 0.026f : 0.021f) * (0.6f + 0.4f * squeeze);
    if (open < 0.25f) {
        // Shut: an arc of lashes.
        Path arc;
        // The arc bends upward when the lower lid is raised, as in a smile, and hangs down
        // otherwise.
        taper(arc, quadPoints(inner, {e.x, e.y + (L.lowerLift > 0 ? -eh : eh) * 0.9f}, outer, 10),
              lidW * 0.5f, lidW);
        c_.fill(arc, ink_);
        return;
    }
    Path almond;
    almond.moveTo(inner).quadTo(up, outer).quadTo(low, inner).close();
    // A full sideways gaze moves the iris by 0.38 of the eye's half width. It may slide under a
    // lid, because only the almond shape is filled.
    const Vec2 ic{e.x + L.gazeX * ew * 0.38f, e.y + eh * 0.12f + L.gazeY * eh * 0.4f};
    const float ir = ew * (child_ ? 0.6f : 0.54f) * L.iris;
    const bool dead = entry_.layer == "K";
    const bool empty = !L.shine;
    Color irisDark = rgb(0.2f, 0.12f, 0.09f);
    Color irisLight = rgb(0.46f, 0.3f, 0.2f);
    if (dead) {
        irisDark = rgb(0.24f, 0.24f, 0.26f);
        irisLight = rgb(0.5f, 0.52f, 0.55f);
    }
    // Tested after the grey colours for layer "K", so an eye without shine is nearly black there
    // too.
    if (empty) {
        irisDark = rgb(0.1f, 0.1f, 0.1f);
        irisLight = rgb(0.16f, 0.15f, 0.15f);
    }
    const float lidTop = e.y - eh * 1.2f * open;
    c_.fill(almond, [&](float x, float y) {
        // `ir` already follows the narrowed `ew`. Dividing by `squeeze` again, across only, turns
        // a far eye's iris into an upright ellipse.
        const float dx = (x - ic.x) / (ir * squeeze);
        const float dy = (y - ic.y) / (ir * 1.08f);
        const float dd = std::sqrt(dx * dx + dy * dy);
        const float lidShadow = 0.78f + 0.22f * smoothstep(lidTop, lidTop + eh * 0.9f, y);
        // The tests go from the middle outward: pupil to 0.42 of the radius, iris to 1, with a
        // darker rim from 0.82, and the white beyond. An eye without shine skips the first test,
        // so its iris runs right through the centre.
        if (dd < 0.42f && !empty) return shade(rgb(0.04f, 0.03f, 0.03f), lidShadow);
        if (dd < 1.0f) {
            const float v = clamp01((y - (ic.y - ir)) / (2 * ir));
            Color c = mix(irisDark, irisLight, v);
            if (dd > 0.82f) c = shade(c, 0.7f);
            return shade(c, lidShadow);
        }
        return shade(rgb(0.96f, 0.95f, 0.93f), lidShadow);
    });
    // The upper lid, heavier toward the outer corner; lashes flick out on the women.
    Path lid;
    taper(lid, quadPoints(inner, up, outer, 12), lidW * 0.55f, lidW * 1.25f);
    if (female_ && !old_) {
        lid.addLine(outer, {outer.x + s * ew * 0.35f, outer.y - eh * 0.6f}, lidW * 0.9f, lidW * 0.3f);
        const Vec2 mid = quadAt(inner, up, outer, 0.8f);
        lid.addLine(mid, {mid.x + s * ew * 0.28f, mid.y - eh * 0.75f}, lidW * 0.7f, lidW * 0.25f);
    }
    c_.fill(lid, ink_);
    Path lower;
    // Starts 15 percent of the way along so that the inner corner stays free of a hard line.
    taper(lower, quadPoints(lerp(inner, outer, 0.15f), low, outer, 8), lidW * 0.2f, lidW * 0.45f);
    c_.fill(lower, withAlpha(shade(skin_, 0.45f), old_ || L.tears ? 0.7f : 0.45f));
    // Painted last, over the iris and lids. The larger glint sits at the upper left, the side the
    // light comes from, and a small one lies opposite.
    if (L.shine && open > 0.3f) {
        Path glint;
        glint.addEllipse({ic.x - ir * 0.32f, ic.y - ir * 0.38f}, ir * 0.26f, ir * 0.26f);
        glint.addEllipse({ic.x + ir * 0.3f, ic.y + ir * 0.35f}, ir * 0.11f, ir * 0.11f);
        c_.fill(glint, withAlpha(Color{1, 1, 1, 1}, L.tears ? 0.95f : 0.85f));
    }
}

// Takes the full eye width even for a far eye; `squeeze` then shortens only the outer end.
void HeadPainter::brow(Vec2 e, float ew, int side, float squeeze) {
    const float hh = r_.hh;
    const float s = static_cast<float>(side);
    const FaceLook& L = look_;
    // `browRaise` lifts both brows alike, while `browTilt` is multiplied by the side and so moves
    // them in opposite directions: at 0.5 one goes up and the other down by 0.0125 head heights.
    const float baseY = e.y - hh * 0.11f - L.browRaise * hh * 0.04f - s * L.browTilt * hh * 0.025f;
    const Vec2 inner{e.x - s * ew * 0.95f, baseY - L.browInner * hh * 0.035f + hh * 0.008f};
    const Vec2 outer{e.x + s * ew * 1.15f * squeeze, baseY + hh * 0.012f + L.browInner * hh * 0.012f};
    // The control point is placed above whichever end is higher, so the brow keeps its arch
    // however steeply the expression slopes it.
    const Vec2 mid{lerp(inner, outer, 0.45f).x, std::min(inner.y, outer.y) - hh * 0.014f};
    Path b;
    const float w = hh * (female_ || child_ ? 0.02f : 0.032f) * (old_ && !female_ ? 1.2f : 1.0f);
    taper(b, quadPoints(inner, mid, outer, 8), w, w * 0.45f);
    // Without hair there is no hair colour to follow, so a fixed dull brown is used.
    Color c = entry_.silhouette.hair == "none" ? rgb(0.35f, 0.33f, 0.32f) : shade(hair_, 0.9f);
    c_.fill(b, withAlpha(c, 0.92f));
}

// Draws either a closed line with a hint of lower lip, or an open shape with its inside, depending
// on `mouthOpen`. `mw` is the half width.
void HeadPainter::mouth(Vec2 m, float mw) {
    const float hh = r_.hh;
    const FaceLook& L = look_;
    const float lift = L.mouthCurve * hh * 0.032f;
    // A smile with curve 1 raises both corners by 0.032 head heights. Skew then moves them
    // unequally, the right by 0.03 and the left by 0.008 the other way, for a one-sided mouth.
    const Vec2 left{m.x - mw, m.y - lift + L.mouthSkew * hh * 0.008f};
    const Vec2 right{m.x + mw, m.y - lift - L.mouthSkew * hh * 0.03f};
    const Color lineC = rgb(0.42f, 0.18f, 0.17f);
    if (L.mouthOpen < 0.05f) {
        Path line;
        // The control point goes down as the corners go up, and the other way round for a negative
        // curve, so one number bends the whole line.
        taper(line, quadPoints(left, {m.x, m.y + lift * 0.9f}, right, 10), hh * 0.012f, hh * 0.012f);
        line.addEllipse({m.x, m.y}, mw * 0.25f, hh * 0.009f);
        c_.fill(line, withAlpha(lineC, 0.85f));
        Path lip;
        lip.addEllipse({m.x, m.y + hh * 0.035f}, mw * 0.5f, hh * 0.012f);
        c_.fill(lip, withAlpha(female_ && !old_ ? rgb(0.8f, 0.42f, 0.42f) : shade(skin_, 0.7f),
                               female_ && !old_ ? 0.45f : 0.35f));
        return;
    }
    // Open: the upper edge follows the corners, the lower drops with how far it opens.
    const float drop = L.mouthOpen * hh * 0.17f;
    // When the corners turn down the upper edge is pulled up, so the shape stays open in the
    // middle. For "anger" the drop is about 0.071 head heights, which puts this point about 0.020
    // above the mouth's centre and the lower one about 0.056 below.
    const Vec2 upC{m.x, m.y - lift * 0.2f - (L.mouthCurve < 0 ? drop * 0.35f : 0.0f)};
    const Vec2 lowC{m.x, m.y + drop + lift * 0.6f};
    Path open;
    open.moveTo(left).quadTo(upC, right).quadTo(lowC, left).close();
    c_.fill(open, [&](float x, float y) {
        // Both control points lie midway between the corners, so x runs evenly along the curve and
        // this fraction is the curve's own parameter. The lower bound of 1 keeps a tiny mouth from
        // dividing by zero.
        const float tx = clamp01((x - left.x) / std::max(1.0f, right.x - left.x));
        const float upper = quadAt(left, upC, right, tx).y;
        // The lower edge was drawn from right to left, hence the reversed parameter.
        const float lower = quadAt(right, lowC, left, 1.0f - tx).y;
        // The order decides what lies on top: upper teeth, lower teeth, tongue, then the dark
        // inside. The lower row shows only with the corners turned down, so "anger" bares both
        // rows and "grin" just the upper.
        if (L.teeth && y < upper + hh * 0.028f) return rgb(0.93f, 0.91f, 0.86f);
        if (L.teeth && L.mouthCurve < 0 && y > lower - hh * 0.022f) return rgb(0.88f, 0.86f, 0.8f);
        if (y > lower - drop * 0.35f) return rgb(0.62f, 0.26f, 0.28f);
        return rgb(0.24f, 0.06f, 0.07f);
    });
    Path edge;
    taper(edge, quadPoints(left, upC, right, 10), hh * 0.01f, hh * 0.01f);
    c_.fill(edge, withAlpha(lineC, 0.8f));
}

// Gathers the lines of an old face in one path and fills it once in a faint, darkened skin colour.
// `face` calls this before the eyes and mouth, so those stay crisp on top.
void HeadPainter::wrinkles(Vec2 le, Vec2 re, float ew, Vec2 m, float mw) {
    const float hh = r_.hh;
    const Vec2 hc = r_.head;
    Path w;
    // Below a head height of 150 the width stops shrinking, so the lines do not vanish on small
    // figures.
    const float lw = std::max(1.2f, hh * 0.008f);
    for (int s = -1; s <= 1; s += 2) {
        const float sd = static_cast<float>(s);
        const Vec2 e = s < 0 ? le : re;
        // Crow's feet and the bag under the eye.
        for (int k = -1; k <= 1; ++k)
            w.addLine({e.x + sd * ew * 1.2f, e.y + static_cast<float>(k) * hh * 0.012f},
                      {e.x + sd * ew * 1.55f, e.y + static_cast<float>(k) * hh * 0.03f}, lw, lw * 0.5f);
        taper(w, quadPoints({e.x - sd * ew * 0.6f, e.y + hh * 0.07f}, {e.x, e.y + hh * 0.1f},
                            {e.x + sd * ew * 0.8f, e.y + hh * 0.06f}, 6),
              lw * 0.5f, lw);
        // The fold from the nose to the mouth's corner.
        taper(w, quadPoints({m.x + sd * mw * 0.9f, hc.y + hh * 0.18f},
                            {m.x + sd * mw * 1.5f, m.y - hh * 0.02f},
                            {m.x + sd * mw * 1.25f, m.y + hh * 0.06f}, 8),
              lw, lw * 0.4f);
    }
    const std::string& h = entry_.silhouette.hair;
    // Forehead lines are drawn only for the styles that leave the forehead bare.
    if (h == "none" || h == "bun" || h == "cropped") {
        for (int k = 0; k < 2; ++k) {
            const float y = hc.y - hh * (0.24f + 0.06f * static_cast<float>(k));
            taper(w, quadPoints({hc.x - r_.headHalf * 0.5f, y + hh * 0.01f}, {hc.x, y - hh * 0.015f},
                                {hc.x + r_.headHalf * 0.5f, y + hh * 0.01f}, 8),
                  lw * 0.6f, lw * 0.6f);
        }
    }
    c_.fill(w.transformed(Affine::rotate(r_.headTilt, hc)), withAlpha(shade(skin_, 0.5f), 0.45f));
}

// Places the features and paints them from the skin upward: wrinkles, blush and socket shadows
// first, then eyes, brows, nose, mouth and tears. Moving the shading after the eyes would tint
// them.
void HeadPainter::face() {
    const Silhouette& sil = entry_.silhouette;
    // Nothing at all is drawn for these, not even a nose; a wide smile is skipped as well.
    if (sil.has("no_face") || sil.has("mask") || sil.has("veil")) return;
    if (entry_.view == "back") return;
    const float hh = r_.hh;
    const Vec2 hc = r_.head;
    const float hw = r_.headHalf;
    const float t = faceTurn();
    const float d = static_cast<float>(dir_);
    const float fx = featureX();
    // A child's eyes sit lower, and the sizes below make them larger for the head.
    const float eyeY = hc.y + hh * (child_ ? 0.1f : 0.045f);
    const float eyeDx = hw * 0.43f;
    const float ew = hw * (child_ ? 0.28f : (female_ ? 0.26f : 0.23f));
    const float eh = hh * (child_ ? 0.075f : (female_ ? 0.07f : 0.06f));
    // The far eye draws in and narrows as the head turns.
    const float farSqueeze = 1.0f - 0.5f * t;
    // At a turn of 0.6 the far eye lies about 0.32 half widths from the features' middle and the
    // near one about 0.44, and the far one is narrowed to 0.7.
    const Vec2 farE{fx + d * eyeDx * (1.0f - 0.42f * t), eyeY};
    const Vec2 nearE{fx - d * eyeDx * (1.0f + 0.04f * t), eyeY};
    // From here on the eyes go by picture side. The far eye is the left one only when the face
    // turns left.
    const Vec2 le = dir_ < 0 ? farE : nearE;
    const Vec2 re = dir_ < 0 ? nearE : farE;
    const Vec2 mAt{fx + d * hw * 0.05f * t, hc.y + hh * (child_ ? 0.3f : 0.325f)};
    const float mw = hw * (child_ ? 0.2f : 0.26f) * look_.mouthWidth * (1.0f - 0.25f * t);
    Canvas& c = c_;
    (void)c;
    if (old_) wrinkles(le, re, ew, mAt, mw);
    if (look_.blush) {
        Path blush;
        for (const Vec2& e : {le, re})
            blush.addEllipse({e.x, e.y + eh * 2.4f}, ew * 0.85f, eh * 0.55f);
        c_.fill(blush, withAlpha(rgb(0.95f, 0.45f, 0.45f), 0.2f));
    }
    // Laid under the eyes, so the shadow shows only around them.
    if (look_.tears || entry_.expression == "fear" || entry_.layer == "K") {
        // Shadowed sockets.
        Path sockets;
        for (const Vec2& e : {le, re}) sockets.addEllipse({e.x, e.y + eh * 0.6f}, ew * 1.15f, eh * 1.5f);
        c_.fill(sockets, withAlpha(shade(skin_, 0.5f), 0.16f));
    }
    // Only the far eye gets the factor, once in its width and once as `squeeze`; the near one gets
    // 1 for both.
    eye(le, ew * (dir_ < 0 ? farSqueeze : 1.0f), eh, -1, dir_ < 0 ? farSqueeze : 1.0f);
    eye(re, ew * (dir_ > 0 ? farSqueeze : 1.0f), eh, 1, dir_ > 0 ? farSqueeze : 1.0f);
    brow(le, ew, -1, dir_ < 0 ? farSqueeze : 1.0f);
    brow(re, ew, 1, dir_ > 0 ? farSqueeze : 1.0f);
    // The nose: a shadow and a tip in front, a profile line once the head turns.
    Path nose;
    const float noseY = hc.y + hh * (child_ ? 0.22f : 0.215f);
    const Color noseC = withAlpha(shade(skin_, 0.55f), 0.55f);
    // The profile line begins at a rig turn of about 0.17. Its tip moves further out as the turn
    // grows, and the second stroke returns to the middle line to form the underside.
    if (t > 0.2f) {
        nose.addLine({fx + d * hw * 0.03f, eyeY + hh * 0.03f}, {fx + d * hw * (0.1f + 0.18f * t), noseY},
                     hh * 0.01f, hh * 0.014f);
        nose.addLine({fx + d * hw * (0.1f + 0.18f * t), noseY}, {fx + d * hw * 0.0f, noseY + hh * 0.03f},
                     hh * 0.014f, hh * 0.01f);
    } else if (child_) {
        nose.addEllipse({fx, noseY}, hw * 0.04f, hh * 0.01f);
    } else {
        nose.addLine({fx + hw * 0.06f, eyeY + hh * 0.06f}, {fx + hw * 0.08f, noseY - hh * 0.02f},
                     hh * 0.008f, hh * 0.012f);
        nose.addLine({fx - hw * 0.06f, noseY + hh * 0.005f}, {fx + hw * 0.07f, noseY}, hh * 0.012f,
                     hh * 0.012f);
    }
    c_.fill(nose, noseC);
    // This extra replaces the expression's mouth altogether, so the mouth values in `look_` have
    // no effect with it.
    if (sil.has("smile_wide")) {
        // Much too wide: nearly ear to ear, dark inside, a row of teeth.
        const float my = mAt.y - hh * 0.02f;
        std::vector<Vec2> pts;
        // The upper edge from left to right; the second loop brings the lower edge back, which
        // closes the outline. The fourth power keeps the middle almost flat and sweeps up the
        // ends: halfway out the lift is 0.01 head heights, at the corner 0.16. The lower edge's
        // bulge fades to nothing there, so both edges meet in a point.
        for (int i = 0; i <= 24; ++i) {
            const float u = -1.0f + 2.0f * static_cast<float>(i) / 24.0f;
            pts.push_back({fx + u * hw * 0.88f, my - u * u * u * u * hh * 0.16f});
        }
        for (int i = 24; i >= 0; --i) {
            const float u = -1.0f + 2.0f * static_cast<float>(i) / 24.0f;
            pts.push_back({fx + u * hw * 0.88f, my + (1.0f - u * u) * hh * 0.05f - u * u * u * u * hh * 0.16f});
        }
        Path grin;
        grin.addPolygon(pts);
        c_.fill(grin, rgb(0.25f, 0.05f, 0.06f));
        Path teeth;
        // Eleven teeth, raised by the same fourth power so that the row bends with the grin.
        for (int i = -5; i <= 5; ++i) {
            const float u = static_cast<float>(i) / 6.5f;
            teeth.addRect(fx + u * hw * 0.8f - hw * 0.045f, my + hh * 0.002f - u * u * u * u * hh * 0.16f,
                          hw * 0.08f, hh * 0.02f);
        }
        c_.fill(teeth, rgb(0.9f, 0.88f, 0.82f));
    } else {
        mouth(mAt, mw);
    }
    if (look_.tears) {
        Path tears;
        for (const Vec2& e : {le, re}) {
            const Vec2 from{e.x + ew * 0.1f, e.y + eh * 1.1f};
            tears.addLine(from, {from.x - ew * 0.1f, from.y + hh * 0.16f}, hh * 0.008f, hh * 0.016f);
            tears.addEllipse({from.x - ew * 0.1f, from.y + hh * 0.175f}, hh * 0.014f, hh * 0.02f);
        }
        c_.fill(tears, withAlpha(rgb(0.85f, 0.93f, 1.0f), 0.7f));
    }
}

// Paints the hair that lies over the skull and face, so it goes on after both. The crown, fringe,
// spikes and side locks are collected in one path, `cap`, and filled together; a bun follows as a
// separate shape.
void HeadPainter::frontHair() {
    const std::string& h = entry_.silhouette.hair;
    if (h == "none") return;
    const float hh = r_.hh;
    const Vec2 hc = r_.head;
    const float hw = r_.headHalf;
    const float t = faceTurn();
    const float d = static_cast<float>(dir_);
    const bool wet = entry_.silhouette.has("wet");
    const Affine tilt = Affine::rotate(r_.headTilt, hc);
    auto fillHair = [&](const Path& p) {
        c_.fill(p.transformed(tilt), [&](float x, float y) { return hairShade(hair_, x, y); });
    };
    // This view needs neither fringe nor parting, so one cap stands for every style that has hair.
    if (entry_.view == "back") {
        // Seen from behind the hair covers the head down to the nape.
        Path cap;
        cap.moveTo({hc.x - hw * 1.08f, hc.y + hh * 0.05f})
            .cubicTo({hc.x - hw * 1.3f, hc.y - hh * 0.78f}, {hc.x + hw * 1.3f, hc.y - hh * 0.78f},
                     {hc.x + hw * 1.08f, hc.y + hh * 0.05f})
            .quadTo({hc.x + hw * 0.9f, hc.y + hh * 0.42f}, {hc.x, hc.y + hh * 0.45f})
            .quadTo({hc.x - hw * 0.9f, hc.y + hh * 0.42f}, {hc.x - hw * 1.08f, hc.y + hh * 0.05f})
            .close();
        fillHair(cap);
        return;
    }
    // How far the hair stands off the skull, and where its edge runs over the brow.
    float volume = 0.05f;
    // "short" and "tied" keep the 0.05 set above.
    if (h == "spiky" || h == "swept" || h == "medium") volume = 0.09f;
    if (h == "bob" || h == "long") volume = 0.1f;
    if (h == "cropped" || h == "bun") volume = 0.03f;
    const float top = hc.y - hh * (0.5f + volume);
    const float side = hw * (1.04f + volume);
    // Lies on the side away from the turn and moves with the face. The fringes of "short", "swept"
    // and "tied" are measured from here.
    const float px = hc.x - d * hw * 0.35f + d * t * hw * 0.3f;  // the parting
    Path cap;
    const Vec2 leftTemple{hc.x - side, hc.y - hh * 0.02f};
    const Vec2 rightTemple{hc.x + side * (dir_ > 0 ? 1.0f - 0.15f * t : 1.0f), hc.y - hh * 0.02f};
    // Control points placed so that the curve's crest reaches `top`.
    const float ctrlY = (top - 0.25f * leftTemple.y) / 0.75f;
    // At its middle a cubic curve takes a quarter of its height from the ends and three quarters
    // from the controls, which is what `ctrlY` solves for. With the centre at 0, a head height of
    // 100 and a volume of 0.1, the top is -60 and the temples -2; the controls land at about
    // -79.3, and the curve peaks at -60.
    cap.moveTo(leftTemple)
        .cubicTo({hc.x - side * 1.25f, ctrlY}, {hc.x + side * 1.25f, ctrlY}, rightTemple);
    // The fringe edge, from the right temple back to the left.
    std::vector<Vec2> edge;
    const int n = 14;
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);  // 0 right .. 1 left
        const float x = rightTemple.x + (leftTemple.x - rightTemple.x) * u;
        const float a = std::fabs(x - hc.x) / hw;  // 0 middle .. 1 temple
        // Odd points hang lower in several styles, which breaks the edge into strands.
        const float odd = i % 2 == 1 ? 1.0f : 0.0f;
        // The height used by any style without a branch below.
        float y = hc.y - hh * 0.2f;
        if (h == "cropped") {
            y = hc.y - hh * (0.26f - 0.2f * smoothstep(0.55f, 1.0f, a));
        } else if (h == "short") {
            // Swept from the parting across to the far side.
            const float k = clamp01((x - px) * d / (hw * 1.4f));
            // `k` is 0 at the parting and on its near side and grows to 1 across the brow, so the
            // fringe comes down from 0.24 to 0.10 head heights above the centre.
            y = hc.y - hh * (0.24f - 0.14f * k) + odd * hh * 0.03f;
            y = std::min(y, hc.y - hh * 0.06f);
        } else if (h == "spiky") {
            y = hc.y - hh * (0.15f + (i % 2 == 0 ? 0.08f : 0.0f));
        } else if (h == "swept") {
            // A long fringe that falls over the far eye.
            const float k = clamp01((x - px) * d / (hw * 1.3f));
            // At `k` = 1 the edge is 0.1 head heights below the centre, past the adult eye line at
            // 0.045, so the hair covers the eye.
            y = hc.y - hh * (0.2f - 0.3f * k) + odd * hh * 0.04f;
        } else if (h == "medium") {
            y = hc.y - hh * 0.09f + odd * hh * (wet ? 0.07f : 0.035f);
        } else if (h == "bob") {
            // Cut straight across just above the brows.
            y = hc.y - hh * 0.1f;
        } else if (h == "long") {
            // Points close to the middle are raised by 0.05, which leaves a small notch as a
            // parting.
            y = hc.y - hh * 0.08f + odd * hh * 0.03f - (std::fabs(x - hc.x) < hw * 0.12f ? hh * 0.05f : 0.0f);
        } else if (h == "tied") {
            const float k = clamp01((x - px) * d / (hw * 1.5f));
            y = hc.y - hh * (0.22f - 0.1f * k) + odd * hh * 0.03f;
        } else if (h == "bun") {
            // Drawn back from a middle parting.
            y = hc.y - hh * (0.3f - 0.22f * smoothstep(0.2f, 1.0f, a));
        }
        // Every fourth point, at 1, 5, 9 and 13, hangs lower still, so wet hair clumps.
        if (wet && i % 4 == 1) y += hh * 0.06f;
        // Near the temples the fringe meets the side hair.
        if (a > 0.85f) y = std::max(y, hc.y - hh * 0.05f);
        edge.push_back({x, y});
    }
    for (const Vec2& p : edge) cap.lineTo(p);
    cap.close();
    if (h == "spiky") {
        // Seven spikes fan out from -1.2 to 1.2 radians, with the fourth pointing straight up. The
        // tips use an angle 1.1 times as wide as the bases, so the outer spikes splay away from
        // the head.
        for (int i = 0; i < 7; ++i) {
            const float a = -1.2f + 2.4f * static_cast<float>(i) / 6.0f;
            const Vec2 base{hc.x + std::sin(a) * hw * 0.95f, hc.y - hh * 0.1f - std::cos(a) * hh * 0.4f};
            const Vec2 tip{hc.x + std::sin(a * 1.1f) * hw * 1.3f, hc.y - hh * 0.1f - std::cos(a * 1.1f) * hh * 0.62f};
            cap.addPolygon({{base.x - hw * 0.22f, base.y}, tip, {base.x + hw * 0.22f, base.y}});
        }
    }
    // Side hair framing the face.
    if (h == "medium" || h == "long" || h == "bob" || h == "swept" || h == "tied") {
        // Where the locks end, as a height on the canvas. The tests after it replace the value, so
        // the choice by sex holds only for "medium" and "swept".
        float len = hc.y + hh * (female_ ? 0.3f : 0.14f);
        if (h == "long") len = hc.y + hh * 0.8f;
        if (h == "bob") len = hc.y + hh * 0.47f;
        if (h == "tied") len = hc.y + hh * 0.32f;
        for (int s = -1; s <= 1; s += 2) {
            const float sd = static_cast<float>(s);
            const bool far = s == dir_;
            // The lock on the turned side is drawn in by up to 15 percent of the turn, like the
            // temple above.
            const float outer = (far ? side * (1.0f - 0.15f * t) : side) * (h == "bob" ? 1.08f : 1.0f);
            // "tied" leaves a thin lock of 0.18 half widths at the edge; the other styles reach
            // further in over the cheek.
            const float inner = h == "tied" ? outer - hw * 0.18f : hw * (h == "bob" ? 0.78f : 0.75f);
            cap.addPolygon({{hc.x + sd * outer, hc.y - hh * 0.2f},
                            {hc.x + sd * inner, hc.y - hh * 0.14f},
                            {hc.x + sd * (inner + hw * 0.05f), len - hh * 0.04f},
                            {hc.x + sd * (inner + (outer - inner) * 0.5f), len + (wet ? hh * 0.06f : 0.0f)},
                            {hc.x + sd * outer * (h == "bob" ? 0.98f : 1.02f), len - hh * 0.06f}});
        }
    }
    if (entry_.view == "over_shoulder") {
        // Seen from behind and turned back: the back of the head, hair down to the nape,
        // fills the side away from the face.
        const float sd = -d;
        // Added to `cap` before the fill, so it takes the same shading as the rest of the hair.
        cap.moveTo({hc.x + sd * hw * 0.1f, hc.y - hh * 0.56f})
            .cubicTo({hc.x + sd * hw * 1.0f, hc.y - hh * 0.62f}, {hc.x + sd * hw * 1.25f, hc.y - hh * 0.05f},
                     {hc.x + sd * hw * 1.0f, hc.y + hh * 0.2f})
            .quadTo({hc.x + sd * hw * 0.75f, hc.y + hh * 0.34f}, {hc.x + sd * hw * 0.5f, hc.y + hh * 0.3f})
            .quadTo({hc.x + sd * hw * 0.4f, hc.y - hh * 0.05f}, {hc.x + sd * hw * 0.1f, hc.y - hh * 0.56f})
            .close();
    }
    fillHair(cap);
    if (h == "bun") {
        Path bun;
        // Centred above the skull's top, which is at 0.5, and filled after the cap so that it sits
        // on the hair. The pin goes on last, across it.
        bun.addEllipse({hc.x - d * hw * 0.15f, hc.y - hh * 0.58f}, hw * 0.48f, hh * 0.16f);
        fillHair(bun);
        Path pin;
        pin.addLine({hc.x - d * hw * 0.65f, hc.y - hh * 0.66f}, {hc.x + d * hw * 0.3f, hc.y - hh * 0.52f},
                    hh * 0.014f);
        c_.fill(pin.transformed(tilt), withAlpha(shade(entry_.accentColor, 0.8f), 0.9f));
    }
    // The shadow the fringe casts on the brow.
    (void)t;
}

}  // namespace assetgen

/*
 * Paints one character sheet entry as a standing or crouching figure and returns the finished
 * canvas. FigurePainter::paint hands formless and lamp-headed entries to FormlessPainter; for the
 * rest, a Figure takes its proportions from a FigureRig and paints from back to front, so later
 * parts cover earlier ones. HeadPainter does the head on the same canvas, while lanterns go to a
 * second canvas. The caller then adds the rim, the halo and the fading of the dead, and lays the
 * lantern canvas on top afterwards. Measures are mostly multiples of the rig's hh, so a change
 * there rescales the whole drawing.
 */
#include "assetgen/figure_painter.h"

#include <algorithm>
#include <cmath>

#include "assetgen/figure_head.h"
#include "assetgen/figure_rig.h"
#include "assetgen/formless_painter.h"
#include "assetgen/rng.h"
#include "assetgen/value_noise.h"

namespace assetgen {

namespace {

using Arm = FigureRig::Arm;

Color rgb(float r, float g, float b) {
    return Color{r, g, b, 1.0f};
}

// Picks the clothes whose sleeves arm() draws as hanging cloth. A shroud is long but is left out
// here, because arm() gives it no sleeve.
bool wideSleeves(const std::string& c) {
    return c == "yukata" || c == "kimono" || c == "robe";
}

// These clothes reach nearly to the ankles. hemY(), legs() and torso() all ask this one question,
// so a new long garment named here gets the low hem, has its legs left undrawn, wears sandals and
// shows fold shadows together.
bool longGarment(const std::string& c) {
    return c == "yukata" || c == "kimono" || c == "robe" || c == "shroud";
}

// Holds the state shared by the painting steps of one figure: the rig, the colours worked out once
// in the constructor, and the random source and noise, both seeded from entry.slot. The canvases
// and the entry are kept by reference, so they have to outlive the object. Side -1 is the left of
// the picture and +1 the right.
class Figure {
  public:
    // Lanterns go on their own layer, so that the fading of the dead leaves their light.
    Figure(Canvas& canvas, Canvas& lights, const FigureEntry& entry)
        : c_(canvas),
          lights_(lights),
          entry_(entry),
          sil_(entry.silhouette),
          r_(FigureRig::build(entry, canvas.width(), canvas.height())),
          rng_(Rng::forName(entry.slot)),
          noise_(hashName(entry.slot) ^ 0xf16ull) {
        // The order of the colour steps matters. Defaults by kind, layer and age come first, then
        // the sheet's own hair and skin colours replace them, and wetness darkens the hair last,
        // so even a hair colour given by the sheet comes out darker when wet. A skin colour from
        // the sheet also replaces the bluish drowned tint.
        main_ = entry.mainColor;
        accent_ = entry.accentColor;
        // Both words are needed for the drowned skin: a figure that is merely wet gets the drips
        // and the darker hair but keeps its ordinary skin.
        const bool drowned = sil_.has("wet") && sil_.has("seaweed");
        if (drowned)
            skin_ = rgb(0.62f, 0.70f, 0.71f);
        else if (entry.kind == "dead")
            skin_ = entry.layer == "K" ? rgb(0.84f, 0.84f, 0.82f) : rgb(0.86f, 0.82f, 0.77f);
        else
            skin_ = r_.old ? rgb(0.86f, 0.72f, 0.6f) : rgb(0.92f, 0.77f, 0.64f);
        hair_ = r_.old ? rgb(0.72f, 0.71f, 0.68f) : rgb(0.1f, 0.085f, 0.09f);
        if (entry.hairColor) hair_ = *entry.hairColor;
        if (entry.skinColor) skin_ = *entry.skinColor;
        if (sil_.has("wet")) hair_ = shade(hair_, 0.8f);
        ink_ = rgb(0.08f, 0.07f, 0.08f);
        const Color darkMain = shade(main_, 0.45f);
        // Trousers and shoes take the darker of two candidates, the second colour or the main
        // colour shaded to 0.45. A pale second colour therefore never ends up on the legs through
        // lower_; the figure stays darker below than above.
        lower_ = luminance(accent_) < luminance(darkMain) ? accent_ : darkMain;
        back_ = r_.backBody;
    }

    // The order of the calls is the depth order, since nothing here sorts by depth. The pole and
    // the back hair come first, then the arms behind the body, legs, torso, front arms, the
    // bundle, crossed arms, the head, and last what is worn or held in front. Moving a call
    // changes what covers what.
    void paint() {
        // FigurePainter::paint already sends these two builds elsewhere; the same test here leaves
        // the canvas untouched if a Figure is made for one of them anyway.
        if (sil_.has("lamp_head") || sil_.build == "formless") return;
        if (sil_.has("lantern") && r_.arm(1) == Arm::Pole) pole();
        HeadPainter head(c_, entry_, r_, skin_, hair_);
        head.backHair();
        // Turned, the far arm goes behind the body.
        auto behind = [&](int side) {
            // Seen from the back, both arms count as behind. Otherwise a turn over 0.3 tucks away
            // just the arm on the side the figure faces, and only if it hangs: an arm that holds
            // something stays in front so that its hand and the thing held remain visible.
            return r_.arm(side) == Arm::Behind || back_ ||
                   (r_.turn > 0.3f && side == r_.faceDir && r_.arm(side) == Arm::Hang);
        };
        for (int side = -1; side <= 1; side += 2)
            if (behind(side)) arm(side);
        // The legs go down before the torso because their tops start a little above the hip line,
        // and the garment has to cover those ends.
        legs();
        torso();
        for (int side = -1; side <= 1; side += 2)
            if (!behind(side) && r_.arm(side) != Arm::Crossed) arm(side);
        if (sil_.has("bundle")) bundle();
        // Crossed arms wait until the bundle is painted, so that they lie over it and seem to
        // carry it.
        for (int side = -1; side <= 1; side += 2)
            if (r_.arm(side) == Arm::Crossed) arm(side);
        // The head follows the torso so that the neck overlaps the collar. Headwear comes after
        // the front hair, or the hair would cover a cap or a mask.
        head.head();
        head.face();
        head.frontHair();
        headwear();
        held();
        if (sil_.has("wet")) drips();
        if (sil_.has("seaweed")) seaweed();
    }

    // Refers to the Figure's own rig, so it is valid only as long as the Figure is.
    const FigureRig& rig() const { return r_; }

  private:
    // Light falls from the upper left; a part darkens toward its right side and its foot.
    Color lit(Color c, float x, float y, float x0, float x1) const {
        // u runs from 0 at x0 to 1 at x1 and is squared, so the shade gathers near the right edge:
        // the factor is 1.1 at the left, about 1.0 in the middle (1.1 - 0.38 * 0.25 = 1.005) and
        // 0.72 at the right. The floor of 1 on the width avoids dividing by zero when a part has
        // no width.
        const float u = clamp01((x - x0) / std::max(1.0f, x1 - x0));
        // The noise is stretched more down than across (0.9 against 0.35 of hh), which makes its
        // patches read as upright folds of cloth rather than as blotches.
        const float fold = noise_.fractal(x / (r_.hh * 0.35f), y / (r_.hh * 0.9f), 2);
        return shade(c, (1.1f - 0.38f * u * u) * (1.0f + 0.06f * fold));
    }

    // Lets a garment add a pattern on top of the shading: extra receives the colour already lit,
    // plus the position, and returns the final one. Pleats, rings and grids therefore darken along
    // with the cloth under them.
    template <class Fn>
    void fillLit(const Path& p, Color c, float x0, float x1, Fn&& extra) {
        c_.fill(p, [&](float x, float y) { return extra(lit(c, x, y, x0, x1), x, y); });
    }

    void fillLit(const Path& p, Color c, float x0, float x1) {
        c_.fill(p, [&](float x, float y) { return lit(c, x, y, x0, x1); });
    }

    // Gives the lower edge of the upper garment, with y growing downward. torso() draws to this
    // line and drips() lets water fall from it, so both have to take it from here. A child's dress
    // ends just under the knee (0.05 hh), an adult's well below it (0.3 hh).
    float hemY() const {
        const std::string& k = sil_.clothing;
        if (longGarment(k)) return r_.ankleY - r_.hh * 0.05f;
        if (k == "dress" || k == "cardigan") return r_.kneeY + r_.hh * (r_.child ? 0.05f : 0.3f);
        if (k == "oilskin") return r_.kneeY + r_.hh * 0.25f;
        if (k == "blouse") return r_.hipY + r_.hh * 0.15f;
        return r_.hipY + r_.hh * 0.2f;
    }

    // The upright stands just beside the wrist of side +1, from the feet to above the head. The
    // crossbar leans back over the figure to 0.6 hh left of the hand, and held() hangs the lantern
    // 0.55 hh left of it, just inside the bar's end. Change the two together.
    void pole() {
        const Vec2 hand = r_.wrist(1);
        const float hh = r_.hh;
        Path p;
        p.addLine({hand.x + hh * 0.05f, r_.feet}, {hand.x + hh * 0.05f, r_.top - hh * 0.2f},
                  hh * 0.07f);
        p.addLine({hand.x + hh * 0.05f, r_.top - hh * 0.15f},
                  {hand.x - hh * 0.6f, r_.top - hh * 0.3f}, hh * 0.05f);
        c_.fill(p, shade(rgb(0.35f, 0.25f, 0.16f), 0.8f));
    }

    void legs() {
        const float hh = r_.hh;
        const std::string& k = sil_.clothing;
        // Long garments skip the leg itself but still get feet below. Bare legs take the skin
        // colour, the others lower_. A child in a T-shirt or vest counts as bare because shorts
        // are painted over the thighs further down.
        const bool hidden = longGarment(k);
        const bool shorts = (k == "tshirt" || k == "vest") && r_.child;
        const bool bare = k == "dress" || k == "blouse" || k == "cardigan" || shorts;
        const float legTop = r_.hipY - hh * 0.1f;
        for (int side = -1; side <= 1; side += 2) {
            const float sd = static_cast<float>(side);
            // The hip point sits inside the hip's outline and 0.1 hh above the hip line, so that
            // the torso painted later hides the rounded top of the leg.
            const Vec2 hip{r_.cx + sd * r_.hipHalf * 0.45f, legTop};
            Vec2 knee{r_.cx + sd * hh * 0.34f, r_.kneeY};
            Vec2 ankle{r_.cx + sd * hh * 0.3f, r_.ankleY};
            // Crouching spreads the knees far wider than the feet (0.85 against 0.6 hh), where a
            // standing leg runs nearly straight (0.34 against 0.3). The heights come from the rig
            // in both cases.
            if (r_.crouch) {
                knee = {r_.cx + sd * hh * 0.85f, r_.kneeY};
                ankle = {r_.cx + sd * hh * 0.6f, r_.ankleY};
            }
            // Old people stand with the knees pushed slightly outward while hips and ankles stay
            // put, which bows the legs.
            if (r_.old) knee.x += sd * hh * 0.05f;
            const float thigh = hh * (r_.child ? 0.4f : 0.5f) * (r_.soft ? 0.9f : 1.0f);
            const float calf = hh * (r_.child ? 0.29f : 0.33f) * (r_.soft ? 0.92f : 1.0f);
            if (!hidden) {
                Path leg;
                // Thigh and calf meet at the knee with the same width, calf * 1.05, so the outline
                // has no step there. Both pieces go into one path and are filled together.
                leg.addLine(hip, knee, thigh, calf * 1.05f);
                leg.addLine(knee, ankle, calf * 1.05f, calf * 0.7f);
                const Color legC = bare ? skin_ : lower_;
                fillLit(leg, legC, r_.cx - hh, r_.cx + hh);
                if (!bare && !r_.crouch) {
                    // A trouser crease.
                    Path crease;
                    crease.addLine({knee.x - sd * hh * 0.02f, r_.hipY + hh * 0.6f},
                                   {ankle.x, ankle.y - hh * 0.1f}, std::max(1.0f, hh * 0.015f));
                    c_.fill(crease, withAlpha(shade(lower_, 0.6f), 0.5f));
                }
                // The shorts cover 60% of the way to the knee and are wider than the thigh they
                // lie on (1.15 and 1.05 times), so no rim of skin shows beside them. torso()
                // leaves out its trousers for the same children.
                if (shorts) {
                    Path pants;
                    pants.addLine(hip, lerp(hip, knee, 0.6f), thigh * 1.15f, thigh * 1.05f);
                    fillLit(pants, accent_, r_.cx - hh, r_.cx + hh);
                }
            }
            // Feet.
            Path foot;
            const bool sandals = longGarment(k) || k == "yukata";
            if (sandals) {
                // Feet are set by r_.feet and only take their x from the ankle, so they rest on
                // the ground line whatever the leg does. The sole is painted first and the foot or
                // sock over it; a child goes without socks and shows skin.
                foot.addRoundRect(ankle.x - hh * 0.17f, r_.feet - hh * 0.1f, hh * 0.34f, hh * 0.1f,
                                  hh * 0.02f);
                c_.fill(foot, rgb(0.32f, 0.22f, 0.14f));
                Path tabi;
                tabi.addEllipse({ankle.x, r_.feet - hh * 0.13f}, hh * 0.14f, hh * 0.07f);
                c_.fill(tabi, r_.child ? skin_ : rgb(0.93f, 0.92f, 0.88f));
            } else {
                foot.addEllipse({ankle.x + sd * hh * 0.04f, r_.feet - hh * 0.07f}, hh * 0.2f,
                                hh * 0.09f);
                c_.fill(foot, k == "oilskin" ? rgb(0.12f, 0.12f, 0.12f) : shade(lower_, 0.35f));
            }
        }
    }

    void torso() {
        const float hh = r_.hh;
        const std::string& k = sil_.clothing;
        const float sh = r_.shoulderHalf;
        // Turned, the shoulder on the side the figure faces recedes.
        const float squashR = 1.0f - (r_.faceDir > 0 ? 0.4f : 0.1f) * r_.turn;
        const float squashL = 1.0f - (r_.faceDir < 0 ? 0.4f : 0.1f) * r_.turn;
        const float cx = r_.cx;
        const float hem = hemY();
        // Half the width of the garment at its lower edge, as a multiple of the hips. Below 1, as
        // for the yukata and kimono, the cloth tapers toward the feet; above 1 it flares, most of
        // all for the shroud. torsoDetails() gets this same value so that bands and edges end on
        // the outline.
        float hemHalf = r_.hipHalf * 1.05f;
        if (k == "dress" || k == "cardigan") hemHalf = r_.hipHalf * 1.45f;
        if (k == "oilskin") hemHalf = r_.hipHalf * 1.45f;
        if (k == "robe") hemHalf = r_.hipHalf * 1.35f;
        if (k == "yukata" || k == "kimono") hemHalf = r_.hipHalf * 0.95f;
        if (k == "shroud") hemHalf = r_.hipHalf * 1.6f;
        const float waist = (k == "oilskin" || k == "robe") ? r_.waistHalf * 1.25f : r_.waistHalf;
        // Blouses sit over a skirt.
        if (k == "blouse") {
            // The skirt has to be painted before the body: it starts at the waist, and the blouse,
            // which ends 0.15 hh below the hip, then covers its top edge.
            Path skirt;
            const float skirtTop = r_.waistY;
            const float skirtHem = r_.kneeY + hh * 0.25f;
            skirt.moveTo({cx - r_.waistHalf * 1.02f, skirtTop})
                .lineTo({cx + r_.waistHalf * 1.02f, skirtTop})
                .lineTo({cx + r_.hipHalf * 1.4f, skirtHem})
                .lineTo({cx - r_.hipHalf * 1.4f, skirtHem})
                .close();
            const Color skirtC = shade(main_, 0.8f);
            fillLit(skirt, skirtC, cx - r_.hipHalf * 1.4f, cx + r_.hipHalf * 1.4f,
                    [&](Color c, float x, float) {
                        // The absolute sine gives one pleat for every pi * 0.09 hh, about 0.28 hh,
                        // with a sharp dark line where it touches zero. The shade swings between
                        // 0.85 and 1.
                        const float pleat = std::fabs(std::sin((x - cx) / (hh * 0.09f)));
                        return shade(c, 0.85f + 0.15f * pleat);
                    });
        }
        if (k == "shirt" || k == "suit" || k == "uniform" || k == "workwear" || k == "tshirt" ||
            k == "vest") {
            if (!((k == "tshirt" || k == "vest") && r_.child)) {
                // Trousers up to the waist.
                Path trousers;
                // This piece closes the gap between the two legs: it narrows from the hips to a
                // point region 0.35 hh below them. It uses lower_, the colour legs() gives the
                // same clothes, so no seam shows between the parts.
                trousers.addPolygon({{cx - r_.waistHalf, r_.waistY},
                                     {cx + r_.waistHalf, r_.waistY},
                                     {cx + r_.hipHalf * 1.02f, r_.hipY},
                                     {cx + hh * 0.08f, r_.hipY + hh * 0.35f},
                                     {cx - hh * 0.08f, r_.hipY + hh * 0.35f},
                                     {cx - r_.hipHalf * 1.02f, r_.hipY}});
                fillLit(trousers, lower_, cx - r_.hipHalf, cx + r_.hipHalf);
            }
        }
        Path body;
        // The outline starts at the left of the neck, goes down the right side, along the hem and
        // back up the left. Each side carries its own shoulder squeeze, while the neck, waist and
        // hem stay centred on cx, so a turned figure does not drift sideways.
        body.moveTo({cx - sh * 0.35f, r_.neckY})
            .lineTo({cx + sh * 0.35f, r_.neckY})
            .quadTo({cx + sh * 0.9f * squashR, r_.neckY + hh * 0.05f},
                    {cx + sh * squashR, r_.shoulderY + hh * 0.12f})
            .lineTo({cx + sh * 0.9f * squashR, r_.shoulderY + hh * 0.75f})
            .quadTo({cx + waist * 1.02f, r_.waistY - hh * 0.3f}, {cx + waist, r_.waistY})
            .lineTo({cx + hemHalf, hem})
            .lineTo({cx - hemHalf, hem})
            .lineTo({cx - waist, r_.waistY})
            .quadTo({cx - waist * 1.02f, r_.waistY - hh * 0.3f},
                    {cx - sh * 0.9f * squashL, r_.shoulderY + hh * 0.75f})
            .lineTo({cx - sh * squashL, r_.shoulderY + hh * 0.12f})
            .quadTo({cx - sh * 0.9f * squashL, r_.neckY + hh * 0.05f},
                    {cx - sh * 0.35f, r_.neckY})
            .close();
        const float x0 = cx - sh;
        const float x1 = cx + sh;
        fillLit(body, main_, x0, x1, [&](Color c, float x, float y) {
            if (k == "yukata" || k == "kimono") {
                // A sparse printed pattern of small rings.
                const float gx = std::fmod(x + 1000.0f, hh * 0.55f) / (hh * 0.55f) - 0.5f;
                // Every second column is moved by 0.3 hh, half a cell's height, so the rings sit
                // in a staggered pattern instead of straight rows.
                const float gy =
                    std::fmod(
                        y + (std::fmod(std::floor((x + 1000.0f) / (hh * 0.55f)), 2.0f)) * hh * 0.3f,
                        hh * 0.6f) /
                        (hh * 0.6f) -
                    0.5f;
                // d is the distance from the cell's centre, and a ring appears where it lies
                // between 0.17 and 0.27. Because a cell is a bit higher than wide, the rings are
                // slightly upright.
                const float d = std::sqrt(gx * gx + gy * gy);
                if (k == "yukata" && std::fabs(d - 0.22f) < 0.05f) return mix(c, accent_, 0.75f);
            }
            if (k == "oilskin") {
                // A soft vertical streak of light left of the middle, in keeping with the light
                // from the left. It is strongest at 0.3 of the shoulder width from the centre,
                // where 35% of the lighter colour is mixed in, and fades out within about half an
                // hh.
                const float sheen =
                    std::exp(-std::pow((x - (cx - sh * 0.3f)) / (hh * 0.25f), 2.0f));
                return mix(c, lighten(c, 0.5f), sheen * 0.35f);
            }
            return c;
        });
        // Collars, buttons, sashes and beads belong to the front, so a figure seen from behind
        // skips torsoDetails() and gets a plain collar and seam instead.
        if (!back_) {
            torsoDetails(hem, hemHalf);
        } else {
            // From behind: the collar round the nape and the seam down the back.
            Path collar;
            collar.addEllipse({cx, r_.neckY + hh * 0.02f}, sh * 0.36f, hh * 0.07f);
            c_.fill(collar, shade(main_, 0.8f));
            // The seam moves away from the side the figure faces, the opposite of the shift
            // torsoDetails() gives the chest, because the middle of the back turns the other way.
            const float seamX = cx - static_cast<float>(r_.faceDir) * r_.turn * sh * 0.25f;
            Path seam;
            seam.addLine({seamX, r_.neckY + hh * 0.1f}, {seamX, hem - hh * 0.05f},
                         std::max(1.2f, hh * 0.018f));
            c_.fill(seam, withAlpha(shade(main_, 0.6f), 0.5f));
        }
        // Fold shadows down the garment.
        Path folds;
        // Four folds spread at about -0.68, -0.23, 0.23 and 0.68 of the hem's half width, with a
        // little random shift. The random numbers are drawn for every garment, even those whose
        // folds are not painted below, so the later users of rng_, drips() and seaweed(), start
        // from the same point whatever the clothes.
        for (int i = 0; i < 4; ++i) {
            const float x = cx + (static_cast<float>(i) - 1.5f) * hemHalf * 0.45f +
                            rng_.uniform(-0.1f, 0.1f) * hh;
            // The upper end is pulled 30% of the way back to the centre, so the folds fan out from
            // the waist toward the hem.
            folds.addLine({x * 0.7f + cx * 0.3f, r_.waistY + hh * 0.2f}, {x, hem - hh * 0.05f},
                          std::max(1.0f, hh * 0.025f), std::max(1.0f, hh * 0.04f));
        }
        if (longGarment(k) || k == "dress" || k == "cardigan" || k == "oilskin")
            c_.fill(folds, withAlpha(shade(main_, 0.55f), 0.35f));
    }

    // Adds what tells one garment from another, on top of the body shape torso() has just filled.
    // hem and hemHalf must be the values used for that shape, or the hem bands and coat edges
    // would miss its border. Clothes without a branch, such as the shroud, stay plain.
    void torsoDetails(float hem, float hemHalf) {
        const float hh = r_.hh;
        const float sh = r_.shoulderHalf;
        // Turned, the middle of the chest (collar, buttons, the crossing of a kimono)
        // moves toward the side the figure faces.
        const float cx = r_.cx + static_cast<float>(r_.faceDir) * r_.turn * sh * 0.32f;
        const std::string& k = sil_.clothing;
        const Color line = shade(main_, 0.6f);
        // The lower limit keeps seams and hems from thinning away on small figures.
        const float lw = std::max(1.2f, hh * 0.025f);
        if (k == "tshirt") {
            Path neck;
            neck.addEllipse({cx, r_.neckY + hh * 0.06f}, sh * 0.3f, hh * 0.12f);
            c_.fill(neck, shade(main_, 0.8f));
            Path hemLine;
            hemLine.addLine({cx - r_.hipHalf, r_.hipY + hh * 0.15f},
                            {cx + r_.hipHalf, r_.hipY + hh * 0.15f}, lw);
            c_.fill(hemLine, withAlpha(line, 0.6f));
            if (!r_.child) {
                // A print across the chest in the second colour.
                Path print;
                print.addRoundRect(cx - sh * 0.3f, r_.shoulderY + hh * 0.45f, sh * 0.6f, hh * 0.28f,
                                   hh * 0.05f);
                c_.fill(print, withAlpha(accent_, 0.8f));
            }
        } else if (k == "shirt" || k == "blouse") {
            Path collar;
            collar.addPolygon({{cx - sh * 0.36f, r_.neckY},
                               {cx, r_.neckY + hh * 0.3f},
                               {cx - sh * 0.12f, r_.neckY + hh * 0.33f},
                               {cx - sh * 0.45f, r_.neckY + hh * 0.12f}});
            collar.addPolygon({{cx + sh * 0.36f, r_.neckY},
                               {cx, r_.neckY + hh * 0.3f},
                               {cx + sh * 0.12f, r_.neckY + hh * 0.33f},
                               {cx + sh * 0.45f, r_.neckY + hh * 0.12f}});
            const Color collarC = k == "blouse" ? accent_ : lighten(main_, 0.08f);
            if (k == "blouse") {
                // A sailor collar, broad over the shoulders, with a tie at the breast.
                Path sailor;
                // The collar is laid in the second colour with a stripe of the main colour just
                // inside its edge. The tie starts at 0.62 hh, above the collar's point at 0.75 hh,
                // so it overlaps the point and seems knotted there.
                sailor.addPolygon({{cx - sh * 0.38f, r_.neckY},
                                   {cx - sh * 0.85f, r_.shoulderY + hh * 0.05f},
                                   {cx - sh * 0.75f, r_.shoulderY + hh * 0.45f},
                                   {cx, r_.shoulderY + hh * 0.75f},
                                   {cx + sh * 0.75f, r_.shoulderY + hh * 0.45f},
                                   {cx + sh * 0.85f, r_.shoulderY + hh * 0.05f},
                                   {cx + sh * 0.38f, r_.neckY},
                                   {cx, r_.neckY + hh * 0.42f}});
                c_.fill(sailor, accent_);
                Path stripe;
                stripe.addLine({cx - sh * 0.7f, r_.shoulderY + hh * 0.38f},
                               {cx, r_.shoulderY + hh * 0.66f}, lw * 1.2f);
                stripe.addLine({cx + sh * 0.7f, r_.shoulderY + hh * 0.38f},
                               {cx, r_.shoulderY + hh * 0.66f}, lw * 1.2f);
                c_.fill(stripe, main_);
                Path tie;
                tie.addPolygon({{cx, r_.shoulderY + hh * 0.62f},
                                {cx - hh * 0.16f, r_.shoulderY + hh * 0.95f},
                                {cx, r_.shoulderY + hh * 0.85f},
                                {cx + hh * 0.16f, r_.shoulderY + hh * 0.95f}});
                c_.fill(tie, shade(main_, 0.7f));
            } else {
                c_.fill(collar, collarC);
                Path placket;
                placket.addLine({cx, r_.neckY + hh * 0.3f}, {cx, hem - hh * 0.05f}, lw);
                c_.fill(placket, withAlpha(line, 0.7f));
                Path buttons;
                for (int i = 0; i < 4; ++i)
                    buttons.addEllipse(
                        {cx + hh * 0.04f, r_.neckY + hh * (0.5f + 0.55f * static_cast<float>(i))},
                        hh * 0.025f, hh * 0.025f);
                c_.fill(buttons, shade(main_, 0.5f));
                Path hemLine;
                hemLine.addLine({cx - r_.hipHalf * 1.05f, hem}, {cx + r_.hipHalf * 1.05f, hem}, lw);
                c_.fill(hemLine, withAlpha(line, 0.6f));
            }
        } else if (k == "vest") {
            // A white undershirt: a deep scoop at the neck and narrow straps.
            Path neck;
            // The neckline is not cut out of the garment: an ellipse of skin colour is painted
            // over the cloth. The cardigan and the dress do the same, and the head painted later
            // puts the neck on top.
            neck.addEllipse({cx, r_.neckY + hh * 0.1f}, sh * 0.3f, hh * 0.2f);
            c_.fill(neck, skin_);
            Path hemLine;
            hemLine.addLine({cx - r_.hipHalf, r_.hipY + hh * 0.15f},
                            {cx + r_.hipHalf, r_.hipY + hh * 0.15f}, lw);
            c_.fill(hemLine, withAlpha(line, 0.5f));
        } else if (k == "cardigan") {
            // A knitted cardigan hanging open over a plain dress of the second colour.
            Path dressFront;
            // The open front is painted as a strip over the cardigan already filled by torso(),
            // widening from the neck to 0.4 of the hem's half width. The knitted edges then run
            // along the same two lines and cover its borders, so these numbers have to change
            // together.
            dressFront.addPolygon({{cx - sh * 0.3f, r_.neckY},
                                   {cx + sh * 0.3f, r_.neckY},
                                   {cx + hemHalf * 0.4f, hem},
                                   {cx - hemHalf * 0.4f, hem}});
            c_.fill(dressFront, shade(accent_, 0.97f));
            Path neck;
            neck.addEllipse({cx, r_.neckY + hh * 0.03f}, sh * 0.28f, hh * 0.1f);
            c_.fill(neck, skin_);
            Path edges;
            edges.addLine({cx - sh * 0.3f, r_.neckY}, {cx - hemHalf * 0.4f, hem}, lw * 2.0f);
            edges.addLine({cx + sh * 0.3f, r_.neckY}, {cx + hemHalf * 0.4f, hem}, lw * 2.0f);
            c_.fill(edges, shade(main_, 0.85f));
            Path buttons;
            for (int i = 0; i < 4; ++i)
                buttons.addEllipse({cx - sh * 0.3f - hh * 0.03f + (hemHalf * 0.4f - sh * 0.3f) * -0.0f,
                                    r_.neckY + hh * (0.35f + 0.4f * static_cast<float>(i))},
                                   hh * 0.025f, hh * 0.025f);
            c_.fill(buttons, rgb(0.95f, 0.94f, 0.9f));
        } else if (k == "dress") {
            Path neck;
            neck.addEllipse({cx, r_.neckY + hh * 0.04f}, sh * 0.34f, hh * 0.12f);
            c_.fill(neck, skin_);
            Path sash;
            sash.addRect(cx - r_.waistHalf * 1.05f, r_.waistY - hh * 0.08f, r_.waistHalf * 2.1f,
                         hh * 0.1f);
            c_.fill(sash, accent_);
            Path hemBand;
            hemBand.addLine({cx - hemHalf, hem - hh * 0.03f}, {cx + hemHalf, hem - hh * 0.03f},
                            lw * 1.5f);
            c_.fill(hemBand, withAlpha(shade(main_, 0.75f), 0.8f));
        } else if (k == "yukata" || k == "kimono" || k == "robe") {
            // Collar crossing left over right, and an obi or a priest's stole.
            const Color under = k == "kimono" ? rgb(0.93f, 0.92f, 0.88f) : shade(main_, 0.85f);
            Path v;
            // Both collar bands go into one path of one colour, so by themselves they would not
            // show which lies on top.
            v.addPolygon({{cx - sh * 0.38f, r_.neckY},
                          {cx + hh * 0.1f, r_.waistY - hh * 0.1f},
                          {cx + hh * 0.22f, r_.waistY - hh * 0.1f},
                          {cx - sh * 0.2f, r_.neckY}});
            v.addPolygon({{cx + sh * 0.38f, r_.neckY},
                          {cx - hh * 0.1f, r_.shoulderY + hh * 0.9f},
                          {cx - hh * 0.2f, r_.shoulderY + hh * 0.85f},
                          {cx + sh * 0.2f, r_.neckY}});
            c_.fill(v, under);
            Path edge;
            // The dark edge follows only the band that comes from the viewer's right, the wearer's
            // left, and runs on down to the hem. This line alone makes that side read as the upper
            // one.
            edge.addLine({cx + sh * 0.38f, r_.neckY}, {cx - hh * 0.12f, r_.shoulderY + hh * 0.95f},
                         lw * 1.5f);
            edge.addLine({cx - hh * 0.12f, r_.shoulderY + hh * 0.95f}, {cx - hh * 0.05f, hem}, lw);
            c_.fill(edge, shade(main_, 0.55f));
            if (k == "robe") {
                Path kesa;
                kesa.addPolygon({{cx + sh * 0.55f, r_.neckY - hh * 0.02f},
                                 {cx + sh * 0.9f, r_.shoulderY + hh * 0.2f},
                                 {cx - r_.waistHalf * 0.9f, r_.waistY + hh * 0.6f},
                                 {cx - r_.waistHalf * 1.15f, r_.waistY + hh * 0.2f}});
                fillLit(kesa, accent_, cx - sh, cx + sh, [&](Color c, float x, float y) {
                    // The stole gets a grid of seams: a point is darkened where either sine comes
                    // near zero, which happens every pi * 0.12 hh, about 0.38 hh, across and down.
                    // Each seam is some 0.03 hh wide.
                    const float grid = (std::fabs(std::sin(x / (hh * 0.12f))) < 0.12f ||
                                        std::fabs(std::sin(y / (hh * 0.12f))) < 0.12f)
                                           ? 0.8f
                                           : 1.0f;
                    return shade(c, grid);
                });
            } else {
                Path obi;
                // The sash reaches from 0.6 of its height above the waist to 0.4 below it. For a
                // kimono that is 0.3 hh up and 0.2 hh down; for the others it is narrower. The
                // cord crosses it near the middle.
                const float obiH = hh * (k == "kimono" ? 0.5f : 0.34f);
                obi.addRect(cx - r_.waistHalf * 1.1f, r_.waistY - obiH * 0.6f, r_.waistHalf * 2.2f,
                            obiH);
                fillLit(obi, k == "kimono" ? shade(accent_, 0.85f) : accent_, cx - r_.waistHalf,
                        cx + r_.waistHalf);
                Path cord;
                cord.addLine({cx - r_.waistHalf * 1.1f, r_.waistY - obiH * 0.05f},
                             {cx + r_.waistHalf * 1.1f, r_.waistY - obiH * 0.05f}, lw);
                c_.fill(cord, shade(main_, 0.6f));
            }
        } else if (k == "workwear") {
            Path jacketEdge;
            jacketEdge.addLine({cx - sh * 0.3f, r_.neckY}, {cx - hh * 0.05f, hem}, lw * 1.3f);
            jacketEdge.addLine({cx + sh * 0.3f, r_.neckY}, {cx + hh * 0.05f, hem}, lw * 1.3f);
            c_.fill(jacketEdge, shade(main_, 0.55f));
            Path belt;
            belt.addRect(cx - r_.waistHalf, r_.waistY - hh * 0.05f, r_.waistHalf * 2.0f, hh * 0.1f);
            c_.fill(belt, shade(main_, 0.45f));
        } else if (k == "oilskin") {
            Path hood;
            hood.addEllipse({cx, r_.neckY + hh * 0.05f}, sh * 0.55f, hh * 0.16f);
            c_.fill(hood, shade(main_, 0.85f));
            Path front;
            front.addLine({cx, r_.neckY + hh * 0.15f}, {cx, hem}, lw * 1.3f);
            for (int i = 0; i < 5; ++i)
                front.addRoundRect(cx - hh * 0.09f,
                                   r_.neckY + hh * (0.45f + 0.55f * static_cast<float>(i)),
                                   hh * 0.18f, hh * 0.05f, hh * 0.02f);
            c_.fill(front, shade(main_, 0.5f));
        } else if (k == "uniform" || k == "suit") {
            const Color shirt = k == "suit" ? accent_ : rgb(0.9f, 0.9f, 0.87f);
            Path vee;
            // Shirt, tie, lapels and buttons are painted in this order so that the lapels cover
            // the slanting sides of the shirt opening and the edges of the tie. The opening
            // reaches 1.0 hh below the shoulders in a suit but just 0.45 in a uniform, which
            // closes higher.
            vee.addPolygon({{cx - sh * 0.3f, r_.neckY},
                            {cx + sh * 0.3f, r_.neckY},
                            {cx, r_.shoulderY + hh * (k == "suit" ? 1.0f : 0.45f)}});
            c_.fill(vee, shirt);
            if (k == "suit") {
                Path tie;
                tie.addPolygon({{cx - hh * 0.05f, r_.neckY + hh * 0.05f},
                                {cx + hh * 0.05f, r_.neckY + hh * 0.05f},
                                {cx + hh * 0.08f, r_.shoulderY + hh * 0.85f},
                                {cx, r_.shoulderY + hh * 0.97f},
                                {cx - hh * 0.08f, r_.shoulderY + hh * 0.85f}});
                c_.fill(tie, shade(main_, 0.5f));
                Path lapels;
                lapels.addPolygon({{cx - sh * 0.32f, r_.neckY},
                                   {cx - sh * 0.55f, r_.shoulderY + hh * 0.35f},
                                   {cx - hh * 0.02f, r_.shoulderY + hh * 1.05f}});
                lapels.addPolygon({{cx + sh * 0.32f, r_.neckY},
                                   {cx + sh * 0.55f, r_.shoulderY + hh * 0.35f},
                                   {cx + hh * 0.02f, r_.shoulderY + hh * 1.05f}});
                c_.fill(lapels, shade(main_, 0.8f));
            }
            Path buttons;
            const int rows = 4;
            // A uniform gets two columns of four buttons. A suit uses only the last two rows,
            // lowered by 0.3 hh, which puts them at 1.8 and 2.25 hh below the shoulders and so
            // clear of the lapels that meet at 1.05.
            for (int i = 0; i < rows; ++i) {
                const float y = r_.shoulderY + hh * (0.6f + 0.45f * static_cast<float>(i));
                if (k == "uniform") {
                    buttons.addEllipse({cx - hh * 0.14f, y}, hh * 0.035f, hh * 0.035f);
                    buttons.addEllipse({cx + hh * 0.14f, y}, hh * 0.035f, hh * 0.035f);
                } else if (i >= 2) {
                    buttons.addEllipse({cx + hh * 0.03f, y + hh * 0.3f}, hh * 0.03f, hh * 0.03f);
                }
            }
            c_.fill(buttons, k == "uniform" ? accent_ : shade(main_, 0.5f));
            Path belt;
            if (k == "uniform") {
                belt.addRect(cx - r_.waistHalf * 1.02f, r_.waistY - hh * 0.06f,
                             r_.waistHalf * 2.04f, hh * 0.1f);
                c_.fill(belt, shade(main_, 0.5f));
            }
        }
        if (sil_.has("beads")) {
            Path beads;
            const int n = 22;
            // The string is a closed ring that starts at the top, 0.1 hh under the neck line, and
            // hangs to 1.0 hh. Dividing by n and not by n - 1 keeps the last bead from landing on
            // the first. It is outside the chain of garments, so it goes with any clothing seen
            // from the front.
            for (int i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) / n;
                const float a = t * 6.2831853f;
                beads.addEllipse({cx + std::sin(a) * sh * 0.45f,
                                  r_.neckY + hh * 0.55f + std::cos(a) * hh * -0.45f},
                                 hh * 0.035f, hh * 0.035f);
            }
            c_.fill(beads, rgb(0.32f, 0.2f, 0.14f));
        }
    }

    // Draws one whole arm: skin from shoulder to wrist, then the hand, then the sleeve over both,
    // so that the cuff covers the start of the hand. paint() decides when it is called and thereby
    // whether the arm lies behind or before the body.
    void arm(int side) {
        const float hh = r_.hh;
        const std::string& k = sil_.clothing;
        // The shoulder joint is set in from the edge by a third of the arm's width, so that arm
        // and torso overlap, and moves up to 25% closer to the middle as the figure turns.
        const Vec2 sh{
            r_.cx + static_cast<float>(side) *
                        (r_.shoulderHalf * (1.0f - 0.25f * r_.turn) - r_.upperArmWidth * 0.35f),
            r_.shoulderY + hh * 0.15f};
        const Vec2 el = r_.elbow(side);
        const Vec2 wr = r_.wrist(side);
        const float uw = r_.upperArmWidth;
        const float fw = r_.forearmWidth;
        const Vec2 dir = wr - el;
        // The floor of 1 avoids dividing by zero when elbow and wrist fall on the same point; the
        // direction passed to handAt() is then just shorter than a unit vector.
        const float len = std::max(dir.length(), 1.0f);
        const Vec2 hand{wr.x + dir.x / len * hh * 0.12f, wr.y + dir.y / len * hh * 0.12f};
        const bool behind = r_.arm(side) == Arm::Behind;
        const bool longArms = r_.arm(side) == Arm::Long;
        // Skin first, then the sleeve over it.
        Path skinArm;
        skinArm.addLine(sh, el, uw * 0.95f, fw * 1.05f);
        skinArm.addLine(el, wr, fw * 1.05f, fw * 0.85f);
        fillLit(skinArm, skin_, el.x - uw, el.x + uw);
        (void)hand;
        if (!behind) {
            if (longArms) {
                // An arm of the Long kind gets no palm from handAt(): five tapering lines fan out
                // from the wrist and hang 0.55 hh straight down, whatever the forearm's direction.
                Path handP;
                // Long thin fingers.
                for (int f = -2; f <= 2; ++f)
                    handP.addLine(wr,
                                  {wr.x + static_cast<float>(f) * hh * 0.06f, wr.y + hh * 0.55f},
                                  hh * 0.05f, hh * 0.025f);
                fillLit(handP, skin_, wr.x - hh * 0.15f, wr.x + hh * 0.15f);
            } else {
                const Arm a = r_.arm(side);
                // Arms that hold something end in a fist, the rest in an open hand. Crossed arms
                // count as holding too. A new arm pose with a prop has to be added here or its
                // fingers will stay stretched.
                const bool holds = a == Arm::LanternLow || a == Arm::LanternRaised ||
                                   a == Arm::Pole || a == Arm::Cane || a == Arm::Camera ||
                                   a == Arm::Crossed;
                handAt(wr, {dir.x / len, dir.y / len}, side, holds);
            }
        }
        Path sleeve;
        Color sleeveC = main_;
        if (k == "vest") {
            // Sleeveless: only the armhole's edge over the shoulder.
            sleeve.addLine(sh, lerp(sh, el, 0.08f), uw * 1.1f, uw * 1.0f);
        } else if (k == "tshirt" || k == "dress") {
            // Short sleeves are given as a part of the upper arm: a quarter for a dress, half for
            // a T-shirt, 0.6 for a blouse. They are a little wider than the skin below them, so
            // the arm does not show beside the cloth.
            sleeve.addLine(sh, lerp(sh, el, k == "dress" ? 0.25f : 0.5f), uw * 1.15f, uw * 1.05f);
        } else if (k == "blouse") {
            sleeve.addLine(sh, lerp(sh, el, 0.6f), uw * 1.15f, uw * 1.1f);
        } else if (wideSleeves(k)) {
            // Wide hanging sleeves: a bag of cloth that hangs straight down from the forearm,
            // whichever way the arm points.
            sleeve.addLine(sh, el, uw * 1.2f, fw * 1.4f);
            sleeve.addLine(el, lerp(el, wr, 0.6f), fw * 1.4f, fw * 1.3f);
            const Vec2 a = lerp(sh, el, 0.55f);
            const Vec2 b = lerp(el, wr, 0.6f);
            const float drop = hh * (k == "robe" ? 0.95f : 0.75f);
            // lowA is the least depth of the hanging cloth, which keeps the bag open when the arm
            // is raised. For a robe (drop 0.95 hh) with b 1 hh above a, lowA is 0.38 hh below a;
            // the cloth under b would end 0.05 hh above a on its own but is brought down to lowA,
            // and under a it hangs to 0.95 hh.
            const float lowA = std::max(a.y + drop * 0.4f, b.y + drop * 0.2f);
            sleeve.addPolygon({{a.x, a.y},
                               {b.x, b.y},
                               {b.x, std::max(b.y + drop, lowA)},
                               {a.x, lowA + drop * 0.6f}});
        } else if (k != "shroud") {
            // Long sleeves stop at 0.92 of the forearm and leave the wrist free. A shroud adds
            // nothing to the path, so its arms stay bare.
            sleeve.addLine(sh, el, uw * 1.15f, fw * 1.2f);
            sleeve.addLine(el, lerp(el, wr, 0.92f), fw * 1.2f, fw * 1.1f);
            if (k == "oilskin") sleeveC = main_;
        }
        fillLit(sleeve, sleeveC, el.x - uw * 1.5f, el.x + uw * 1.5f);
        if (k == "robe" || k == "kimono" || k == "yukata") {
            Path cuff;
            cuff.addLine(lerp(el, wr, 0.5f), lerp(el, wr, 0.56f), fw * 1.35f);
            c_.fill(cuff, withAlpha(shade(main_, 0.6f), 0.6f));
        }
    }

    // A hand at the end of the forearm: the palm, four fingers and the thumb toward the
    // body, or a fist round what it holds. Its size tells a man's hand from a woman's,
    // a child's and an old one's.
    void handAt(Vec2 wrist, Vec2 u, int side, bool fist) {
        // k is the unit for every measure of the hand, and the adjustments multiply: a girl's hand
        // comes to 1.05 * 0.86 * 0.78, about 0.7 hh. Palm, fingers and thumb therefore keep their
        // proportions at any size.
        float k = r_.hh * 1.05f;
        if (entry_.sex == "female") k *= 0.86f;
        if (sil_.build == "broad") k *= 1.15f;
        if (r_.child) k *= 0.78f;
        const bool bony = entry_.age >= 60;
        // u points along the forearm and v across it, toward the body. For a hanging arm on side
        // +1, u is (0, 1) and v is (-1, 0), already pointing left to the body; on side -1 the test
        // flips it to (1, 0). This is what puts the thumb on the inner side.
        Vec2 v{-u.y, u.x};
        if (v.x * static_cast<float>(-side) < 0.0f) v = v * -1.0f;
        // Turns hand coordinates into canvas ones: along counts from the wrist to the fingertips,
        // across is positive on the thumb's side. Because the shapes below use it, one description
        // serves both hands and any direction of the arm.
        auto at = [&](float along, float across) { return wrist + u * (along * k) + v * (across * k); };
        const float fw = k * (bony ? 0.034f : 0.04f) * (entry_.sex == "female" ? 0.9f : 1.0f);
        const Color edge = shade(skin_, 0.62f);
        Path palm;
        palm.addPolygon({at(-0.02f, 0.07f), at(0.15f, 0.085f), at(0.17f, -0.02f), at(0.14f, -0.085f),
                         at(-0.02f, -0.065f)});
        Path fingers, rims;
        if (fist) {
            // For a fist, four knuckles stand in a row across the end of the palm, from 0.06 to
            // -0.075, and the thumb folds inward over it. The rims are the same shapes drawn
            // larger.
            for (int i = 0; i < 4; ++i) {
                const float across = 0.06f - 0.045f * static_cast<float>(i);
                rims.addEllipse(at(0.17f, across), fw * 1.05f, fw * 1.05f);
                fingers.addEllipse(at(0.17f, across), fw * 0.85f, fw * 0.85f);
            }
            rims.addLine(at(0.04f, 0.08f), at(0.14f, 0.03f), fw * 1.15f);
            fingers.addLine(at(0.04f, 0.08f), at(0.14f, 0.03f), fw * 0.9f);
        } else {
            // The lengths start with the finger next to the thumb. Multiplying across by 1.15 at
            // the tips spreads the outer fingers (0.06 to 0.069) more than the inner ones, so the
            // hand opens slightly.
            const float lengths[] = {0.13f, 0.15f, 0.14f, 0.11f};
            for (int i = 0; i < 4; ++i) {
                const float across = 0.06f - 0.04f * static_cast<float>(i);
                const Vec2 a = at(0.14f, across);
                const Vec2 b = at(0.14f + lengths[i], across * 1.15f);
                rims.addLine(a, b, fw * 1.2f, fw * 1.05f);
                fingers.addLine(a, b, fw, fw * 0.82f);
            }
            rims.addLine(at(0.02f, 0.07f), at(0.12f, 0.14f), fw * 1.3f, fw * 1.1f);
            fingers.addLine(at(0.02f, 0.07f), at(0.12f, 0.14f), fw * 1.1f, fw * 0.9f);
        }
        // The darker rims go first, then palm and fingers over them. What stays visible is a thin
        // line between the fingers; with the rims last the hand would be a dark patch.
        c_.fill(rims, edge);
        fillLit(palm, skin_, wrist.x - k * 0.2f, wrist.x + k * 0.2f);
        fillLit(fingers, skin_, wrist.x - k * 0.2f, wrist.x + k * 0.2f);
        if (bony) {
            Path knuckles;
            for (int i = 0; i < 4; ++i)
                knuckles.addEllipse(at(0.145f, 0.06f - 0.04f * static_cast<float>(i)), fw * 0.35f,
                                    fw * 0.25f);
            c_.fill(knuckles, withAlpha(edge, 0.5f));
        }
    }

    // A wrapped child or parcel held before the chest, its face to the left. paint() places it
    // between the torso and the crossed arms.
    void bundle() {
        const float hh = r_.hh;
        const Vec2 at{r_.cx + hh * 0.05f, r_.shoulderY + hh * 1.0f};
        Path cloth;
        cloth.addEllipse(at, hh * 0.75f, hh * 0.48f, false, -0.35f);
        fillLit(cloth, accent_, at.x - hh * 0.7f, at.x + hh * 0.7f, [&](Color c, float x, float y) {
            const float wrap = std::fabs(std::sin((x - y * 0.6f) / (hh * 0.1f)));
            return shade(c, 0.85f + 0.15f * wrap);
        });
        Path face;
        face.addEllipse({at.x - hh * 0.38f, at.y - hh * 0.12f}, hh * 0.2f, hh * 0.17f);
        c_.fill(face, shade(skin_, 0.95f));
        Path fold;
        // The inner ellipse is exactly as large as the face painted just before and has to be a
        // hole in the fold, or the cloth would cover the face.
        fold.addEllipse({at.x - hh * 0.38f, at.y - hh * 0.12f}, hh * 0.27f, hh * 0.24f, false);
        fold.addEllipse({at.x - hh * 0.38f, at.y - hh * 0.12f}, hh * 0.2f, hh * 0.17f, true);
        c_.fill(fold, shade(accent_, 0.8f));
    }

    // The pieces are laid out for an upright head around r_.head and then rotated about that same
    // point by the head's tilt, so they stay on the head when it leans. They can be combined, and
    // the later ones cover the earlier: a mask hides glasses, and a veil hides both.
    void headwear() {
        const float hh = r_.hh;
        const Vec2 hc = r_.head;
        const float hw = r_.headHalf;
        const Affine tilt = Affine::rotate(r_.headTilt, hc);
        if (sil_.has("headband")) {
            Path band;
            band.addPolygon({{hc.x - hw * 1.08f, hc.y - hh * 0.2f},
                             {hc.x + hw * 1.08f, hc.y - hh * 0.22f},
                             {hc.x + hw * 1.05f, hc.y - hh * 0.11f},
                             {hc.x - hw * 1.05f, hc.y - hh * 0.09f}});
            band.addPolygon({{hc.x + hw * 1.0f, hc.y - hh * 0.18f},
                             {hc.x + hw * 1.5f, hc.y - hh * 0.05f},
                             {hc.x + hw * 1.35f, hc.y + hh * 0.02f},
                             {hc.x + hw * 0.95f, hc.y - hh * 0.12f}});
            c_.fill(band.transformed(tilt), accent_);
        }
        if (sil_.has("cap")) {
            // A uniform with a very pale second colour gets a cap in that colour; otherwise the
            // cap is a darker tone of the main colour.
            const Color capC = sil_.clothing == "uniform" && luminance(accent_) > 0.7f
                                   ? accent_
                                   : shade(main_, 0.8f);
            Path crown;
            // The crown widens upward from 1.15 to 1.3 of the head's half width, and the flat
            // ellipse rounds off its top. The band and the peak follow because they have to cover
            // its straight lower edge.
            crown.addPolygon({{hc.x - hw * 1.15f, hc.y - hh * 0.28f},
                              {hc.x + hw * 1.15f, hc.y - hh * 0.28f},
                              {hc.x + hw * 1.3f, hc.y - hh * 0.55f},
                              {hc.x - hw * 1.3f, hc.y - hh * 0.55f}});
            crown.addEllipse({hc.x, hc.y - hh * 0.55f}, hw * 1.3f, hh * 0.08f);
            fillLit(crown.transformed(tilt), capC, hc.x - hw * 1.3f, hc.x + hw * 1.3f);
            Path band;
            band.addRect(hc.x - hw * 1.15f, hc.y - hh * 0.34f, hw * 2.3f, hh * 0.07f);
            c_.fill(band.transformed(tilt), ink_);
            Path peak;
            peak.addEllipse({hc.x, hc.y - hh * 0.27f}, hw * 1.0f, hh * 0.06f);
            c_.fill(peak.transformed(tilt), shade(ink_, 1.5f));
            Path badge;
            badge.addEllipse({hc.x, hc.y - hh * 0.42f}, hw * 0.14f, hh * 0.05f);
            c_.fill(badge.transformed(tilt),
                    sil_.clothing == "uniform" ? rgb(0.82f, 0.7f, 0.36f) : accent_);
        }
        if (sil_.has("glasses")) {
            Path frames;
            const float y = hc.y + hh * 0.02f;
            for (int side = -1; side <= 1; side += 2) {
                const Vec2 e{hc.x + static_cast<float>(side) * hw * 0.42f, y};
                // Each rim is a larger ellipse with a smaller one cut out, which leaves the eyes
                // painted earlier visible through the glasses.
                frames.addEllipse(e, hw * 0.33f, hh * 0.09f, false);
                frames.addEllipse(e, hw * 0.27f, hh * 0.065f, true);
            }
            frames.addLine({hc.x - hw * 0.12f, y - hh * 0.01f}, {hc.x + hw * 0.12f, y - hh * 0.01f},
                           std::max(1.5f, hh * 0.02f));
            c_.fill(frames.transformed(tilt), ink_);
            Path glare;
            // Both glints sit 0.08 of the half width left of their lens centres (-0.42 gives -0.5,
            // 0.42 gives 0.34) and not mirrored, because the light comes from one side.
            glare.addEllipse({hc.x - hw * 0.5f, y - hh * 0.03f}, hw * 0.08f, hh * 0.02f);
            glare.addEllipse({hc.x + hw * 0.34f, y - hh * 0.03f}, hw * 0.08f, hh * 0.02f);
            c_.fill(glare.transformed(tilt), withAlpha(Color{1, 1, 1, 1}, 0.5f));
        }
        if (sil_.has("mask")) {
            // A fox mask: white, pointed ears, red strokes, slits for eyes.
            Path mask;
            // The outline starts at the chin and goes up the right cheek to the ear, across the
            // brow and down the left. The ears reach 0.75 hh above the head's centre. Left and
            // right use the same numbers with opposite signs, so change them in pairs.
            mask.moveTo({hc.x, hc.y + hh * 0.42f})
                .quadTo({hc.x + hw * 0.9f, hc.y + hh * 0.1f}, {hc.x + hw * 1.0f, hc.y - hh * 0.25f})
                .lineTo({hc.x + hw * 0.95f, hc.y - hh * 0.75f})
                .lineTo({hc.x + hw * 0.45f, hc.y - hh * 0.38f})
                .lineTo({hc.x - hw * 0.45f, hc.y - hh * 0.38f})
                .lineTo({hc.x - hw * 0.95f, hc.y - hh * 0.75f})
                .lineTo({hc.x - hw * 1.0f, hc.y - hh * 0.25f})
                .quadTo({hc.x - hw * 0.9f, hc.y + hh * 0.1f}, {hc.x, hc.y + hh * 0.42f})
                .close();
            fillLit(mask.transformed(tilt), rgb(0.96f, 0.95f, 0.92f), hc.x - hw, hc.x + hw);
            Path red;
            red.addPolygon({{hc.x + hw * 0.85f, hc.y - hh * 0.62f},
                            {hc.x + hw * 0.55f, hc.y - hh * 0.4f},
                            {hc.x + hw * 0.82f, hc.y - hh * 0.35f}});
            red.addPolygon({{hc.x - hw * 0.85f, hc.y - hh * 0.62f},
                            {hc.x - hw * 0.55f, hc.y - hh * 0.4f},
                            {hc.x - hw * 0.82f, hc.y - hh * 0.35f}});
            for (int side = -1; side <= 1; side += 2) {
                const float sd = static_cast<float>(side);
                red.addLine({hc.x + sd * hw * 0.2f, hc.y - hh * 0.12f},
                            {hc.x + sd * hw * 0.75f, hc.y - hh * 0.2f}, hh * 0.03f);
                red.addLine({hc.x + sd * hw * 0.25f, hc.y + hh * 0.12f},
                            {hc.x + sd * hw * 0.7f, hc.y + hh * 0.05f}, hh * 0.02f);
            }
            red.addLine({hc.x - hw * 0.15f, hc.y + hh * 0.3f},
                        {hc.x + hw * 0.15f, hc.y + hh * 0.3f}, hh * 0.03f);
            // The markings take the entry's second colour, so they are red only if the sheet says
            // so.
            c_.fill(red.transformed(tilt), accent_);
            Path slits;
            for (int side = -1; side <= 1; side += 2) {
                const float sd = static_cast<float>(side);
                // The outer ends of the slits lie higher than the inner ones, which gives the
                // slanted look. They are painted over the mask in ink and do not open onto the
                // eyes beneath.
                slits.addPolygon({{hc.x + sd * hw * 0.18f, hc.y - hh * 0.04f},
                                  {hc.x + sd * hw * 0.6f, hc.y - hh * 0.1f},
                                  {hc.x + sd * hw * 0.55f, hc.y - hh * 0.06f},
                                  {hc.x + sd * hw * 0.2f, hc.y - hh * 0.01f}});
            }
            c_.fill(slits.transformed(tilt), ink_);
            Path nose;
            nose.addEllipse({hc.x, hc.y + hh * 0.36f}, hw * 0.1f, hh * 0.035f);
            c_.fill(nose.transformed(tilt), ink_);
        }
        if (sil_.has("veil")) {
            // White cloth hung over the face from the brow, down onto the chest.
            Path veil;
            // Unlike the other headwear, the veil is not rotated: cloth hangs straight down even
            // from a tilted head. Its top follows the head and its lower edge the shoulders, so it
            // stretches with the distance between them.
            veil.moveTo({hc.x - hw * 1.15f, hc.y - hh * 0.3f})
                .quadTo({hc.x, hc.y - hh * 0.42f}, {hc.x + hw * 1.15f, hc.y - hh * 0.3f})
                .lineTo({hc.x + hw * 1.35f, r_.shoulderY + hh * 0.55f})
                .quadTo({hc.x, r_.shoulderY + hh * 0.7f},
                        {hc.x - hw * 1.35f, r_.shoulderY + hh * 0.55f})
                .close();
            c_.fill(veil, [&](float x, float y) {
                const float fold = std::fabs(std::sin((x - hc.x) / (hh * 0.09f)));
                const float t = clamp01((y - hc.y) / hh);
                return shade(rgb(0.95f, 0.94f, 0.9f), (0.82f + 0.16f * fold) * (1.0f - 0.1f * t));
            });
        }
    }

    // Lantern, camera and cane hang on the wrist of side +1, so the rig's pose for that arm has to
    // suit the prop. The notebook and the bag are placed by the body instead. It runs after the
    // head, so props lie over everything painted before.
    void held() {
        const float hh = r_.hh;
        const Arm right = r_.arm(1);
        const Vec2 hand = r_.wrist(1);
        if (sil_.has("lantern")) {
            // A pale second colour serves as lantern paper as it is. A darker one is only mixed in
            // at 40% with a warm cream, so that the paper still looks lit from inside.
            const Color paper =
                luminance(accent_) > 0.75f ? accent_ : mix(rgb(1.0f, 0.8f, 0.5f), accent_, 0.4f);
            Vec2 at;
            float size = hh * (r_.child ? 0.85f : 0.75f);
            if (right == Arm::Pole) {
                // On a pole the lantern hangs from the crossbar drawn by pole(). Its cord runs
                // from about 0.45 to 0.1 hh above the top of the figure and so crosses the bar,
                // which is near 0.29 hh there.
                at = {hand.x - hh * 0.55f, r_.top + hh * 0.3f};
                size = hh * 0.9f;
            } else {
                // Carried by hand, the centre is lowered by 0.6 of the size, so the cord starts
                // just below the wrist: with a size of 0.75 hh, at 0.04 hh under it.
                at = {hand.x + hh * 0.05f, hand.y + hh * 0.25f + size * 0.6f};
            }
            Path cord;
            cord.addLine({at.x, at.y - size * 0.55f - hh * 0.25f}, {at.x, at.y - size * 0.45f},
                         std::max(1.5f, hh * 0.02f));
            // The cord goes on the lantern's layer too and ends under the upper cap that lantern()
            // paints next.
            lights_.fill(cord, ink_);
            lantern(at, size, paper);
        }
        if (sil_.has("notebook")) {
            const Vec2 at{r_.cx, r_.shoulderY + hh * 1.5f};
            Path cover;
            cover.addPolygon({{at.x - hh * 0.75f, at.y - hh * 0.35f},
                              {at.x + hh * 0.75f, at.y - hh * 0.35f},
                              {at.x + hh * 0.78f, at.y + hh * 0.28f},
                              {at.x - hh * 0.78f, at.y + hh * 0.28f}});
            c_.fill(cover, shade(accent_, 0.8f));
            Path pages;
            pages.addPolygon({{at.x - hh * 0.7f, at.y - hh * 0.32f},
                              {at.x - hh * 0.02f, at.y - hh * 0.28f},
                              {at.x - hh * 0.02f, at.y + hh * 0.24f},
                              {at.x - hh * 0.72f, at.y + hh * 0.22f}});
            pages.addPolygon({{at.x + hh * 0.02f, at.y - hh * 0.28f},
                              {at.x + hh * 0.7f, at.y - hh * 0.32f},
                              {at.x + hh * 0.72f, at.y + hh * 0.22f},
                              {at.x + hh * 0.02f, at.y + hh * 0.24f}});
            c_.fill(pages, rgb(0.94f, 0.93f, 0.88f));
            Path lines;
            // The left page gets six lines of writing and the right one four, as if the notes stop
            // partway down.
            for (int i = 0; i < 6; ++i) {
                const float y = at.y - hh * 0.2f + hh * 0.07f * static_cast<float>(i);
                lines.addLine({at.x - hh * 0.62f, y}, {at.x - hh * 0.1f, y + hh * 0.01f},
                              std::max(1.0f, hh * 0.012f));
                if (i < 4)
                    lines.addLine({at.x + hh * 0.1f, y + hh * 0.01f}, {at.x + hh * 0.55f, y},
                                  std::max(1.0f, hh * 0.012f));
            }
            c_.fill(lines, withAlpha(rgb(0.3f, 0.3f, 0.4f), 0.6f));
            for (int side = -1; side <= 1; side += 2) {
                Path thumb;
                // The thumbs lie over the edges of the pages, and being drawn last they make the
                // hands seem to grip the book from behind.
                thumb.addEllipse({at.x + static_cast<float>(side) * hh * 0.68f, at.y + hh * 0.1f},
                                 hh * 0.09f, hh * 0.13f);
                c_.fill(thumb, skin_);
            }
        }
        if (sil_.has("camera")) {
            const Vec2 at{hand.x - hh * 0.1f, hand.y + hh * 0.05f};
            Path body;
            body.addRoundRect(at.x - hh * 0.4f, at.y - hh * 0.22f, hh * 0.8f, hh * 0.5f,
                              hh * 0.06f);
            c_.fill(body, rgb(0.12f, 0.12f, 0.13f));
            Path lens;
            lens.addEllipse({at.x, at.y + hh * 0.04f}, hh * 0.19f, hh * 0.19f);
            c_.fill(lens, rgb(0.22f, 0.22f, 0.24f));
            Path glass;
            glass.addEllipse({at.x, at.y + hh * 0.04f}, hh * 0.11f, hh * 0.11f);
            c_.fill(glass, rgb(0.1f, 0.14f, 0.2f));
            Path glint;
            glint.addEllipse({at.x - hh * 0.04f, at.y}, hh * 0.03f, hh * 0.03f);
            c_.fill(glint, withAlpha(Color{1, 1, 1, 1}, 0.6f));
            Path strap;
            strap.addLine({at.x - hh * 0.35f, at.y - hh * 0.2f},
                          {r_.cx - r_.shoulderHalf * 0.4f, r_.neckY + hh * 0.1f}, hh * 0.05f);
            c_.fill(strap, accent_);
            // The fist from arm() is under the camera by now, so a second one is painted over it
            // with the fingers pointing down. The cane does the same with its handle.
            handAt({hand.x - hh * 0.02f, hand.y - hh * 0.12f}, {0.0f, 1.0f}, 1, true);
        }
        if (sil_.has("cane")) {
            Path cane;
            // The foot of the cane stands on the same ground line as the feet, 0.25 hh farther out
            // than the hand, so it always slants outward.
            cane.addLine({hand.x, hand.y - hh * 0.05f}, {hand.x + hh * 0.25f, r_.feet}, hh * 0.07f);
            cane.addLine({hand.x - hh * 0.15f, hand.y - hh * 0.05f},
                         {hand.x + hh * 0.1f, hand.y - hh * 0.08f}, hh * 0.08f);
            c_.fill(cane, rgb(0.33f, 0.24f, 0.15f));
            handAt({hand.x, hand.y - hh * 0.16f}, {0.0f, 1.0f}, 1, true);
        }
        if (sil_.has("bag")) {
            Path strap;
            // The strap crosses the chest from the left shoulder to the right hip, where the bag
            // lies over its lower end.
            strap.addLine({r_.cx - r_.shoulderHalf * 0.7f, r_.shoulderY},
                          {r_.cx + r_.hipHalf, r_.hipY}, hh * 0.06f);
            c_.fill(strap, shade(accent_, 0.6f));
            Path bagP;
            bagP.addRoundRect(r_.cx + r_.hipHalf * 0.6f, r_.hipY - hh * 0.1f, hh * 0.7f, hh * 0.55f,
                              hh * 0.08f);
            fillLit(bagP, accent_, r_.cx, r_.cx + hh);
        }
    }

    // Paints on the lights layer alone. FigurePainter::paint makes the dark rim and the pallor of
    // the dead before it adds that layer, so neither touches the lantern.
    void lantern(Vec2 at, float size, Color paper) {
        const float rx = size * 0.36f;
        const float ry = size * 0.5f;
        // Its light on the figure first, then the lantern itself.
        lights_.glow(at, size * 1.6f, mix(paper, rgb(1.0f, 0.85f, 0.55f), 0.5f), 0.28f);
        Path body;
        body.addEllipse(at, rx, ry);
        lights_.fill(body, [&](float x, float y) {
            // The squared distance from the centre is 0 in the middle and 1 at the rim, so the
            // paper goes from its lightest tone to 90% of the way to the darker one, slowly at
            // first and faster near the edge.
            const float dx = (x - at.x) / rx;
            const float dy = (y - at.y) / ry;
            return mix(lighten(paper, 0.6f), shade(paper, 0.8f),
                       clamp01((dx * dx + dy * dy) * 0.9f));
        });
        Path ribs;
        for (int i = 1; i < 7; ++i) {
            // Six ribs at heights from -5/7 to 5/7 of the half height. Each takes its length from
            // the circle formula, about 0.7 of rx for the outermost, and the factor 0.92 moves
            // them slightly toward the middle so their ends stay inside the paper.
            const float t = -1.0f + 2.0f * static_cast<float>(i) / 7.0f;
            const float half = rx * std::sqrt(std::max(0.0f, 1.0f - t * t));
            ribs.addLine({at.x - half, at.y + t * ry * 0.92f}, {at.x + half, at.y + t * ry * 0.92f},
                         std::max(1.0f, size * 0.015f));
        }
        lights_.fill(ribs, withAlpha(shade(paper, 0.55f), 0.35f));
        Path caps;
        caps.addRoundRect(at.x - rx * 0.55f, at.y - ry - size * 0.05f, rx * 1.1f, size * 0.1f,
                          size * 0.02f);
        caps.addRoundRect(at.x - rx * 0.55f, at.y + ry - size * 0.05f, rx * 1.1f, size * 0.1f,
                          size * 0.02f);
        lights_.fill(caps, ink_);
    }

    void drips() {
        const float hh = r_.hh;
        // Water running off the hair ends, the sleeves and the hem.
        Path d;
        const float hem = hemY();
        // A drop is a short line about twice as wide at its lower end. They are gathered in one
        // path and filled once, so overlapping drops do not become more opaque.
        auto drip = [&](float x, float y, float len) {
            d.addLine({x, y}, {x, y + len}, hh * 0.014f, hh * 0.032f);
        };
        for (int i = 0; i < 6; ++i)
            drip(r_.head.x + rng_.uniform(-1.0f, 1.0f) * r_.headHalf,
                 r_.head.y + hh * 0.45f + rng_.uniform(0.0f, hh * 0.3f),
                 hh * rng_.uniform(0.08f, 0.2f));
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 3; ++i)
                drip(r_.wrist(side).x + rng_.uniform(-0.1f, 0.1f) * hh,
                     r_.wrist(side).y + hh * rng_.uniform(0.2f, 0.6f),
                     hh * rng_.uniform(0.08f, 0.18f));
        for (int i = 0; i < 8; ++i)
            drip(r_.cx + rng_.uniform(-1.0f, 1.0f) * r_.hipHalf,
                 hem + hh * rng_.uniform(0.05f, 0.5f), hh * rng_.uniform(0.06f, 0.16f));
        c_.fill(d, withAlpha(rgb(0.78f, 0.87f, 0.92f), 0.6f));
        // A dark wet sheen down the front.
        Path sheen;
        // The ellipse reaches exactly from the shoulders to the hem: its centre is their midpoint
        // and its half height half their distance. At 12% opacity it merely deepens the colours
        // beneath.
        sheen.addEllipse({r_.cx, (r_.shoulderY + hemY()) * 0.5f}, r_.shoulderHalf * 0.9f,
                         (hemY() - r_.shoulderY) * 0.5f);
        c_.fill(sheen, withAlpha(rgb(0.1f, 0.16f, 0.2f), 0.12f));
        // Drops falling below the hem onto the ground.
        Path puddle;
        puddle.addEllipse({r_.cx, r_.feet - hh * 0.02f}, r_.hipHalf * 2.0f, hh * 0.07f);
        c_.fill(puddle, withAlpha(rgb(0.3f, 0.4f, 0.45f), 0.25f));
    }

    void seaweed() {
        const float hh = r_.hh;
        const Vec2 hc = r_.head;
        Path weed;
        for (int i = 0; i < 4; ++i) {
            // Tangled in at the temples and falling past the jaw, not over the eyes.
            const float sd = i % 2 == 0 ? -1.0f : 1.0f;
            // Even strands go left and odd ones right, two on each side. The start is at least
            // 0.55 of the head's half width from the centre, which keeps them off the middle of
            // the face.
            const float x0 = hc.x + sd * r_.headHalf * rng_.uniform(0.55f, 1.05f);
            const float len = hh * rng_.uniform(0.7f, 1.2f);
            std::vector<Vec2> strand;
            for (int k = 0; k <= 12; ++k) {
                const float t = static_cast<float>(k) / 12.0f;
                // The start x0 also serves as the phase of the wave, so strands that begin at
                // different places sway differently. Each drifts outward by 0.1 hh on its way
                // down.
                strand.push_back({x0 + std::sin(t * 9.0f + x0) * hh * 0.045f + sd * t * hh * 0.1f,
                                  hc.y - hh * 0.3f + t * len});
            }
            weed.addPolyline(strand, hh * 0.03f);
        }
        c_.fill(weed, withAlpha(rgb(0.18f, 0.32f, 0.16f), 0.85f));
    }

    Canvas& c_;
    Canvas& lights_;
    const FigureEntry& entry_;
    // Refers into the entry, not to a copy. Members are initialised in the order written here, so
    // entry_ and sil_ stand before what depends on the entry.
    const Silhouette& sil_;
    FigureRig r_;
    Rng rng_;
    ValueNoise noise_;
    Color main_, accent_, skin_, hair_, ink_, lower_;
    bool back_ = false;
};

// The dead of the K layer: paler, cooler, see-through, thinning to nothing at the feet.
void fadeReturned(Canvas& c, const FigureRig& rig) {
    const Color pale{0.84f, 0.89f, 0.93f, 1.0f};
    c.recolor([&](Color px, float, float y) {
        // feet is 0 down to 2.6 hh above the feet and rises to 1 at them. The opacity therefore
        // falls from 0.8 of the original on the upper body to 0.8 * 0.15 = 0.12 at the feet.
        const float feet = smoothstep(rig.feet - rig.hh * 2.6f, rig.feet, y);
        Color out = mix(desaturate(px, 0.35f), pale, 0.28f);
        // Alpha is set from the original pixel, not from the mixed colour, because pale is fully
        // opaque. Empty pixels stay empty this way and the background does not turn pale.
        out.a = px.a * 0.8f * (1.0f - 0.85f * feet);
        return out;
    });
}

}  // namespace

// Runs the steps in an order that matters: figure, rim, halo, fading of the dead, lanterns, the
// fade at the lower border, haze. Each works on the result so far, so a step moved past another
// would change what that other one affects.
Canvas FigurePainter::paint(const FigureEntry& entry) {
    Canvas canvas(kWidth, kHeight);
    // These figures are returned as FormlessPainter leaves them, without rim, halo, fading or
    // haze.
    if (entry.silhouette.build == "formless" || entry.silhouette.has("lamp_head")) {
        FormlessPainter::paint(entry, canvas);
        return canvas;
    }
    Canvas lights(kWidth, kHeight);
    Figure figure(canvas, lights, entry);
    figure.paint();
    // The rig belongs to figure and is used down to the end of the method, so figure has to stay
    // in scope. The rim below is hh * 0.018 cut down to whole pixels and at least 2: an hh of 100
    // gives 1.8, then 1, and so 2; an hh of 167 gives 3.
    const FigureRig& rig = figure.rig();
    // A dark rim keeps the figure readable over any background.
    Canvas out = canvas.outline(std::max(2, static_cast<int>(rig.hh * 0.018f)),
                                Color{0.05f, 0.04f, 0.05f, 0.85f});
    out.draw(canvas, 0, 0);
    const Silhouette& s = entry.silhouette;
    if (s.has("glow")) {
        // The halo needs a canvas of its own because it belongs behind the figure: the glow is
        // painted first, the figure with its rim over it, and the result takes the place of out.
        // Later fading then acts on the halo as well.
        Canvas aura(kWidth, kHeight);
        aura.glow({rig.cx, (rig.top + rig.feet) * 0.5f}, (rig.feet - rig.top) * 0.35f,
                  (rig.feet - rig.top) * 0.62f, Color{0.8f, 0.9f, 1.0f, 1.0f}, 0.45f,
                  Canvas::Blend::Over);
        aura.draw(out, 0, 0);
        out = std::move(aura);
    }
    // The K layer takes precedence, so its dead are not faded twice. Of the others, only the dead
    // with a halo become slightly see-through; the rest of the dead stay solid.
    if (entry.layer == "K")
        fadeReturned(out, rig);
    else if (entry.kind == "dead" && s.has("glow"))
        out.recolor([](Color px, float, float) { return withAlpha(px, px.a * 0.8f); });
    // The lanterns come after the fading, so they keep their strength, slightly reduced on the K
    // layer. They come before the two steps below, because a lantern should fade at the lower
    // border and lie in the haze like its bearer.
    out.draw(lights, 0, 0, entry.layer == "K" ? 0.9f : 1.0f);
    if (rig.feet > static_cast<float>(kHeight)) {
        // The legs run on below the picture: they fade out over its last stretch instead
        // of ending on a hard edge under the text box.
        const float h = static_cast<float>(kHeight);
        // Full strength down to 170 pixels above the lower border, half at 87 and nothing for the
        // last 4, so no row at the very edge is left visible.
        out.fadeBy([h](float, float y) { return 1.0f - smoothstep(h - 170.0f, h - 4.0f, y); });
    }
    if (s.has("far")) {
        // Distance: a little haze and less contrast.
        out.recolor([](Color px, float, float) {
            // The haze colour carries the pixel's own alpha, so the mix changes the colour but not
            // the transparency, and empty areas do not fill with grey.
            return mix(px, Color{0.55f, 0.6f, 0.66f, px.a}, 0.25f);
        });
    }
    return out;
}

}  // namespace assetgen

/*
 * Turns a figure entry's silhouette hints, pose and mood words into joint positions, limb widths
 * and face settings for one picture size. The order of steps matters: stature and framing fix the
 * head height hh, hh scales the body landmarks, the pose and mood words then shift the head and
 * set the face, and the arms come last because they hang on the finished shoulders, hips and head.
 * Where hints conflict, the later assignment wins, so moving a line can change the figure. Nothing
 * is drawn here.
 */
#include "assetgen/figure_rig.h"

#include <algorithm>

namespace assetgen {

namespace {

// A case-sensitive substring test: "smil" catches both "smile" and "smiling", but "bow" is also
// found in "elbow", so check a new keyword against longer words.
bool says(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

}  // namespace

// The width sets the centre line alone; body lengths come from the height, so a wider picture does
// not widen the figure.
FigureRig FigureRig::build(const FigureEntry& entry, int width, int height) {
    const Silhouette& s = entry.silhouette;
    FigureRig r;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    r.cx = w * 0.5f;
    // Either the hint or the age gives childlike proportions, but the shorter stature below needs
    // the hint.
    r.child = s.height == "child" || entry.age < 13;
    r.old = s.build == "bent" || entry.age >= 60;
    // Hair and clothing decide only while the sex is empty; a filled-in value other than "female"
    // gives false.
    r.soft = entry.sex.empty() ? (s.hair == "long" || s.hair == "tied" || s.hair == "bun" ||
                                  s.clothing == "dress" || s.clothing == "blouse")
                               : entry.sex == "female";
    const bool stoop = s.build == "bent";
    const std::string& pose = entry.pose;

    // For an adult without hints at height 1300: 1300 * 0.88 * 1.15 is about 1316 px, over 6.2
    // heads gives hh of about 212; the feet are at 1456 and the top at about 140.
    float stature = 0.88f;  // of the picture height
    if (s.height == "child") stature = entry.age <= 8 ? 0.6f : 0.64f;
    if (s.height == "short") stature = 0.76f;
    if (s.height == "tall") stature = 0.95f;
    if (s.height == "towering") stature = 0.99f;
    if (stoop) stature *= 0.9f;
    float heads = r.child ? 4.5f : (s.height == "short" ? 5.8f : 6.2f);
    r.crouch = says(pose, "crouch");
    // Framed as the reader meets them, from the head to below the knees: the feet stand
    // under the picture's lower edge, behind the text box.
    r.feet = h * 1.12f;
    float scale = 1.15f;
    // Children stand nearer, so that their faces clear the text box; a crouch sits on
    // the ground in the picture.
    if (r.child) r.feet = h * 1.04f;
    // Comes after the child case, so a crouching child gets this ground line.
    if (r.crouch) r.feet = h * 0.96f;

    // Replaces the ground line set above, even for a crouch, and drops the enlargement: an adult
    // of 0.88 shrinks to 0.396 of the picture height.
    if (s.has("far")) {
        stature *= 0.45f;
        r.feet = h * 0.78f;
        scale = 1.0f;
    }
    float figureH = h * stature * scale;
    r.hh = figureH / heads;
    // Works from the head outward and overrides "far": at height 1300 hh is 572 and the body 3718
    // px, with the feet pushed down so that the top lands at 6% of the height, 78 px.
    if (s.has("close_up")) {
        r.hh = h * 0.44f;
        heads = 6.5f;
        figureH = r.hh * heads;
        r.feet = h * 0.06f + figureH;
    }
    r.top = r.feet - figureH;
    // The crown drops but hh and the feet stay, so a crouch takes its lost height out of the legs.
    if (r.crouch) r.top += r.hh * 0.9f;

    const float hh = r.hh;
    float build = 1.0f;
    if (s.build == "slim") build = 0.9f;
    if (s.build == "broad") build = 1.22f;
    if (s.build == "bent") build = 1.0f;
    // Landmarks from here on are measured down from the top in head heights; a child's sit higher
    // in those units because its whole body has 4.5 heads.
    r.headHalf = hh * (r.child ? 0.41f : 0.36f);
    r.head = {r.cx, r.top + hh * 0.5f};
    r.neckY = r.top + hh * 0.98f;
    r.shoulderY = r.top + hh * (r.child ? 1.3f : 1.38f);
    r.shoulderHalf = hh * (r.child ? 0.78f : (r.soft ? 0.86f : 1.0f)) * build;
    r.waistY = r.top + hh * (r.child ? 2.45f : 2.8f);
    r.waistHalf = hh * (r.soft ? 0.52f : 0.6f) * build;
    r.hipY = r.top + hh * (r.child ? 2.85f : 3.35f);
    r.hipHalf = hh * (r.soft ? 0.78f : 0.7f) * build;
    r.ankleY = r.feet - hh * 0.12f;
    r.kneeY = (r.hipY + r.ankleY) * 0.5f;
    if (r.crouch) {
        // Squatting: the knees come up level with the hips.
        r.kneeY = r.hipY - hh * 0.05f;
    }
    if (stoop) {
        // The head sinks forward between the shoulders.
        r.head.y += hh * 0.3f;
        // The neck moves from 0.98 to 1.23 heads, still above the shoulders at 1.38 (1.3 for a
        // child), which do not move.
        r.neckY += hh * 0.25f;
        r.lean = 0.06f;
    }
    // The build is capped for the arms: a broad figure widens its torso by 1.22 but its upper arms
    // by 1.15 and forearms by 1.1.
    r.upperArmWidth = hh * (r.child ? 0.3f : 0.32f) * std::min(build, 1.15f);
    r.forearmWidth = hh * 0.25f * std::min(build, 1.1f);

    // Pose words.
    if (entry.view == "three_quarter" || entry.view == "over_shoulder") r.turn = 0.45f;
    // The max keeps the stronger 0.45 turn of a view that has already set it.
    if (says(pose, "turning")) r.turn = std::max(r.turn, 0.35f);
    r.backBody = entry.view == "back" || entry.view == "over_shoulder";
    // Looking back over the shoulder toward the viewer's left; searching the other way.
    if (entry.view == "over_shoulder" || says(pose, "searching")) r.faceDir = -1;
    if (says(pose, "tilted")) r.headTilt = 0.22f;
    if (says(pose, "bow") || says(pose, "lowered")) {
        r.headTilt = 0.08f;
        // Adds to the drop of a stoop instead of replacing it.
        r.head.y += hh * 0.08f;
        r.lookY = 0.6f;
    }
    if (says(pose, "looking up")) r.lookY = -0.7f;
    if (says(pose, "sideways")) r.lookX = 0.8f;
    if (says(pose, "searching")) r.lookX = -0.7f;
    if (says(pose, "leaning")) r.lean = -0.05f;
    if (says(pose, "eyes half closed")) r.eyeOpen = 0.3f;
    const std::string& mood = entry.mood;
    if (says(pose, "smil") || says(mood, "gentle") || says(mood, "warm") || says(mood, "bright") ||
        says(mood, "playful"))
        r.mouth = 0.7f;
    // Tested after the smiling words, so "gentle, sad" ends with the mouth down.
    if (says(mood, "sad") || says(mood, "sorrow") || says(mood, "griev") || says(mood, "lost") ||
        says(mood, "pleading")) {
        r.brow = -1.0f;
        r.mouth = -0.5f;
    }
    if (says(mood, "stern") || says(mood, "gruff") || says(mood, "sharp") || says(mood, "grave") ||
        says(mood, "curt"))
        r.brow = 0.7f;
    if (says(mood, "shy")) {
        // Shyness wins over "looking up" (-0.7 becomes 0.5), while the min leaves eyes already
        // half closed at 0.3.
        r.lookY = std::max(r.lookY, 0.5f);
        r.eyeOpen = std::min(r.eyeOpen, 0.7f);
    }
    if (says(mood, "guarded") || says(mood, "dry")) r.eyeOpen = std::min(r.eyeOpen, 0.65f);

    // Arms: what the hands hold decides, then the pose words.
    Arm left = Arm::Hang;
    Arm right = Arm::Hang;
    // The assignments run from weakest to strongest, and one for a single hand leaves the other
    // alone: crossed arms with a cane give Crossed on the left and Cane on the right.
    if (says(pose, "attention")) left = right = Arm::Attention;
    if (says(pose, "crossed")) left = right = Arm::Crossed;
    if (says(pose, "together")) left = right = Arm::Chest;
    if (says(pose, "behind the back")) left = right = Arm::Behind;
    if (says(pose, "beckon")) right = Arm::Beckon;
    if (says(pose, "on the cap")) right = Arm::Cap;
    if (s.has("long_arms")) left = right = Arm::Long;
    if (s.has("notebook")) left = right = Arm::Notebook;
    if (s.has("bundle")) left = right = Arm::Bundle;
    if (s.has("camera")) right = Arm::Camera;
    if (s.has("cane")) right = Arm::Cane;
    // Last, so a lantern takes the right hand from a camera or cane; the pose chooses just how it
    // is carried.
    if (s.has("lantern")) {
        if (says(pose, "pole"))
            right = Arm::Pole;
        else if (says(pose, "raised"))
            right = Arm::LanternRaised;
        else
            right = Arm::LanternLow;
    }
    r.armLeft = left;
    r.armRight = right;

    // Multiplying by sd mirrors the offsets, so a positive one points away from the body on both
    // sides.
    for (int side = -1; side <= 1; side += 2) {
        const float sd = static_cast<float>(side);
        const Vec2 sh = r.shoulder(side);
        const Arm a = r.arm(side);
        Vec2 el{sh.x + sd * hh * 0.08f, sh.y + hh * 1.4f};
        Vec2 wr{el.x + sd * hh * 0.04f, el.y + hh * 1.28f};
        switch (a) {
            case Arm::Hang:
                break;
            case Arm::Attention:
                el = {sh.x + sd * hh * 0.02f, sh.y + hh * 1.4f};
                wr = {el.x - sd * hh * 0.02f, el.y + hh * 1.3f};
                break;
            case Arm::LanternLow:
                el = {sh.x + sd * hh * 0.22f, sh.y + hh * 1.35f};
                wr = r.child ? Vec2{el.x + sd * hh * 0.45f, el.y + hh * 0.45f}
                             : Vec2{el.x + sd * hh * 0.35f, el.y + hh * 1.1f};
                break;
            case Arm::LanternRaised:
                el = {sh.x + sd * hh * 0.75f, sh.y + hh * 0.75f};
                wr = {el.x + sd * hh * 0.25f, el.y - hh * 0.7f};
                break;
            case Arm::Pole:
                el = {sh.x + sd * hh * 0.55f, sh.y + hh * 1.0f};
                wr = {el.x + sd * hh * 0.15f, el.y - hh * 0.55f};
                break;
            case Arm::Chest:
                el = {sh.x + sd * hh * 0.1f, sh.y + hh * 1.3f};
                // Measured from the centre line, not the elbow, so the hands meet whatever the
                // shoulder width.
                wr = {r.cx + sd * hh * 0.1f, sh.y + hh * 1.15f};
                break;
            case Arm::Crossed:
                el = {sh.x + sd * hh * 0.2f, sh.y + hh * 1.3f};
                // The minus sign carries the wrist across to the other side; the unequal heights
                // keep the forearms from lying on one line.
                wr = {r.cx - sd * hh * 0.55f, sh.y + hh * (side < 0 ? 1.35f : 1.2f)};
                break;
            case Arm::Behind:
                el = {sh.x + sd * hh * 0.02f, sh.y + hh * 1.3f};
                wr = {r.cx + sd * hh * 0.45f, r.hipY};
                break;
            case Arm::Beckon:
                el = {sh.x + sd * hh * 0.6f, sh.y + hh * 0.9f};
                wr = {el.x + sd * hh * 0.05f, el.y - hh * 0.9f};
                break;
            case Arm::Bundle:
                el = {sh.x + sd * hh * 0.2f, sh.y + hh * 1.3f};
                wr = {r.cx + sd * hh * 0.3f, sh.y + hh * 1.0f};
                break;
            case Arm::Notebook:
                el = {sh.x + sd * hh * 0.15f, sh.y + hh * 1.35f};
                wr = {r.cx + sd * hh * 0.5f, sh.y + hh * 1.55f};
                break;
            case Arm::Camera:
                el = {sh.x + sd * hh * 0.12f, sh.y + hh * 1.35f};
                wr = {r.cx + sd * hh * 0.55f, r.hipY + hh * 0.1f};
                break;
            case Arm::Cane:
                el = {sh.x + sd * hh * 0.4f, sh.y + hh * 1.2f};
                wr = {el.x + sd * hh * 0.35f, el.y + hh * 0.9f};
                break;
            case Arm::Cap:
                el = {sh.x + sd * hh * 0.75f, sh.y + hh * 0.2f};
                // Follows the head after stoop and bow have moved it, which is why the arms must
                // be placed after the pose words.
                wr = {r.cx + sd * r.headHalf * 1.05f, r.head.y - hh * 0.38f};
                break;
            case Arm::Long:
                // The wrist ends 4.7 heads below the shoulder, against 2.68 for a hanging arm,
                // close to the feet of a 6.2-head adult.
                el = {sh.x + sd * hh * 0.25f, sh.y + hh * 2.3f};
                wr = {el.x + sd * hh * 0.1f, el.y + hh * 2.4f};
                break;
        }
        // Shrinks the arm toward the shoulder, 1.4 heads becoming 1.12. The cap pose is left out
        // because its wrist is pinned to the head and would be pulled off it.
        if (r.child && a != Arm::Cap) {
            // A child's arms are shorter against its head.
            el = sh + (el - sh) * 0.8f;
            wr = sh + (wr - sh) * 0.8f;
        }
        if (side < 0) {
            r.elbowLeft = el;
            r.wristLeft = wr;
        } else {
            r.elbowRight = el;
            r.wristRight = wr;
        }
    }
    return r;
}

}  // namespace assetgen

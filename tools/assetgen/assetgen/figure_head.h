#pragma once

#include "assetgen/canvas.h"
#include "assetgen/figure_rig.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// What a face does, from the sheet's expression word, softened or sharpened by age.
// Lids, brows and mouth are each a few numbers so that every expression is a mix of them.
struct FaceLook {
    float open = 1.0f;        // upper lid: 0 shut .. 1 open .. 1.3 wide
    float lowerLift = 0.0f;   // the lower lid pushed up by a smile
    float slant = 0.0f;       // outer eye corners: + drooping (sorrow), - lifted (anger)
    float iris = 1.0f;        // iris size; small in fear and in a stare
    float browInner = 0.0f;   // inner brow ends: + raised (sorrow, fear), - knitted down
    float browRaise = 0.0f;   // both brows up
    float browTilt = 0.0f;    // one brow up and one down (a sly look)
    float mouthCurve = 0.0f;  // corners: + up, - down
    float mouthOpen = 0.0f;   // 0 shut .. 1 wide open
    float mouthWidth = 1.0f;
    float mouthSkew = 0.0f;   // one corner up: a smirk
    bool teeth = false;
    bool tears = false;
    bool blush = false;
    bool shine = true;  // the catch-light in the eyes; gone in the empty-eyed
    float gazeX = 0.0f;
    float gazeY = 0.0f;

    static FaceLook of(const FigureEntry& entry, const FigureRig& rig);
};

// Paints a head: the hair behind it, the skull, ears and neck, the face with its
// expression, and the hair over it, turned as the rig says. Side `dir` +1 turns the face
// toward the viewer's right.
class HeadPainter {
  public:
    HeadPainter(Canvas& canvas, const FigureEntry& entry, const FigureRig& rig, Color skin,
                Color hair);

    void backHair();
    void head();
    void face();
    void frontHair();

  private:
    float faceTurn() const;
    // Where the middle of the face lies across the head, for a turn.
    float featureX() const;
    void eye(Vec2 centre, float halfW, float halfH, int side, float squeeze);
    void brow(Vec2 eyeCentre, float halfW, int side, float squeeze);
    void mouth(Vec2 centre, float halfW);
    void wrinkles(Vec2 leftEye, Vec2 rightEye, float eyeW, Vec2 mouthAt, float mouthW);
    Color hairShade(Color c, float x, float y) const;

    Canvas& c_;
    const FigureEntry& entry_;
    const FigureRig& r_;
    FaceLook look_;
    Color skin_, hair_, ink_;
    bool female_, old_, child_;
    int dir_;
};

}  // namespace assetgen

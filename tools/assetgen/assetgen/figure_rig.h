#pragma once

#include <string>

#include "assetgen/slot_entries.h"
#include "assetgen/vec2.h"

namespace assetgen {

// Where a standing figure's parts go, from its silhouette hints and a few words of its
// pose. Side -1 is the viewer's left.
struct FigureRig {
    enum class Arm {
        Hang,
        Attention,
        LanternLow,
        LanternRaised,
        Pole,
        Chest,
        Crossed,
        Behind,
        Beckon,
        Bundle,
        Notebook,
        Camera,
        Cane,
        Long,
        Cap,
    };

    static FigureRig build(const FigureEntry& entry, int width, int height);

    Vec2 shoulder(int side) const {
        return {cx + static_cast<float>(side) * shoulderHalf, shoulderY};
    }
    Vec2 hip(int side) const { return {cx + static_cast<float>(side) * hipHalf * 0.5f, hipY}; }
    Arm arm(int side) const { return side < 0 ? armLeft : armRight; }
    Vec2 elbow(int side) const { return side < 0 ? elbowLeft : elbowRight; }
    Vec2 wrist(int side) const { return side < 0 ? wristLeft : wristRight; }

    float cx = 0;
    float feet = 0;
    float top = 0;
    float hh = 0;  // head height; every other length is a multiple of it
    float headHalf = 0;
    Vec2 head;  // centre of the head
    float headTilt = 0;
    float neckY = 0;
    float shoulderY = 0;
    float shoulderHalf = 0;
    float waistY = 0;
    float waistHalf = 0;
    float hipY = 0;
    float hipHalf = 0;
    float kneeY = 0;
    float ankleY = 0;
    float upperArmWidth = 0;
    float forearmWidth = 0;
    Arm armLeft = Arm::Hang;
    Arm armRight = Arm::Hang;
    Vec2 elbowLeft, elbowRight, wristLeft, wristRight;
    bool child = false;
    bool soft = false;  // narrower shoulders, wider hips
    bool old = false;   // grey hair, a stoop
    bool crouch = false;
    float turn = 0;  // 0..1: how far the body is turned from the viewer
    int faceDir = 1;  // which way a turned figure faces: +1 the viewer's right
    bool backBody = false;  // the body seen from behind (the head may still turn back)
    float lean = 0;  // sideways lean of the whole figure
    float lookX = 0;
    float lookY = 0;
    float eyeOpen = 1;
    float brow = 0;   // -1 sorrowful .. 1 stern
    float mouth = 0;  // -1 downcast .. 1 smiling
};

}  // namespace assetgen

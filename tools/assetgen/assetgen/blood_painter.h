#pragma once

#include "assetgen/canvas.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// A spray of blood across the screen with alpha: one heavy splat, a fan of drops and
// streaks thrown from it, and a few runs dripping down.
class BloodPainter {
  public:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;

    static Canvas paint(const EffectEntry& entry);
};

}  // namespace assetgen

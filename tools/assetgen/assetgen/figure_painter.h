#pragma once

#include "assetgen/canvas.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// Paints a standing character picture with alpha from its silhouette hints and colours.
// The living stand solid; the returned dead of the K layer come out paler and
// translucent, fading toward the feet; the formless Nameless go to FormlessPainter.
class FigurePainter {
  public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 1300;

    static Canvas paint(const FigureEntry& entry);
};

}  // namespace assetgen

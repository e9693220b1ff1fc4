#pragma once

#include "assetgen/canvas.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// The Nameless has no body of its own: a tall shroud of black with lamp light where a face
// should be, a bent shadow carrying a lantern for a head, or, close up, only the hollow.
class FormlessPainter {
  public:
    static void paint(const FigureEntry& entry, Canvas& canvas);
};

}  // namespace assetgen

#pragma once

#include "assetgen/canvas.h"
#include "assetgen/slot_entries.h"

namespace assetgen {

// Paints a full-screen place from its palette, time of day and shape hints. The shapes
// decide the composition: a lens makes a lamp room, a cave a cave, tatami a room;
// outdoors the ground is chosen by steps, a road, graves, a temple, a dance tower,
// a pier or a shore, and the sky and water by the rest.
class BackgroundPainter {
  public:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;

    static Canvas paint(const BackgroundEntry& entry);
};

}  // namespace assetgen

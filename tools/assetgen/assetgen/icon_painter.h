#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "assetgen/canvas.h"

namespace assetgen {

// The application's icon for desktops: a lit paper lantern over the night harbour, on a
// rounded tile. Painted from sizes, not scaled down from one picture, so the small sizes
// stay sharp; the smallest leave out what would only blur.
class IconPainter {
  public:
    // The icon theme's usual sizes, in pixels.
    static const std::vector<int>& sizes();
    static Canvas paint(int size);
    // Writes DIR/NxN/apps/NAME.png for every size, the layout of an icon theme's folder.
    static bool writeTheme(const std::filesystem::path& dir, const std::string& name,
                           std::string& error);
};

}  // namespace assetgen

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assetgen/canvas.h"

namespace assetgen {

// The interface pieces: text box, tap mark, choice panel and buttons, progress slider,
// the result screen's backdrop and the checkpoint mark. One look for all of them:
// night ink, a thin paper-coloured edge, lantern gold for what is lit.
class UiPainter {
  public:
    struct Piece {
        std::string name;
        int width;
        int height;
    };

    static const std::vector<Piece>& pieces();
    static std::optional<Canvas> paint(const std::string& name);
};

}  // namespace assetgen

#pragma once

#include "assetgen/png_codec.h"

namespace assetgen {

// The picture at half its size (odd sizes round up), each pixel the mean of the
// 2x2 block it stands for, so that a window drawn at half the canvas's size reads a
// quarter of the pixels and filters none.
//
// See-through pixels: colour is the mean weighted by alpha (no dark fringe from the
// colour of empty pixels), and alpha is rounded down, so the copy is fully opaque
// exactly where every pixel it stands for is.
class HalfSize {
  public:
    static constexpr const char* kFolder = "half";  // beside the pictures, under this name
    static PngImage of(const PngImage& image);
};

}  // namespace assetgen

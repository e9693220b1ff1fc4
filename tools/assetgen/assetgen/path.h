#pragma once

#include <vector>

#include "assetgen/affine.h"
#include "assetgen/vec2.h"

namespace assetgen {

// Closed contours filled by the non-zero rule. Every contour is stored counter-clockwise
// unless it is a hole, so that overlapping pieces always join instead of cancelling.
class Path {
  public:
    Path& moveTo(Vec2 p);
    Path& lineTo(Vec2 p);
    Path& quadTo(Vec2 control, Vec2 p);
    Path& cubicTo(Vec2 c1, Vec2 c2, Vec2 p);
    // Ends the contour being built.
    Path& close(bool hole = false);

    Path& addPolygon(const std::vector<Vec2>& points, bool hole = false);
    Path& addRect(float x, float y, float w, float h, bool hole = false);
    Path& addRoundRect(float x, float y, float w, float h, float radius, bool hole = false);
    Path& addEllipse(Vec2 centre, float rx, float ry, bool hole = false, float rotation = 0.0f);
    // A thick segment with round ends; widths may differ at the two ends.
    Path& addLine(Vec2 a, Vec2 b, float widthA, float widthB);
    Path& addLine(Vec2 a, Vec2 b, float width) { return addLine(a, b, width, width); }
    Path& addPolyline(const std::vector<Vec2>& points, float width);
    Path& append(const Path& other);

    Path transformed(const Affine& t) const;
    bool empty() const { return contours_.empty(); }
    const std::vector<std::vector<Vec2>>& contours() const { return contours_; }

  private:
    std::vector<std::vector<Vec2>> contours_;
    std::vector<Vec2> open_;
};

// Points along a quadratic or cubic curve, for building outlines by hand.
std::vector<Vec2> sampleCubic(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p1, int segments);

}  // namespace assetgen

// The painter's canvas: anti-aliased coverage adds up to the true area, overlapping pieces
// join instead of cancelling, and holes cut.

#include <gtest/gtest.h>

#include "assetgen/canvas.h"

namespace assetgen {
namespace {

// Adds up alpha, which gives an area in pixels when the paint is opaque: a pixel half covered adds
// 0.5.
double coverage(const Canvas& c) {
    double sum = 0.0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) sum += c.at(x, y).a;
    return sum;
}

TEST(PaintCanvas, CoverageAddsUpToTheArea) {
    struct Case {
        const char* what;
        Path path;
        double area;
    };
    // The areas are worked out by hand. The hole leaves 900 - 100 = 800. The overlapping squares
    // share 10 by 10 pixels, so joined they cover 400 + 400 - 100 = 700; counting the shared part
    // twice would give 800, cancelling it 600.
    const std::vector<Case> cases = {
        {"aligned square", Path().addRect(10, 10, 20, 20), 400.0},
        {"square off the pixel grid", Path().addRect(10.3f, 10.6f, 20, 20), 400.0},
        {"thin sliver", Path().addRect(5.25f, 5.0f, 0.5f, 30.0f), 15.0},
        {"circle", Path().addEllipse({32, 32}, 20, 20), 3.14159 * 400.0},
        {"square with a square hole", Path().addRect(10, 10, 30, 30).addRect(20, 20, 10, 10, true),
         800.0},
        {"overlapping squares join",
         Path().addRect(10, 10, 20, 20).addPolygon({{20, 20}, {20, 40}, {40, 40}, {40, 20}}),
         700.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(64, 64);
        canvas.fill(c.path, Color{1, 1, 1, 1});
        EXPECT_NEAR(coverage(canvas), c.area, c.area * 0.01 + 1.0);
    }
}

TEST(PaintCanvas, PartlyCoveredEdgePixelsAreBlended) {
    Canvas c(10, 10, Color{0, 0, 0, 1});
    c.fill(Path().addRect(2.5f, 0, 5, 10), Color{1, 1, 1, 1});
    // The rectangle runs from x = 2.5 to 7.5, so pixels 2 and 7 are half covered and pixel 1 is
    // untouched.
    EXPECT_NEAR(c.at(1, 5).r, 0.0f, 1e-4);
    EXPECT_NEAR(c.at(2, 5).r, 0.5f, 0.02);
    EXPECT_NEAR(c.at(4, 5).r, 1.0f, 1e-4);
    EXPECT_NEAR(c.at(7, 5).r, 0.5f, 0.02);
}

TEST(PaintCanvas, OutlineGrowsAroundThePicture) {
    Canvas c(20, 20);
    c.fill(Path().addRect(8, 8, 4, 4), Color{1, 1, 1, 1});
    const Canvas rim = c.outline(2, Color{0, 0, 0, 1});
    // The square starts at x = 8, so a rim of 2 reaches pixel 6 and must leave pixel 4 empty.
    EXPECT_GT(rim.at(6, 10).a, 0.9f);
    EXPECT_EQ(rim.at(4, 10).a, 0.0f);
}

}  // namespace
}  // namespace assetgen

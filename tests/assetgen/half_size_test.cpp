// The half-size copies the front-end reads for pictures drawn at most half
// their size: each pixel the mean of its 2x2 block, fully opaque exactly where
// the picture is, no dark fringe from empty pixels' colour.

#include "assetgen/half_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace assetgen {
namespace {

PngImage image(int w, int h, int channels, std::vector<std::uint8_t> pixels) {
    return PngImage{w, h, channels, std::move(pixels)};
}

TEST(HalfSize, EachPixelIsTheMeanOfItsBlock) {
    struct Case {
        const char* what;
        PngImage in;
        PngImage want;
    } cases[] = {
        {"grey rounds to nearest",
         image(2, 2, 3, {10, 10, 10, 11, 11, 11, 10, 10, 10, 11, 11, 11}), image(1, 1, 3, {11, 11, 11})},
        {"odd sizes round up, the edge standing for itself",
         image(3, 1, 3, {0, 0, 0, 100, 100, 100, 40, 80, 120}),
         image(2, 1, 3, {50, 50, 50, 40, 80, 120})},
        {"an empty pixel's colour does not darken its neighbours",
         image(2, 1, 4, {200, 100, 50, 255, 0, 0, 0, 0}), image(1, 1, 4, {200, 100, 50, 127})},
        {"one pixel short of opaque is not opaque",
         image(2, 2, 4, {9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 254}),
         image(1, 1, 4, {9, 9, 9, 254})},
        {"wholly empty stays empty",
         image(2, 2, 4, {8, 8, 8, 0, 8, 8, 8, 0, 8, 8, 8, 0, 8, 8, 8, 0}), image(1, 1, 4, {8, 8, 8, 0})},
    };
    for (const Case& c : cases) {
        const PngImage got = HalfSize::of(c.in);
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
        EXPECT_EQ(got.channels, c.want.channels) << c.what;
        EXPECT_EQ(got.pixels, c.want.pixels) << c.what;
    }
}

}  // namespace
}  // namespace assetgen

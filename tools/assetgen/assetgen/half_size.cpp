/*
 * Halves a picture by averaging 2x2 blocks of source pixels into one output pixel, clamping reads
 * at the right and bottom edges. Three-channel pictures take a plain rounded mean, while others go
 * through the alpha path, which reads a fourth channel and so needs four.
 */
#include "assetgen/half_size.h"

#include <cstddef>
#include <cstdint>

namespace assetgen {

PngImage HalfSize::of(const PngImage& image) {
    PngImage half;
    half.channels = image.channels;
    half.width = (image.width + 1) / 2;
    half.height = (image.height + 1) / 2;
    const int c = image.channels;
    half.pixels.resize(static_cast<std::size_t>(half.width) * half.height * c);
    const auto at = [&](int x, int y, int k) {
        // The last row and column of an odd size stand for themselves.
        if (x >= image.width) x = image.width - 1;
        // A width of 5 gives a half width of 3, whose last block asks for columns 4 and 5; 5 is
        // read as 4, so that column counts twice.
        if (y >= image.height) y = image.height - 1;
        return static_cast<std::uint32_t>(
            image.pixels[(static_cast<std::size_t>(y) * image.width + x) * c + k]);
    };
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            std::uint8_t* out = &half.pixels[(static_cast<std::size_t>(y) * half.width + x) * c];
            const int xs[4] = {2 * x, 2 * x + 1, 2 * x, 2 * x + 1};
            const int ys[4] = {2 * y, 2 * y, 2 * y + 1, 2 * y + 1};
            if (c == 3) {
                for (int k = 0; k < 3; ++k) {
                    std::uint32_t sum = 0;
                    for (int i = 0; i < 4; ++i) sum += at(xs[i], ys[i], k);
                    out[k] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
                continue;
            }
            std::uint32_t alpha = 0;
            for (int i = 0; i < 4; ++i) alpha += at(xs[i], ys[i], 3);
            for (int k = 0; k < 3; ++k) {
                std::uint32_t sum = 0, plain = 0;
                for (int i = 0; i < 4; ++i) {
                    // An opaque pixel of 200 beside three empty ones gives sum 51000 and alpha
                    // 255, so the colour stays 200 while alpha becomes 63.
                    sum += at(xs[i], ys[i], k) * at(xs[i], ys[i], 3);
                    plain += at(xs[i], ys[i], k);
                }
                // With no alpha at all there is nothing to weight by, so the plain mean avoids a
                // division by zero.
                out[k] = static_cast<std::uint8_t>(alpha ? (sum + alpha / 2) / alpha : (plain + 2) / 4);
            }
            out[3] = static_cast<std::uint8_t>(alpha / 4);
        }
    return half;
}

}  // namespace assetgen

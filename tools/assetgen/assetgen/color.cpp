/*
 * Turns "#RRGGBB" text into an opaque `Color`, taking the digits in pairs.
 */
#include "assetgen/color.h"

namespace assetgen {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> parseHexColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hexDigit(text[static_cast<size_t>(1 + 2 * i)]);
        const int lo = hexDigit(text[static_cast<size_t>(2 + 2 * i)]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "#FF8000" the pairs give 255, 128 and 0, so the channels become 1.0, about 0.502 and
        // 0.0. Digits of either case work.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], 1.0f};
}

}  // namespace assetgen

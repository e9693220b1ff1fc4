/*
 * Converts between canvas units, output pixels and window points. The fit sets the scale, offsets
 * and point ratio that the conversions share: points become pixels first, then lose the bar's
 * offset and the scale.
 */
#include "frontends/drawing/letterbox.h"

#include <algorithm>
#include <cmath>

namespace frontends {

Letterbox Letterbox::fit(int pixelW, int pixelH, int pointW) {
    Letterbox b;
    // At least 1, so that the scale, a divisor later, stays above zero.
    const float w = static_cast<float>(std::max(1, pixelW));
    const float h = static_cast<float>(std::max(1, pixelH));
    // The smaller ratio keeps the whole canvas inside: 1080x2400 pixels give scale 1 and y = 240.
    b.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    // Whole pixels, so that the edges of full-canvas pictures stay sharp.
    b.x = std::floor((w - b.width()) / 2);
    b.y = std::floor((h - b.height()) / 2);
    b.pointsToPixels = pointW > 0 ? w / static_cast<float>(pointW) : 1.0f;
    return b;
}

engine::Vec2 Letterbox::canvasPointOf(float pointX, float pointY) const {
    return {(pointX * pointsToPixels - x) / scale, (pointY * pointsToPixels - y) / scale};
}

std::optional<engine::Vec2> Letterbox::canvasAt(float pointX, float pointY) const {
    const engine::Vec2 c = canvasPointOf(pointX, pointY);
    // The far edges are exclusive: x = 1080 is already outside.
    if (c.x < 0 || c.y < 0 || c.x >= kCanvasWidth || c.y >= kCanvasHeight) return std::nullopt;
    return c;
}

engine::Vec2 Letterbox::windowPointOf(engine::Vec2 c) const {
    return {(x + c.x * scale) / pointsToPixels, (y + c.y * scale) / pointsToPixels};
}

engine::Rect Letterbox::toPixels(const engine::Rect& r) const {
    // Rounds edges rather than sizes, so that rectangles sharing an edge meet without a gap.
    const float x0 = std::round(x + r.x * scale), y0 = std::round(y + r.y * scale);
    const float x1 = std::round(x + (r.x + r.w) * scale), y1 = std::round(y + (r.y + r.h) * scale);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace frontends

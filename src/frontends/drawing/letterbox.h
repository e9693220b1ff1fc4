#pragma once
// The 1080x1920 canvas fitted into a window, centred, with bars on the
// sides or at the top and bottom. Pixels are the renderer's output pixels;
// on a high-DPI display they outnumber the window's points, which mouse
// events use.

#include <optional>

#include "engine/object.h"

namespace frontends {

constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;

struct Letterbox {
    float x = 0, y = 0;  // top-left of the canvas, in pixels
    float scale = 1;     // pixels per canvas unit
    float pointsToPixels = 1;

    // The canvas in an output of `pixelW` x `pixelH` pixels, for a window of
    // `pointW` points across (0: the same as the pixels).
    static Letterbox fit(int pixelW, int pixelH, int pointW = 0);
    // The canvas drawn 1:1 (screenshots).
    static Letterbox canvas() { return {}; }

    float width() const { return kCanvasWidth * scale; }
    float height() const { return kCanvasHeight * scale; }
    // Canvas point under a window point; nullopt in the bars.
    std::optional<engine::Vec2> canvasAt(float pointX, float pointY) const;
    // The same point in canvas pixels, in the bars or beyond too (where a
    // drag that began on the canvas is let go).
    engine::Vec2 canvasPointOf(float pointX, float pointY) const;
    engine::Vec2 windowPointOf(engine::Vec2 canvas) const;
    engine::Rect toPixels(const engine::Rect& canvas) const;
};

}  // namespace frontends

/*
 * Draws the banner and the full-screen interstitial as plain rectangles over a 1080 by 1920 canvas
 * and handles taps on the latter. What is showing is asked of ads_ at each call, so drawing,
 * covered area and taps follow the same state.
 */
#include "app/ads_layer.h"

#include "frontends/sdl/canvas_renderer.h"

namespace app {
namespace {
constexpr float kCanvasWidth = 1080.0f, kCanvasHeight = 1920.0f;
constexpr engine::Rect kCloseControl{930, 60, 110, 110};
}  // namespace

// Turns the banner's height into canvas units: height 50 at scale 3 is 150 pixels, which on a
// display 1440 wide gives 112.5. A width of 0 or less counts as 1080, which avoids dividing by
// zero.
float AdsLayer::bannerHeight() const {
    const float px = static_cast<float>(ads_.bannerSize().height) * display_.scale;
    return px * kCanvasWidth / static_cast<float>(display_.width > 0 ? display_.width : 1080);
}

std::uint64_t AdsLayer::revision() const {
    return (ads_.bannerOnDisplay() ? 1u : 0u) | (ads_.interstitialShowing() ? 2u : 0u);
}

std::optional<engine::Rect> AdsLayer::area() const {
    if (ads_.interstitialShowing()) return engine::Rect{0, 0, kCanvasWidth, kCanvasHeight};
    if (!ads_.bannerOnDisplay()) return std::nullopt;
    const float h = bannerHeight();
    return engine::Rect{0, kCanvasHeight - h, kCanvasWidth, h};
}

void AdsLayer::draw(frontends::sdl::CanvasRenderer& canvas) {
    if (ads_.bannerOnDisplay()) {
        const float h = bannerHeight();
        canvas.fillRect({0, kCanvasHeight - h, kCanvasWidth, h}, {0.16f, 0.16f, 0.2f, 1});
        canvas.fillRect({24, kCanvasHeight - h + 16, kCanvasWidth - 48, h - 32}, {0.28f, 0.28f, 0.34f, 1});
    }
    // Drawn after the banner, because it has to cover it.
    if (ads_.interstitialShowing()) {
        canvas.fillRect({0, 0, kCanvasWidth, kCanvasHeight}, {0.09f, 0.09f, 0.12f, 1});
        canvas.fillRect({90, 560, 900, 800}, {0.22f, 0.22f, 0.3f, 1});
        canvas.fillRect(kCloseControl, {0.85f, 0.85f, 0.85f, 1});
        canvas.fillRect({kCloseControl.x + 30, kCloseControl.y + 50, 50, 10}, {0.1f, 0.1f, 0.1f, 1});
    }
}

bool AdsLayer::takeTap(float x, float y) {
    if (!ads_.interstitialShowing()) return false;
    if (kCloseControl.contains(x, y)) ads_.closeShown();
    return true;  // the panel takes every tap while it is up
}

}  // namespace app

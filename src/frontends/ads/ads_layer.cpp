#include "frontends/ads/ads_layer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "frontends/layers/canvas_layer.h"

namespace frontends {
namespace {
constexpr float kCanvasWidth = 1080.0f, kCanvasHeight = 1920.0f;
// 140 canvas pixels a side: a thumb's width (53 points) on a phone 411
// points wide, where the canvas is drawn at 0.38 points a pixel.
constexpr engine::Rect kCloseControl{900, 40, 140, 140};
}  // namespace

// What stands in for the ads a phone would show, and why.
AdsLayer::AdsLayer(services::AdsStandIn& ads, engine::DisplayMetrics display, std::u16string_view edition)
    : ads_(ads),
      display_(display),
      bannerSmallPrint_(u"バナー広告の代わり（" + std::u16string(edition) + u"では広告を配信しません）"),
      interstitialSmallPrint_(std::u16string(edition) + u"では広告を配信しません。\n右上の × で閉じます。") {}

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

namespace {
using Align = engine::Label::Align;
const engine::Color kInk{0.09f, 0.09f, 0.12f, 1}, kCard{0.22f, 0.22f, 0.3f, 1};
const engine::Color kPaper{0.93f, 0.92f, 0.88f, 1}, kSmallPrint{0.72f, 0.72f, 0.76f, 1};
const engine::Color kTag{0.96f, 0.78f, 0.26f, 1};

// The "広告" badge that every ad carries, at its top left corner.
void drawTag(LayerCanvas& canvas, float x, float y, float fontSize) {
    const float pad = fontSize * 0.3f;
    canvas.fillRect({x, y, fontSize * 2 + 2 * pad, fontSize * 1.35f}, kTag);
    // A line's ink sits about 0.78 of a letter below the top of its line.
    canvas.drawText(u"広告", {x + pad, y + fontSize * (1.35f / 2 - 0.78f), fontSize * 2 + 0.5f, fontSize * 1.5f},
                    fontSize, Align::Left, kInk);
}

// A bar from one point to another, `width` thick.
void drawStroke(LayerCanvas& canvas, engine::Vec2 a, engine::Vec2 b, float width,
                const engine::Color& color) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    canvas.fillQuad({{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}},
                    color);
}
}  // namespace

void AdsLayer::draw(LayerCanvas& canvas) {
    if (ads_.bannerOnDisplay()) {
        // A strip that reads as an ad slot: the badge, and small print that
        // says what stands in it.
        const float h = bannerHeight(), top = kCanvasHeight - h;
        canvas.fillRect({0, top, kCanvasWidth, h}, {0.16f, 0.16f, 0.2f, 1});
        canvas.fillRect({0, top, kCanvasWidth, 2}, {0.4f, 0.4f, 0.46f, 1});
        const float fontSize = std::clamp(h * 0.24f, 18.0f, 40.0f);
        drawTag(canvas, 24, top + (h - fontSize * 1.35f) / 2, fontSize);
        const float textX = 24 + fontSize * 2.6f + 24;
        canvas.drawText(bannerSmallPrint_, {textX, top + h / 2 - fontSize * 0.8f * 0.78f, kCanvasWidth - textX - 24, h},
                        fontSize * 0.8f, Align::Left, kSmallPrint);
    }
    if (ads_.interstitialShowing()) {
        canvas.fillRect({0, 0, kCanvasWidth, kCanvasHeight}, kInk);
        canvas.fillRect({90, 560, 900, 800}, kCard);
        drawTag(canvas, 130, 600, 40);
        canvas.drawText(u"全画面広告", {90, 860, 900, 120}, 72, Align::Center, kPaper);
        canvas.drawText(interstitialSmallPrint_, {150, 1020, 780, 200}, 36, Align::Center, kSmallPrint);
        // The close control: a plain × on a light square.
        canvas.fillRect(kCloseControl, {0.85f, 0.85f, 0.85f, 1});
        const float in = 42;
        const engine::Rect& c = kCloseControl;
        drawStroke(canvas, {c.x + in, c.y + in}, {c.x + c.w - in, c.y + c.h - in}, 10, kInk);
        drawStroke(canvas, {c.x + c.w - in, c.y + in}, {c.x + in, c.y + c.h - in}, 10, kInk);
    }
}

std::vector<LayerControl> AdsLayer::controls() const {
    if (!ads_.interstitialShowing()) return {};
    return {{"InterstitialClose", "広告を閉じる", kCloseControl}};
}

bool AdsLayer::takeTap(float x, float y) {
    if (!ads_.interstitialShowing()) return false;
    if (kCloseControl.contains(x, y)) ads_.closeShown();
    return true;  // the panel takes every tap while it is up
}

}  // namespace frontends

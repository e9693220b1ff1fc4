#pragma once
// The ads stand-in as every front-end shows it (the window, headless
// screenshots, the browser): the banner as a strip along the bottom of the
// canvas, over every screen, once it has loaded; a shown interstitial as a
// full-screen panel with a close control in its corner, which takes every tap
// while it is up. Drawn on a LayerCanvas, so it needs no front-end's own code.

#include <string>
#include <string_view>

#include "engine/platform.h"
#include "frontends/layers/canvas_layer.h"
#include "services/ads_stand_in.h"

namespace frontends {

class AdsLayer final : public CanvasLayer {
public:
    // The editions that show no ads, named in the small print.
    static constexpr std::u16string_view kDesktop = u"デスクトップ版", kBrowser = u"ブラウザ版";

    AdsLayer(services::AdsStandIn& ads, engine::DisplayMetrics display, std::u16string_view edition = kDesktop);

    std::uint64_t revision() const override;
    void draw(LayerCanvas& canvas) override;
    std::optional<engine::Rect> area() const override;
    bool takeTap(float x, float y) override;
    bool coversScene() const override { return ads_.interstitialShowing(); }
    // The interstitial's close control while it is up (the banner takes no taps).
    std::vector<LayerControl> controls() const override;
    std::string_view name() const override { return "Interstitial"; }

private:
    // The banner's height in canvas pixels: its dp height at the device scale,
    // on a display whose width the 1080-pixel canvas stands for.
    float bannerHeight() const;

    services::AdsStandIn& ads_;
    engine::DisplayMetrics display_;
    std::u16string bannerSmallPrint_, interstitialSmallPrint_;
};

}  // namespace frontends

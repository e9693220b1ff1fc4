#pragma once
// AdMob: controller of the ad set-up screen "StartAdmob". Its set-up replaces
// the banner and the interstitial and loads the page screen at once; the
// interstitial's closed event takes the app through set-up again when the
// page loop showed it; a failed banner sends the app to "Error".
//
// The SDK may report its events on its own thread. The handlers here are
// only forwarders: each posts the real handler to the engine's main-thread
// queue, so it runs at the start of the next frame, before any hook, and the
// ad state is only ever touched on the main thread.

#include <memory>

#include "services/ads_sdk.h"
#include "engine/component.h"

namespace services {

class AdMob : public engine::ComponentOf<AdMob> {
public:
    // ---- class-level ad state, outliving every screen ----
    static std::shared_ptr<services::BannerView> bannerView1;
    static std::shared_ptr<services::InterstitialAd> interstitial;
    static bool ClearF;  // set by the page loop before it shows an interstitial
    // Set when that interstitial's close takes the app through set-up back to
    // its page, and taken by the next page build: that build is the same
    // visit of the page, which has had its draw and its ad, and draws no more.
    static bool RevisitF;

    void start() override;  // the set-up

    static void HandleOnAdFailedToLoad();
    static void HandleOnAdClosed();

    // The banner width in density-independent pixels for a display: the safe
    // area's width (or the full width when it is 0) over the device scale,
    // truncated.
    static int bannerWidth(int safeWidth, int fullWidth, float deviceScale);

    // For the two callers that show the interstitial.
    static bool interstitialLoaded();
    static void showInterstitial();

    // Whether the page being built is the one whose interstitial just
    // closed; clears the flag.
    static bool takeRevisit();

    static void reset();
};

}  // namespace services

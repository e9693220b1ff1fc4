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

#include "engine/component.h"
#include "services/ads_sdk.h"
#include "story/state/kept_place.h"

namespace services {

// The ad objects of one game, outliving every screen: the composition owns
// them and hands them to the set-up and to the screens that show ads.
struct AdState {
    std::shared_ptr<services::BannerView> bannerView1;
    std::shared_ptr<services::InterstitialAd> interstitial;
    bool ClearF = false;  // set by the page loop before it shows an interstitial
    // Set when that interstitial's close takes the app through set-up back to
    // its page, and taken by the next page build: that build is the same
    // visit of the page, which has had its draw and its ad, and draws no more.
    bool RevisitF = false;

    // For the two callers that show the interstitial.
    bool interstitialLoaded() const;
    void showInterstitial();

    // Whether the page being built is the one whose interstitial just
    // closed; clears the flag.
    bool takeRevisit();
};

class AdMob : public engine::ComponentOf<AdMob> {
public:
    // `resume`: the start's offer of the reader's kept place, made once a game.
    AdMob(AdState& ads, story::ResumeState& resume) : ads_(ads), resume_(resume) {}

    void start() override;  // the set-up

    // On the first start of a game with a reader's place kept (story/
    // state/kept_place.h), the set-up shows this panel of the screen, whose
    // two buttons go on to the story, instead of loading "Main" at once.
    static constexpr const char* kOfferObject = "ResumeOffer";

    static void HandleOnAdFailedToLoad();
    static void HandleOnAdClosed(AdState& ads);

    // The banner width in density-independent pixels for a display: the safe
    // area's width (or the full width when it is 0) over the device scale,
    // truncated.
    static int bannerWidth(int safeWidth, int fullWidth, float deviceScale);

private:
    bool offerKeptPlace();

    AdState& ads_;
    story::ResumeState& resume_;
};

}  // namespace services

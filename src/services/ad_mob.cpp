/*
 * Runs the ad set-up: it replaces the banner and the interstitial held in the shared AdState,
 * starts their loads, then either leaves the resume panel up or goes on to "Main". SDK events come
 * back through the main-thread queue. A failed banner leads to "Error"; a closed interstitial is
 * dropped and, if ClearF was set, leads to another pass through "StartAdmob", with RevisitF
 * telling the next page build about it.
 */
#include "services/ad_mob.h"

#include "services/phone_services.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "services/ad_units.h"
#include "story/state/kept_place.h"

namespace services {

// Reads and clears in one step, so one closed interstitial marks a single page build; later calls
// give false until another close sets the flag.
bool AdState::takeRevisit() {
    const bool revisit = RevisitF;
    RevisitF = false;
    return revisit;
}

// A safe width of 1080 at scale 2.75 gives 392.7, cut to 392. The scale is a divisor and must be
// above zero.
int AdMob::bannerWidth(int safeWidth, int fullWidth, float deviceScale) {
    const int pixels = safeWidth > 0 ? safeWidth : fullWidth;
    return static_cast<int>(static_cast<float>(pixels) / deviceScale);
}

void AdMob::start() {
    engine::Engine& e = engine();
    services::AdsSdk& sdk = services::phone().ads();

    std::shared_ptr<services::BannerView>& bannerView1 = ads_.bannerView1;
    std::shared_ptr<services::InterstitialAd>& interstitial = ads_.interstitial;
    if (bannerView1) {
        bannerView1->destroy();
        bannerView1.reset();
    }
    sdk.initializeMediation();
    sdk.initialize([] {});

    const engine::DisplayMetrics display = e.platform().display();
    const int width = bannerWidth(display.safeWidth, display.width, sdk.deviceScale());
    engine::Log::debug("requesting width: " + std::to_string(width));
    const services::AdSize size = sdk.anchoredAdaptiveBannerSize(width);

    // The SDK may call these on its own thread: hand them to the main thread.
    engine::MainThreadQueue* queue = &e.mainThread();
    bannerView1 = sdk.createBanner(ads::kBannerUnitId, size, services::AdPosition::Bottom);
    bannerView1->onFailedToLoad([queue] { queue->post(&AdMob::HandleOnAdFailedToLoad); });
    bannerView1->load(services::AdRequest{});

    if (interstitial) interstitial->destroy();
    interstitial = sdk.createInterstitial(ads::kInterstitialUnitId);
    AdState* ads = &ads_;
    // The closure holds the AdState, which outlives the screens, and not this controller, which
    // the event could find gone.
    interstitial->onClosed([queue, ads] { queue->post([ads] { AdMob::HandleOnAdClosed(*ads); }); });
    interstitial->load(services::AdRequest{});

    if (offerKeptPlace()) return;  // the reader's answer goes on to the story
    e.loadScreen("Main");
}

bool AdMob::offerKeptPlace() {
    if (resume_.offerMade) return false;
    // Set before the checks below, so a later set-up, such as the one after an interstitial, goes
    // straight to "Main" even if nothing was offered.
    resume_.offerMade = true;
    engine::Engine& e = engine();
    const auto place = story::KeptPlace(e.untracedPrefs()).read();
    if (!place) return false;
    const auto line = story::KeptPlace::lineOf(*place);
    if (!line) {
        engine::Log::debug("the kept place (day " + std::to_string(place->day) +
                           ") is no longer in the story; the day starts at its first line");
        return false;
    }
    if (*line == 0) return false;  // the start itself: nothing to offer
    engine::Object* offer = e.screenObject(kOfferObject);
    if (!offer) return false;
    offer->setActive(true);
    if (e.trace().enabled()) e.trace().emit("resume-offer", {{"day", place->day}, {"line", *line}});
    return true;
}

void AdMob::HandleOnAdFailedToLoad() {
    if (auto* e = engine::Engine::current()) e->loadScreen("Error");
}

void AdMob::HandleOnAdClosed(AdState& ads) {
    if (ads.interstitial) {
        ads.interstitial->destroy();
        ads.interstitial.reset();
    }
    if (ads.ClearF)
        if (auto* e = engine::Engine::current()) {
            e->loadScreen("StartAdmob");
            ads.RevisitF = true;
        }
    ads.ClearF = false;
}

bool AdState::interstitialLoaded() const { return interstitial && interstitial->isLoaded(); }

void AdState::showInterstitial() {
    if (interstitial) interstitial->show();
}

}  // namespace services

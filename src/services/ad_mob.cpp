#include "services/ad_mob.h"

#include "services/phone_services.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "services/ad_units.h"
#include "story/state/story_state.h"

namespace services {

std::shared_ptr<services::BannerView> AdMob::bannerView1;
std::shared_ptr<services::InterstitialAd> AdMob::interstitial;
bool AdMob::ClearF = false;
bool AdMob::RevisitF = false;

namespace {
struct RegisterReset {
    RegisterReset() { story::addStateReset(&AdMob::reset); }
} registerReset;
}  // namespace

void AdMob::reset() {
    bannerView1.reset();
    interstitial.reset();
    ClearF = false;
    RevisitF = false;
}

bool AdMob::takeRevisit() {
    const bool revisit = RevisitF;
    RevisitF = false;
    return revisit;
}

int AdMob::bannerWidth(int safeWidth, int fullWidth, float deviceScale) {
    const int pixels = safeWidth > 0 ? safeWidth : fullWidth;
    return static_cast<int>(static_cast<float>(pixels) / deviceScale);
}

void AdMob::start() {
    engine::Engine& e = engine();
    services::AdsSdk& sdk = services::phone().ads();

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
    interstitial->onClosed([queue] { queue->post(&AdMob::HandleOnAdClosed); });
    interstitial->load(services::AdRequest{});

    e.loadScreen("Main");
}

void AdMob::HandleOnAdFailedToLoad() {
    if (auto* e = engine::Engine::current()) e->loadScreen("Error");
}

void AdMob::HandleOnAdClosed() {
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
    }
    if (ClearF)
        if (auto* e = engine::Engine::current()) {
            e->loadScreen("StartAdmob");
            RevisitF = true;
        }
    ClearF = false;
}

bool AdMob::interstitialLoaded() { return interstitial && interstitial->isLoaded(); }

void AdMob::showInterstitial() {
    if (interstitial) interstitial->show();
}

}  // namespace services

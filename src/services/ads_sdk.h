#pragma once
// What the game needs of a mobile ads SDK: an adaptive banner anchored to the
// bottom of the display and a full-screen interstitial, with their
// failed-to-load and closed events. The SDK may call the event handlers on a
// thread of its own; a handler must not touch scene objects (post to the
// engine's main-thread queue instead).

#include <functional>
#include <memory>
#include <string>

namespace services {

struct AdSize {
    int width = 0;   // density-independent pixels
    int height = 0;
};

// A default ad request: no keywords, targeting or extras.
struct AdRequest {};

enum class AdPosition { Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void onFailedToLoad(std::function<void()> handler) = 0;
    virtual void load(const AdRequest& request) = 0;  // asynchronous
    virtual void destroy() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void onClosed(std::function<void()> handler) = 0;
    virtual void load(const AdRequest& request) = 0;  // asynchronous
    // True from the end of a successful load until it is shown or destroyed.
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void initializeMediation() = 0;
    virtual void initialize(std::function<void()> onComplete) = 0;
    // Physical pixels per density-independent pixel.
    virtual float deviceScale() const = 0;
    virtual AdSize anchoredAdaptiveBannerSize(int width) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
};

}  // namespace services

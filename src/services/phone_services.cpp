/*
 * Supplies fallbacks for the ads, review and notification services, so a caller of phone() can use
 * each without testing for null. The constructor builds one fallback per service, and the
 * accessors return it while no other service is set. The banners, interstitials and review objects
 * that a fallback hands out are real objects too, whose calls do nothing, log, or report failure.
 */
#include "services/phone_services.h"

#include "engine/log.h"

namespace services {
namespace {

// Services nobody supplied: each call says so in the debug log.

class AbsentBanner final : public BannerView {
public:
    void onFailedToLoad(std::function<void()>) override {}
    void load(const AdRequest&) override { engine::Log::debug("ads: no ads SDK here; the banner stays empty"); }
    void destroy() override {}
};

// isLoaded() stays false and the close handler is dropped, so code that goes on from onClosed()
// must check isLoaded() before it shows the ad, or it waits for ever.
class AbsentInterstitial final : public InterstitialAd {
public:
    void onClosed(std::function<void()>) override {}
    void load(const AdRequest&) override { engine::Log::debug("ads: no ads SDK here; no interstitial"); }
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};

class AbsentAds final : public AdsSdk {
public:
    void initializeMediation() override {}
    void initialize(std::function<void()> done) override {
        engine::Log::debug("ads: no ads SDK here");
        // Completion is reported inside the call, so code waiting for it goes on without ads. An
        // empty handler is skipped because calling one throws.
        if (done) done();
    }
    float deviceScale() const override { return 1.0f; }
    // Height 0 lets a layout that makes room for this size give up none.
    AdSize anchoredAdaptiveBannerSize(int width) override { return {width, 0}; }
    std::shared_ptr<BannerView> createBanner(const std::string&, AdSize, AdPosition) override {
        return std::make_shared<AbsentBanner>();
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_shared<AbsentInterstitial>();
    }
};

// Done from the first poll with a nonzero error, so a polling loop ends at once on its failure
// path.
class FailedOperation final : public ReviewOperation {
public:
    bool isDone() const override { return true; }
    int error() const override { return -1; }
    ReviewInfo result() const override { return {}; }
};

class AbsentReviewClient final : public ReviewClient {
public:
    std::shared_ptr<ReviewOperation> requestReviewFlow() override {
        engine::Log::debug("review: no store review service here");
        return std::make_shared<FailedOperation>();
    }
    std::shared_ptr<ReviewOperation> launchReviewFlow(const ReviewInfo&) override {
        return std::make_shared<FailedOperation>();
    }
};

class AbsentReview final : public ReviewService {
public:
    std::unique_ptr<ReviewClient> createClient() override {
        return std::make_unique<AbsentReviewClient>();
    }
};

class AbsentNotifications final : public NotificationScheduler {
public:
    void initialize() override {}
    void registerNotification(int delay, const std::string&, const std::string& title) override {
        engine::Log::debug("notifications: no scheduler here; not registering \"" + title + "\" in " +
                   std::to_string(delay) + " s");
    }
};

}  // namespace

PhoneServices::PhoneServices()
    : absentAds_(std::make_unique<AbsentAds>()),
      absentReview_(std::make_unique<AbsentReview>()),
      absentNotify_(std::make_unique<AbsentNotifications>()) {}

PhoneServices::~PhoneServices() = default;

// Built on the first call and kept until the process exits; C++ runs that construction once even
// if several threads arrive together.
PhoneServices& phone() {
    static PhoneServices services;
    return services;
}

}  // namespace services

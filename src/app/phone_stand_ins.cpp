#include "app/phone_stand_ins.h"

namespace app {

std::unique_ptr<PhoneStandIns> PhoneStandIns::create(const Options& o, engine::Trace& trace,
                                                     const std::filesystem::path& dataFolder,
                                                     std::string& error) {
    auto ads = services::AdsSettings::parse(o.ads, error);
    if (!ads) return nullptr;
    auto review = services::ReviewSettings::parse(o.review, error);
    if (!review) return nullptr;
    auto s = std::unique_ptr<PhoneStandIns>(new PhoneStandIns());
    s->ads_ = std::make_unique<services::AdsStandIn>(*ads, o.display, trace);
    s->review_ = std::make_unique<services::ReviewStandIn>(*review, trace);
    s->notify_ = std::make_unique<services::NotificationStandIn>(dataFolder, trace);
    return s;
}

PhoneStandIns::~PhoneStandIns() {
    // An object that was never installed must not clear services it did not set.
    if (installed_) services::phone().clear();
}

void PhoneStandIns::install(engine::Engine& engine) {
    services::phone().setAds(ads_.get());
    services::phone().setReview(review_.get());
    services::phone().setNotifications(notify_.get());
    installed_ = true;
    // Both lambdas hold `this` and the engine by reference, so the two must be alive whenever the
    // hooks run.
    engine.addFrameStartHook([this, &engine] {
        ads_->advance(engine.ticks());
        review_->tick();
    });
    engine.addChangeSource([this, &engine] {
        return review_->counting() ? engine.time() : ads_->nextEventAt();
    });
}

}  // namespace app

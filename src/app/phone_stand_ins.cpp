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

void PhoneStandIns::install(engine::Engine& engine) {
    engine.phone().setAds(ads_.get());
    engine.phone().setReview(review_.get());
    engine.phone().setNotifications(notify_.get());
    engine.addFrameStartHook([this, &engine] {
        ads_->advance(engine.time());
        review_->tick();
    });
}

}  // namespace app

#include "frontends/web/web_services.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontends/web/browser.h"
#include "services/phone_services.h"

namespace frontends::web {
namespace {
constexpr const char* kRemindersKey = "lumitera.reminders";
const std::filesystem::path kFolder = "/lumitera-reminders";
}  // namespace

// The desktop stand-in appends to a file in the module's memory; the file
// is filled from the browser's storage at start and put back after each
// reminder.
class WebServices::Reminders final : public services::NotificationScheduler {
public:
    explicit Reminders(engine::Trace& trace) : standIn_(kFolder, trace) {
        std::error_code ec;
        std::filesystem::create_directories(kFolder, ec);
        std::ofstream out(standIn_.recordFile(), std::ios::binary | std::ios::trunc);
        if (auto kept = browser::storageGet(kRemindersKey)) out << *kept;
    }
    void initialize() override { standIn_.initialize(); }
    void registerNotification(int delay, const std::string& message, const std::string& title) override {
        standIn_.registerNotification(delay, message, title);
        std::ifstream in(standIn_.recordFile(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        browser::storageSet(kRemindersKey, all);
    }

private:
    services::NotificationStandIn standIn_;
};

std::unique_ptr<WebServices> WebServices::create(const std::string& review, const std::string& ads,
                                                 const engine::DisplayMetrics& display,
                                                 engine::Trace& trace, std::string& error) {
    auto settings = services::ReviewSettings::parse(review, error);
    if (!settings) return nullptr;
    std::string adsError;
    auto adsSettings = services::AdsSettings::parse(ads, adsError);
    if (!adsSettings) {
        browser::consoleError("lumitera: ads=" + ads + ": " + adsError + "; the ads run with the defaults (" +
                              services::AdsSettings::kDefaults + ")");
        adsSettings = services::AdsSettings{};
    }
    adsSettings->delivery = services::AdsSettings::Delivery::OnCaller;
    std::unique_ptr<WebServices> s(new WebServices());
    s->ads_ = std::make_unique<services::AdsStandIn>(*adsSettings, display, trace);
    s->review_ = std::make_unique<services::ReviewStandIn>(*settings, trace);
    s->reminders_ = std::make_unique<Reminders>(trace);
    return s;
}

WebServices::~WebServices() { services::phone().clear(); }

void WebServices::install(engine::Engine& engine) {
    services::phone().setAds(ads_.get());
    services::phone().setReview(review_.get());
    services::phone().setNotifications(reminders_.get());
    // As on a desktop: what the ads have due is fired first, at each frame's start.
    engine.addFrameStartHook([this, &engine] {
        ads_->advance(engine.ticks());
        review_->tick();
    });
    // A sleeping page wakes for the review's wait and the ads' next event.
    engine.addChangeSource([this, &engine] {
        return review_->counting() ? engine.time() : ads_->nextEventAt();
    });
}

}  // namespace frontends::web

#pragma once
// The phone's services in the browser: the desktop's stand-ins for the ads,
// the review service and the reminder scheduler (src/services), with the
// reminders recorded in the browser's storage (lumitera.reminders, one JSON
// line per reminder, as reminders.jsonl on a desktop).
//
// This build has no threads: the ads stand-in reports on the caller, firing
// what is due at the start of each frame as the desktop's lockstep does.

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/platform.h"
#include "services/ads_stand_in.h"
#include "services/notification_stand_in.h"
#include "services/review_stand_in.h"

namespace frontends::web {

class WebServices {
public:
    // `review` as --review takes it, `ads` as --ads; null and `error` set
    // when the review setting is malformed. Malformed ads settings are named
    // on the console with the defaults, which the ads then run with.
    static std::unique_ptr<WebServices> create(const std::string& review, const std::string& ads,
                                               const engine::DisplayMetrics& display,
                                               engine::Trace& trace, std::string& error);
    ~WebServices();
    void install(engine::Engine& engine);

    services::AdsStandIn& ads() { return *ads_; }

private:
    WebServices() = default;
    class Reminders;
    std::unique_ptr<services::AdsStandIn> ads_;
    std::unique_ptr<services::ReviewStandIn> review_;
    std::unique_ptr<Reminders> reminders_;
};

}  // namespace frontends::web

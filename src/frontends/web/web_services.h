#pragma once
// The phone's services in the browser: the desktop's stand-ins for the review
// service and the reminder scheduler (src/services), with the reminders
// recorded in the browser's storage (lumitera.reminders, one JSON line per
// reminder, as reminders.jsonl on a desktop).
//
// The ads stay the engine's absent ones: the ads stand-in reports its events
// from a thread of its own, and this build has no threads.

#include <memory>
#include <string>

#include "engine/engine.h"
#include "services/notification_stand_in.h"
#include "services/review_stand_in.h"

namespace frontends::web {

class WebServices {
public:
    // `review` as --review takes it; null and `error` set when malformed.
    static std::unique_ptr<WebServices> create(const std::string& review, engine::Trace& trace,
                                               std::string& error);
    ~WebServices();
    void install(engine::Engine& engine);

private:
    WebServices() = default;
    class Reminders;
    std::unique_ptr<services::ReviewStandIn> review_;
    std::unique_ptr<Reminders> reminders_;
};

}  // namespace frontends::web

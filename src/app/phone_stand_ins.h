#pragma once
// The phone's services as a desktop offers them: the ads, review and
// notification stand-ins, set up from the options and installed in an
// engine. Shared by both front-ends.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/engine.h"
#include "services/ads_stand_in.h"
#include "services/notification_stand_in.h"
#include "services/phone_services.h"
#include "services/review_stand_in.h"

namespace app {

class PhoneStandIns {
public:
    // Null and `error` set when a setting is malformed. `dataFolder` is where
    // the reminders are recorded (beside the progress file).
    static std::unique_ptr<PhoneStandIns> create(const Options& options, engine::Trace& trace,
                                                 const std::filesystem::path& dataFolder,
                                                 std::string& error);

    ~PhoneStandIns();

    // Supplies the services to the game (services::phone()); the stand-ins
    // keep time with the engine's frames. They are taken back when this goes.
    void install(engine::Engine& engine);

    services::AdsStandIn& ads() { return *ads_; }
    // The script command "close-ad", for either front-end's script.
    std::function<std::string(const std::vector<std::string>&)> closeAdCommand() {
        return [this](const std::vector<std::string>& args) { return services::closeAdCommand(*ads_, args); };
    }

private:
    std::unique_ptr<services::AdsStandIn> ads_;
    std::unique_ptr<services::ReviewStandIn> review_;
    std::unique_ptr<services::NotificationStandIn> notify_;
    bool installed_ = false;
};

}  // namespace app

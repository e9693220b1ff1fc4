#pragma once
// A stand-in for the phone's local-notification scheduler: each registration
// is traced and recorded durably, one JSON line per registration, in
// reminders.jsonl in the app's data folder (beside the progress file).

#include <filesystem>

#include "services/notification_scheduler.h"
#include "engine/trace.h"

namespace services {

class NotificationStandIn final : public services::NotificationScheduler {
public:
    NotificationStandIn(std::filesystem::path folder, engine::Trace& trace)
        : folder_(std::move(folder)), trace_(trace) {}

    void initialize() override { initialized_ = true; }
    void registerNotification(int delaySeconds, const std::string& message,
                              const std::string& title) override;

    std::filesystem::path recordFile() const { return folder_ / "reminders.jsonl"; }

private:
    std::filesystem::path folder_;
    engine::Trace& trace_;
    bool initialized_ = false;
};

}  // namespace services

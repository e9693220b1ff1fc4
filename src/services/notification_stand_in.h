#pragma once
// A stand-in for the phone's local-notification scheduler: each registration
// is traced and recorded durably, one JSON line per registration, in
// reminders.jsonl in the app's data folder (beside the progress file).

#include <filesystem>
#include <string>
#include <vector>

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

    // While held (a start not yet sure to go on), a registration is traced
    // at once and recorded at release(); one never released is not recorded.
    void hold() { held_ = true; }
    void release();

private:
    void record(const std::string& line);

    std::filesystem::path folder_;
    engine::Trace& trace_;
    bool initialized_ = false;
    bool held_ = false;
    std::vector<std::string> heldLines_;
};

}  // namespace services

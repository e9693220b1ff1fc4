#include "frontends/web/web_services.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontends/web/browser.h"
#include "services/notification_stand_in.h"

namespace frontends::web {
namespace {
constexpr const char* kRemindersKey = "lumitera.reminders";
const std::filesystem::path kFolder = "/lumitera-reminders";

// The desktop stand-in appends to a file in the module's memory; the file
// is filled from the browser's storage at start and put back after each
// reminder.
class Reminders final : public services::NotificationScheduler {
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

}  // namespace

std::unique_ptr<services::NotificationScheduler> browserReminders(engine::Trace& trace) {
    return std::make_unique<Reminders>(trace);
}

}  // namespace frontends::web

/*
 * Stands in for the phone's notifications by appending each one, with its due time, as a JSON line
 * to a record file. While held_ is set, lines are kept in memory until release() writes them in
 * the order they were registered.
 */
#include "services/notification_stand_in.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace services {

void NotificationStandIn::registerNotification(int delaySeconds, const std::string& message,
                                               const std::string& title) {
    trace_.emit("notify", {{"delay", delaySeconds}, {"title", title}, {"message", message}});
    if (!initialized_) engine::Log::debug("notifications: registered before the scheduler was initialised");

    const auto now = std::chrono::system_clock::now();
    // An absolute time in epoch seconds: a delay of 60 registered at 1000 is due at 1060, even if
    // the line is held and written later.
    const auto at = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() +
                    delaySeconds;
    const std::string line = nlohmann::json{{"due", at}, {"title", title}, {"message", message}}.dump() + "\n";
    if (held_)
        heldLines_.push_back(line);
    else
        record(line);
}

void NotificationStandIn::release() {
    held_ = false;
    for (const std::string& line : heldLines_) record(line);
    heldLines_.clear();
}

void NotificationStandIn::record(const std::string& line) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const int fd = ::open(recordFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        // fsync comes first in the expression so that it runs even after a short write, which
        // still counts as a failure.
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
    }
    if (!ok) engine::Log::debug("notifications: could not record the reminder in " + recordFile().string());
}

}  // namespace services

#pragma once
// Local notifications: one posted with a title and message once its delay
// has passed, also when the app is not running.

#include <string>

namespace services {

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    virtual void initialize() = 0;
    virtual void registerNotification(int delaySeconds, const std::string& message,
                                      const std::string& title) = 0;
};

}  // namespace services

#pragma once
// The phone's reminders in the browser: the desktop's stand-in
// (src/services), with the reminders recorded in the browser's storage
// (lumitera.reminders, one JSON line per reminder, as reminders.jsonl on a
// desktop). The ads and the review are the desktop's stand-ins as they are.

#include <memory>

#include "engine/trace.h"
#include "services/notification_scheduler.h"

namespace frontends::web {

std::unique_ptr<services::NotificationScheduler> browserReminders(engine::Trace& trace);

}  // namespace frontends::web

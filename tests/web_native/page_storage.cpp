/*
 * Answers the front-end's storage and lock calls from one process-wide state, which the
 * page_storage functions let a test inspect and steer. That state outlives each test, so reset()
 * has to run between them.
 */
#include "page_storage.h"

#include "frontends/web/browser.h"

namespace {

struct Page {
    std::map<std::string, std::string> items;
    bool locks = false;
    int lockRequests = 0;
    std::string refused;
};

Page& page() {
    static Page p;
    return p;
}

}  // namespace

namespace page_storage {

std::map<std::string, std::string>& items() { return page().items; }
void setLocks(bool on) { page().locks = on; }
int takeLockRequests() {
    const int n = page().lockRequests;
    page().lockRequests = 0;
    return n;
}
void refuseKeysWith(const std::string& part) { page().refused = part; }
// Assigns in place, so a reference from items() stays valid, though its entries are gone.
void reset() { page() = Page{}; }

}  // namespace page_storage

namespace frontends::web::browser {

std::optional<std::string> storageGet(std::string_view key) {
    const auto it = page().items.find(std::string(key));
    if (it == page().items.end()) return std::nullopt;
    return it->second;
}

bool storageSet(std::string_view key, std::string_view value, std::string* why) {
    // An empty part is found in every key, so without the first check no write would succeed.
    if (!page().refused.empty() && key.find(page().refused) != std::string_view::npos) {
        if (why) *why = "the browser's storage is full (QuotaExceededError)";
        return false;
    }
    page().items[std::string(key)] = std::string(value);
    return true;
}

void storageRemove(std::string_view key) { page().items.erase(std::string(key)); }

std::string timeStamp() { return "20260101-120000"; }

// Only counts the request; the test plays the grant itself by calling the store's saveWaiting().
bool requestSaveLock(std::string_view) {
    if (!page().locks) return false;
    ++page().lockRequests;
    return true;
}

}  // namespace frontends::web::browser

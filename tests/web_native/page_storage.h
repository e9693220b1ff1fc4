#pragma once
// A stand-in for the page's side of the browser's storage, so that the
// browser front-end's progress store runs natively: one localStorage shared
// by every store of the process (the tabs of one browser profile), and the
// lock between tabs, which the test grants by hand.

#include <map>
#include <string>

namespace page_storage {

// Every key and its text, as localStorage holds them.
std::map<std::string, std::string>& items();
// Whether the page has Web Locks; while false a store saves at once.
void setLocks(bool on);
// Lock requests made since the last call, and forgets them.
int takeLockRequests();
// Keys whose writes the storage refuses (as a full one does), by a part of them.
void refuseKeysWith(const std::string& part);
// Back to an empty storage with no locks.
void reset();

}  // namespace page_storage

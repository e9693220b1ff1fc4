/*
 * Passes each debug line to the attached sinks in the order they were added.
 */
#include "engine/log.h"

#include <algorithm>

namespace engine {

std::vector<Log::Entry>& Log::sinks() {
    static std::vector<Entry> s;
    return s;
}

void Log::debug(std::string_view msg) {
    for (auto& e : sinks()) e.sink(msg);
}

int Log::addSink(Sink sink) {
    static int next = 0;
    // Ids count up from 1 and are not reused, so a stale id removes nothing.
    sinks().push_back({++next, std::move(sink)});
    return next;
}

void Log::removeSink(int id) {
    auto& s = sinks();
    s.erase(std::remove_if(s.begin(), s.end(), [id](const Entry& e) { return e.id == id; }),
            s.end());
}


}  // namespace engine

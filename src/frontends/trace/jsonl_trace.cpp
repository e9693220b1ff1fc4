/*
 * Builds one JSON object per event, writes it as a line when there is a stream, then hands the
 * same object to the listeners.
 */
#include "frontends/trace/jsonl_trace.h"

#include <cmath>

namespace frontends {

void JsonlTrace::emit(std::string_view event, engine::TraceFields fields) {
    engine::TraceFields line = engine::TraceFields::object();
    // Microsecond precision keeps the clock readable.
    const double t = clock_ ? clock_->time() : 0.0;
    line["t"] = std::round(t * 1e6) / 1e6;
    line["frame"] = clock_ ? clock_->frame : 0;
    line["ev"] = event;
    // An event field named t, frame or ev replaces the value set above.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = std::move(it.value());
    if (out_) *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    for (auto& l : listeners_) l(event, line);
}

void JsonlTrace::flush() {
    if (out_) out_->flush();
}

}  // namespace frontends

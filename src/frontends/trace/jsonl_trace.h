#pragma once
// The trace as JSON Lines: one object per event, each with "t" (frame clock,
// seconds), "frame" (frame number) and "ev" (event name), then the event's
// own fields.

#include <functional>
#include <ostream>
#include <vector>

#include "engine/frame_clock.h"
#include "engine/trace.h"

namespace frontends {

class JsonlTrace final : public engine::Trace {
public:
    using Listener = std::function<void(std::string_view event, const engine::TraceFields& line)>;

    // `out` may be null: then events only reach the listener. The clock gives
    // each line its time; set it once the engine exists.
    explicit JsonlTrace(std::ostream* out) : out_(out) {}
    void setClock(const engine::FrameClock* clock) { clock_ = clock; }

    void emit(std::string_view event, engine::TraceFields fields) override;
    bool enabled() const override { return true; }

    // Listeners see every event with its whole line (t, frame, ev and the
    // fields), in the order they were added.
    void addListener(Listener l) { listeners_.push_back(std::move(l)); }
    void flush();

private:
    std::ostream* out_;
    const engine::FrameClock* clock_ = nullptr;
    std::vector<Listener> listeners_;
};

}  // namespace frontends

#pragma once
// A platform that shows, plays and opens nothing and turns every call into a
// trace event: `sleep` {timeout}, `haptic` {strength, ms, amplitude},
// `open` {handler, url}, `sound` {name, event play|stop, clip, loop}. The
// headless front-end is this; the window traces through it too before it
// carries a call out, so that both write the same events for one script.

#include "engine/platform.h"
#include "engine/trace.h"

namespace engine {

class TracedPlatform final : public Platform, public AudioOutput {
public:
    explicit TracedPlatform(Trace& trace, DisplayMetrics display = {})
        : trace_(trace), display_(display) {}

    DisplayMetrics display() const override { return display_; }
    void setSleepTimeout(int timeout) override;
    void vibrate(std::string_view strength, int ms, int amplitude) override;
    void openUrl(std::string_view handler, const std::string& url) override;
    AudioOutput& audio() override { return *this; }

    void play(int id, std::string_view name, std::string_view clip, float volume,
              bool loop) override;
    void stop(int id, std::string_view name) override;
    // Volume changes arrive every frame of a tween; the trace records the
    // tween itself instead.
    void setVolume(int, float) override {}

private:
    Trace& trace_;
    DisplayMetrics display_;
};

}  // namespace engine

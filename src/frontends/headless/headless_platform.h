#pragma once
// The platform as the headless front-end presents it: nothing is shown or
// heard, and every service call becomes a trace event.

#include "engine/platform.h"
#include "engine/trace.h"

namespace frontends::headless {

class HeadlessPlatform final : public engine::Platform, public engine::AudioOutput {
public:
    explicit HeadlessPlatform(engine::Trace& trace, engine::DisplayMetrics display = {})
        : trace_(trace), display_(display) {}

    engine::DisplayMetrics display() const override { return display_; }
    void setSleepTimeout(int timeout) override;
    void vibrate(std::string_view strength, int ms, int amplitude) override;
    void openUrl(std::string_view handler, const std::string& url) override;
    engine::AudioOutput& audio() override { return *this; }

    void play(int id, std::string_view name, std::string_view clip, float volume,
              bool loop) override;
    void stop(int id, std::string_view name) override;
    void setVolume(int id, float volume) override;

private:
    engine::Trace& trace_;
    engine::DisplayMetrics display_;
};

}  // namespace frontends::headless

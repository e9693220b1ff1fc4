#pragma once
// The platform as a browser offers it. Every call is traced with the same
// events as the other front-ends, then carried out where the browser can:
// sound through Web Audio, vibration through navigator.vibrate (where the
// browser has it), outside addresses in a new tab (https only, without a
// handle back to the game). A page cannot hold the screen awake on its own
// account; the sleep timeout is traced only.

#include "engine/platform.h"
#include "engine/trace.h"
#include "engine/traced_platform.h"

namespace frontends::web {

class WebPlatform final : public engine::Platform, public engine::AudioOutput {
public:
    WebPlatform(engine::Trace& trace, engine::DisplayMetrics display)
        : traced_(trace, display) {}

    engine::DisplayMetrics display() const override { return traced_.display(); }
    void setSleepTimeout(int timeout) override { traced_.setSleepTimeout(timeout); }
    void vibrate(std::string_view strength, int ms, int amplitude) override;
    void openUrl(std::string_view handler, const std::string& url) override;
    engine::AudioOutput& audio() override { return *this; }

    void play(int id, std::string_view name, std::string_view clip, float volume,
              bool loop) override;
    void stop(int id, std::string_view name) override;
    void setVolume(int id, float volume) override;

    // Scripted runs trace addresses and do not open them.
    void setOpenUrls(bool open) { openUrls_ = open; }

private:
    engine::TracedPlatform traced_;
    bool openUrls_ = true;
};

}  // namespace frontends::web

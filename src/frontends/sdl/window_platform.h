#pragma once
// The platform as the window presents it. Every call is traced with the
// same events as headless (so a window run and a headless run of one script
// can be compared), and then carried out where a desktop can: sound through
// the audio backend, the screen saver held off, addresses opened in the
// browser. A desktop has no vibration; it is logged.

#include <optional>

#include "engine/platform.h"
#include "engine/trace.h"
#include "engine/traced_platform.h"

namespace frontends::sdl {

class WindowPlatform final : public engine::Platform, public engine::AudioOutput {
public:
    // `audio` null: no sound device, the app runs silent. With `openUrls`
    // false (scripted runs) addresses are traced and logged, not opened.
    WindowPlatform(engine::Trace& trace, engine::AudioOutput* audio, bool openUrls,
                   engine::DisplayMetrics display = {});

    engine::DisplayMetrics display() const override { return traced_.display(); }
    void setSleepTimeout(int timeout) override;
    void vibrate(std::string_view strength, int ms, int amplitude) override;
    void openUrl(std::string_view handler, const std::string& url) override;
    engine::AudioOutput& audio() override { return *this; }
    // Until the display is connected, what is asked of it (the screen saver
    // held off) waits; then it is done.
    void holdDisplay() { displayHeld_ = true; }
    void displayConnected();

    void play(int id, std::string_view name, std::string_view clip, float volume,
              bool loop) override;
    void stop(int id, std::string_view name) override;
    void setVolume(int id, float volume) override;

private:
    static void holdScreenSaver(int timeout);

    engine::TracedPlatform traced_;
    engine::AudioOutput* audio_;
    bool openUrls_;
    bool displayHeld_ = false;
    std::optional<int> heldTimeout_;
};

}  // namespace frontends::sdl

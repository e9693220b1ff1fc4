#pragma once
// Platform services that the game needs of the device. Each front-end supplies
// a backend; every function does something observable (plays, draws, traces
// or logs), never nothing at all.

#include <string>
#include <string_view>

namespace engine {

// The phone display that the 1080x1920 canvas stands for.
struct DisplayMetrics {
    int width = 1080;
    int height = 1920;
    float scale = 2.625f;  // device pixels per density-independent pixel
    int safeWidth = 1080;  // width of the safe area, 0 when unknown
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // `id` names the playing voice (unique per sound player); `name` is the
    // player's object name, for traces and logs.
    virtual void play(int id, std::string_view name, std::string_view clip, float volume,
                      bool loop) = 0;
    virtual void stop(int id, std::string_view name) = 0;
    virtual void setVolume(int id, float volume) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual DisplayMetrics display() const = 0;
    // -1: never dim or sleep.
    virtual void setSleepTimeout(int timeout) = 0;
    // `strength` is "light" or "medium"; amplitude 1..255.
    virtual void vibrate(std::string_view strength, int ms, int amplitude) = 0;
    // `handler` names the control that asked, for the trace.
    virtual void openUrl(std::string_view handler, const std::string& url) = 0;
    virtual AudioOutput& audio() = 0;
};

}  // namespace engine

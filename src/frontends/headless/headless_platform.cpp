/*
 * Turns service calls into trace events, so a run can be followed by what the app asked of its
 * platform. Starting and stopping a sound share one event name and are told apart by the event
 * field.
 */
#include "frontends/headless/headless_platform.h"

namespace frontends::headless {

void HeadlessPlatform::setSleepTimeout(int timeout) {
    trace_.emit("sleep", {{"timeout", timeout}});
}

void HeadlessPlatform::vibrate(std::string_view strength, int ms, int amplitude) {
    trace_.emit("haptic", {{"strength", strength}, {"ms", ms}, {"amplitude", amplitude}});
}

void HeadlessPlatform::openUrl(std::string_view handler, const std::string& url) {
    trace_.emit("open", {{"handler", handler}, {"url", url}});
}

// The unnamed int and float are not traced, so calls that differ only in them give the same
// fields.
void HeadlessPlatform::play(int, std::string_view name, std::string_view clip, float, bool loop) {
    trace_.emit("sound", {{"name", name}, {"event", "play"}, {"clip", clip}, {"loop", loop}});
}

void HeadlessPlatform::stop(int, std::string_view name) {
    trace_.emit("sound", {{"name", name}, {"event", "stop"}});
}

// Volume changes arrive every frame of a tween; the trace records the tween
// itself instead.
void HeadlessPlatform::setVolume(int, float) {}

}  // namespace frontends::headless

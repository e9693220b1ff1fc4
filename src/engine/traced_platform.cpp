/*
 * Writes each platform call as a trace event and performs nothing else. Every method asks
 * enabled() first, so the JSON fields are not built when nobody listens.
 */
#include "engine/traced_platform.h"

namespace engine {

void TracedPlatform::setSleepTimeout(int timeout) {
    if (trace_.enabled()) trace_.emit("sleep", {{"timeout", timeout}});
}

void TracedPlatform::vibrate(std::string_view strength, int ms, int amplitude) {
    if (trace_.enabled())
        trace_.emit("haptic", {{"strength", strength}, {"ms", ms}, {"amplitude", amplitude}});
}

void TracedPlatform::openUrl(std::string_view handler, const std::string& url) {
    if (trace_.enabled()) trace_.emit("open", {{"handler", handler}, {"url", url}});
}

// The voice id and volume are left unnamed because the event omits them; play and stop share the
// "sound" event and differ in its "event" field.
void TracedPlatform::play(int, std::string_view name, std::string_view clip, float, bool loop) {
    if (trace_.enabled())
        trace_.emit("sound", {{"name", name}, {"event", "play"}, {"clip", clip}, {"loop", loop}});
}

void TracedPlatform::stop(int, std::string_view name) {
    if (trace_.enabled()) trace_.emit("sound", {{"name", name}, {"event", "stop"}});
}

}  // namespace engine

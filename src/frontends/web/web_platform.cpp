/*
 * Passes each call to the tracing platform first and then to the browser, except setVolume, which
 * changes the sound without a trace.
 */
#include "frontends/web/web_platform.h"

#include "engine/log.h"
#include "frontends/web/browser.h"

namespace frontends::web {

void WebPlatform::vibrate(std::string_view strength, int ms, int amplitude) {
    traced_.vibrate(strength, ms, amplitude);
    browser::vibrate(ms);
}

void WebPlatform::openUrl(std::string_view handler, const std::string& url) {
    // Traced before the checks, so an address that is refused, or held back by openUrls_ in a
    // scripted run, still shows in the trace.
    traced_.openUrl(handler, url);
    if (url.rfind("https://", 0) != 0) {
        engine::Log::debug("not opening " + url + ": only https addresses are opened");
        return;
    }
    if (openUrls_) browser::openInNewTab(url);
}

void WebPlatform::play(int id, std::string_view name, std::string_view clip, float volume,
                       bool loop) {
    traced_.play(id, name, clip, volume, loop);
    browser::playSound(id, clip, volume, loop);
}

void WebPlatform::stop(int id, std::string_view name) {
    traced_.stop(id, name);
    // Sounds are told apart by id alone; the name serves the trace.
    browser::stopSound(id);
}

void WebPlatform::setVolume(int id, float volume) {
    browser::setSoundVolume(id, volume);
}

}  // namespace frontends::web

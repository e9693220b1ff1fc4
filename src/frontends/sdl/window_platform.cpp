/*
 * Sends sleep, vibration, link, play and stop requests to the tracing platform first, then acts on
 * them through SDL, the log or the audio backend; a volume change goes to the backend alone. While
 * the display is held, the sleep request waits in heldTimeout_ until displayConnected() passes it
 * on.
 */
#include "frontends/sdl/window_platform.h"

#include <SDL.h>

#include "engine/log.h"

namespace frontends::sdl {

WindowPlatform::WindowPlatform(engine::Trace& trace, engine::AudioOutput* audio, bool openUrls,
                               engine::DisplayMetrics display)
    : traced_(trace, display), audio_(audio), openUrls_(openUrls) {}

void WindowPlatform::setSleepTimeout(int timeout) {
    traced_.setSleepTimeout(timeout);
    // Only the latest request survives the hold: 30 followed by -1 leaves -1, so the screen saver
    // is disabled on connection.
    if (displayHeld_)
        heldTimeout_ = timeout;
    else
        holdScreenSaver(timeout);
}

void WindowPlatform::holdScreenSaver(int timeout) {
    // A negative timeout keeps the screen awake; 0 and above let the screen saver run.
    if (timeout < 0)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void WindowPlatform::displayConnected() {
    displayHeld_ = false;
    // With nothing asked during the hold, SDL's setting is left as it was.
    if (heldTimeout_) holdScreenSaver(*heldTimeout_);
    heldTimeout_.reset();
}

void WindowPlatform::vibrate(std::string_view strength, int ms, int amplitude) {
    traced_.vibrate(strength, ms, amplitude);
    engine::Log::debug("vibration (" + std::string(strength) + ", " + std::to_string(ms) +
                       " ms): none on this device");
}

void WindowPlatform::openUrl(std::string_view handler, const std::string& url) {
    traced_.openUrl(handler, url);
    if (!openUrls_) {
        engine::Log::debug("not opening " + url + " in a scripted run");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
        engine::Log::debug("could not open " + url + ": " + SDL_GetError());
}

void WindowPlatform::play(int id, std::string_view name, std::string_view clip, float volume,
                          bool loop) {
    traced_.play(id, name, clip, volume, loop);
    if (audio_) audio_->play(id, name, clip, volume, loop);
}

void WindowPlatform::stop(int id, std::string_view name) {
    traced_.stop(id, name);
    if (audio_) audio_->stop(id, name);
}

void WindowPlatform::setVolume(int id, float volume) {
    if (audio_) audio_->setVolume(id, volume);
}

}  // namespace frontends::sdl

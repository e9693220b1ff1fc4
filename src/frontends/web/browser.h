#pragma once
// Calls from the wasm side into the page. Everything the C++ asks of the
// browser goes through here; the page side is `host` in shell/lumitera.js.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace frontends::web::browser {

// Replays a list of drawing commands (see canvas_commands.h) on the canvas.
void draw(const float* commands, std::size_t count);
// Advance of a letter in the game's font at `pixelSize`, in whole pixels as a
// hinted font reports it.
float advance(char32_t codePoint, int pixelSize);
// The font's height (ascent and descent) at a pixel size, whole pixels.
float fontHeight(int pixelSize);
// Gives a picture name its number in the drawing commands.
void definePicture(int id, std::string_view name);

// One trace line as JSON.
void emitEvent(std::string_view json);
// A script run of lumitera.run() is over: status 0, or the driver's message.
void runFinished(int id, int status, std::string_view message);
void saveScreenshot(std::string_view name);

// Milliseconds since the page began to load.
double now();
void consoleError(std::string_view message);

// The page's storage (localStorage). A write the browser refuses (full,
// blocked for the site, unavailable) is false, with why in `why`.
std::optional<std::string> storageGet(std::string_view key);
bool storageSet(std::string_view key, std::string_view value, std::string* why = nullptr);
void storageRemove(std::string_view key);
// Local time as YYYYMMDD-HHMMSS.
std::string timeStamp();
// Asks for the lock `name` that the tabs of one browser share; once it is
// held the page calls lumi_save_progress inside it. False where the page has
// no such lock: then nothing is called.
bool requestSaveLock(std::string_view name);

void vibrate(int ms);
void openInNewTab(std::string_view url);

// Sound through Web Audio: voices keyed by `id`.
void playSound(int id, std::string_view clip, float volume, bool loop);
void stopSound(int id);
void setSoundVolume(int id, float volume);

}  // namespace frontends::web::browser

/*
 * Bridges C++ to the page: each wrapper in the browser namespace calls an EM_JS function, whose
 * JavaScript body mostly forwards to Module.host, so the host must be in place before the first of
 * those calls. Text goes out as a pointer and a byte count and is decoded as UTF-8 on the page
 * side. Text comes back as a buffer from the module's own _malloc, which the C++ side copies and
 * frees through taken().
 */
#include "frontends/web/browser.h"

#include <emscripten.h>

#include <cstdlib>

// The page hands its host object to the module as Module.host before boot.

// clang-format off
EM_JS(void, lumi_js_draw, (const float* commands, int count), {
    Module.host.draw(HEAPF32.subarray(commands >> 2, (commands >> 2) + count));
});
EM_JS(double, lumi_js_font_height, (int pixelSize), {
    return Module.host.fontHeight(pixelSize);
});
EM_JS(double, lumi_js_advance, (int codePoint, int pixelSize), {
    return Module.host.advance(codePoint, pixelSize);
});
EM_JS(void, lumi_js_define_picture, (int id, const char* name, int size), {
    Module.host.definePicture(id, UTF8ToString(name, size));
});
EM_JS(void, lumi_js_emit, (const char* json, int size), {
    Module.host.emit(UTF8ToString(json, size));
});
EM_JS(void, lumi_js_run_finished, (int id, int status, const char* message, int size), {
    Module.host.runFinished(id, status, UTF8ToString(message, size));
});
EM_JS(void, lumi_js_screenshot, (const char* name, int size), {
    Module.host.screenshot(UTF8ToString(name, size));
});
EM_JS(double, lumi_js_now, (), {
    return performance.now();
});
EM_JS(void, lumi_js_console_error, (const char* message, int size), {
    console.error(UTF8ToString(message, size));
});
// A null pointer stands for a missing key alone: a stored empty value still gets a one-byte buffer
// holding its terminator, so the two stay distinct. lengthBytesUTF8 leaves the terminator out,
// hence the + 1.
EM_JS(char*, lumi_js_storage_get, (const char* key, int size), {
    var value = Module.host.storageGet(UTF8ToString(key, size));
    if (value === null) return 0;
    var n = lengthBytesUTF8(value) + 1;
    var p = _malloc(n);
    stringToUTF8(value, p, n);
    return p;
});
// 0 when stored, else why not (to be freed).
EM_JS(char*, lumi_js_storage_set, (const char* key, int keySize, const char* value, int valueSize), {
    var why = Module.host.storageSet(UTF8ToString(key, keySize), UTF8ToString(value, valueSize));
    if (why === true) return 0;
    why = String(why || "the browser refused to store it");
    var n = lengthBytesUTF8(why) + 1;
    var p = _malloc(n);
    stringToUTF8(why, p, n);
    return p;
});
EM_JS(void, lumi_js_storage_remove, (const char* key, int size), {
    Module.host.storageRemove(UTF8ToString(key, size));
});
// getMonth() counts from 0, so March gives 2 and is written 03. With a four-digit year the stamp
// has 15 characters, which fit the 32-byte buffer with their terminator.
EM_JS(char*, lumi_js_time_stamp, (), {
    var d = new Date();
    var two = function(v) { return (v < 10 ? "0" : "") + v; };
    var s = "" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" +
            two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
    var p = _malloc(32);
    stringToUTF8(s, p, 32);
    return p;
});
EM_JS(int, lumi_js_request_save_lock, (const char* name, int size), {
    return Module.host.requestSaveLock(UTF8ToString(name, size)) ? 1 : 0;
});
EM_JS(void, lumi_js_vibrate, (int ms), {
    Module.host.vibrate(ms);
});
EM_JS(void, lumi_js_open, (const char* url, int size), {
    Module.host.openInNewTab(UTF8ToString(url, size));
});
EM_JS(void, lumi_js_play, (int id, const char* clip, int size, float volume, int loop), {
    Module.host.playSound(id, UTF8ToString(clip, size), volume, loop !== 0);
});
EM_JS(void, lumi_js_stop, (int id), {
    Module.host.stopSound(id);
});
EM_JS(void, lumi_js_volume, (int id, float volume), {
    Module.host.setSoundVolume(id, volume);
});
// clang-format on

namespace frontends::web::browser {
namespace {
// The length must travel with the pointer because a string_view need not end in a zero byte.
// UTF8ToString stops at this count, or earlier at a zero byte inside the text.
int sizeOf(std::string_view s) {
    return static_cast<int>(s.size());
}
// Takes ownership of a buffer made by _malloc on the JavaScript side: it is copied, then freed, so
// the pointer must not be used afterwards. Null gives an empty string, and freeing null does
// nothing.
std::string taken(char* p) {
    std::string s = p ? std::string(p) : std::string();
    std::free(p);
    return s;
}
}  // namespace

// `count` is the number of floats, not of commands. The shift by 2 turns a byte address into a
// float index (address 4096 becomes 1024), and subarray makes a view of wasm memory, not a copy,
// so the page can rely on it only while the caller's array stays in place.
void draw(const float* commands, std::size_t count) {
    lumi_js_draw(commands, static_cast<int>(count));
}
float fontHeight(int pixelSize) { return static_cast<float>(lumi_js_font_height(pixelSize)); }

float advance(char32_t codePoint, int pixelSize) {
    return static_cast<float>(lumi_js_advance(static_cast<int>(codePoint), pixelSize));
}
void definePicture(int id, std::string_view name) {
    lumi_js_define_picture(id, name.data(), sizeOf(name));
}
void emitEvent(std::string_view json) {
    lumi_js_emit(json.data(), sizeOf(json));
}
void runFinished(int id, int status, std::string_view message) {
    lumi_js_run_finished(id, status, message.data(), sizeOf(message));
}
void saveScreenshot(std::string_view name) {
    lumi_js_screenshot(name.data(), sizeOf(name));
}
double now() {
    return lumi_js_now();
}
void consoleError(std::string_view message) {
    lumi_js_console_error(message.data(), sizeOf(message));
}
std::optional<std::string> storageGet(std::string_view key) {
    char* p = lumi_js_storage_get(key.data(), sizeOf(key));
    // Tested before taken(), which would turn null into an empty string and make a missing key
    // look like an empty value.
    if (!p) return std::nullopt;
    return taken(p);
}
// Only an exact `true` from the host counts as stored. Another answer becomes the reason, with a
// stock text in place of a falsy one such as undefined.
bool storageSet(std::string_view key, std::string_view value, std::string* why) {
    char* refused = lumi_js_storage_set(key.data(), sizeOf(key), value.data(), sizeOf(value));
    if (!refused) return true;
    // Taken even when the caller passes no `why`, since this is also what frees the buffer.
    std::string reason = taken(refused);
    if (why) *why = std::move(reason);
    return false;
}
void storageRemove(std::string_view key) {
    lumi_js_storage_remove(key.data(), sizeOf(key));
}
std::string timeStamp() {
    return taken(lumi_js_time_stamp());
}
bool requestSaveLock(std::string_view name) {
    return lumi_js_request_save_lock(name.data(), sizeOf(name)) != 0;
}
void vibrate(int ms) {
    lumi_js_vibrate(ms);
}
void openInNewTab(std::string_view url) {
    lumi_js_open(url.data(), sizeOf(url));
}
void playSound(int id, std::string_view clip, float volume, bool loop) {
    lumi_js_play(id, clip.data(), sizeOf(clip), volume, loop ? 1 : 0);
}
void stopSound(int id) {
    lumi_js_stop(id);
}
void setSoundVolume(int id, float volume) {
    lumi_js_volume(id, volume);
}

}  // namespace frontends::web::browser

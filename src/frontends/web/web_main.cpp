// What the page calls: boot, one frame per requestAnimationFrame, resizes,
// pointer and key input, the test hook's runs and rectangles.

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "frontends/layers/controls.h"
#include "frontends/web/web_app.h"

namespace {
std::unique_ptr<frontends::web::WebApp> app;

frontends::web::PageSize pageOf(int pixelW, int pixelH, float cssW, float cssH, float ratio) {
    return {pixelW, pixelH, cssW, cssH, ratio};
}
}  // namespace

extern "C" {

// `review`, `ads`: the page's review= and ads= settings (see WebServices).
EMSCRIPTEN_KEEPALIVE int lumi_boot(int pixelW, int pixelH, float cssW, float cssH, float ratio,
                                   const char* review, const char* ads) {
    if (app) return 0;
    try {
        app = frontends::web::WebApp::boot(pageOf(pixelW, pixelH, cssW, cssH, ratio), "/data",
                                           review ? review : "", ads ? ads : "");
    } catch (...) {
        app.reset();
    }
    return app ? 0 : 2;
}

EMSCRIPTEN_KEEPALIVE int lumi_frame(double dt) {
    return app && app->frame(static_cast<float>(dt)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void lumi_resize(int pixelW, int pixelH, float cssW, float cssH, float ratio) {
    if (app) app->resize(pageOf(pixelW, pixelH, cssW, cssH, ratio));
}

// phase: 0 down, 1 move, 2 up, 3 cancel; `id` the page's pointerId.
EMSCRIPTEN_KEEPALIVE void lumi_pointer(int phase, int id, float x, float y) {
    if (app && phase >= 0 && phase <= 3)
        app->pointer(static_cast<frontends::web::WebApp::PointerPhase>(phase), id, x, y);
}

// After a frame: seconds until the next frame would change anything (0: at
// once; infinity: not until input), for a page that sleeps in between.
EMSCRIPTEN_KEEPALIVE double lumi_quiet_for() {
    return app ? app->quietFor() : 0.0;
}

// A key pressed (down 1) or let go (0), by KeyboardEvent.code.
EMSCRIPTEN_KEEPALIVE void lumi_key(const char* name, int down) {
    if (app && name) app->key(name, down != 0);
}

// The game's keys, for the page to know which to take: a JSON object from
// each key's KeyboardEvent.code to whether it is held (told when let go as
// well, and taken with the modifiers down: Ctrl skips while held). The
// caller frees it.
EMSCRIPTEN_KEEPALIVE char* lumi_keys() {
    nlohmann::json keys = nlohmann::json::object();
    for (const frontends::Key& k : frontends::gameKeys()) keys[k.name] = k.up.has_value();
    const std::string json = keys.dump();
    char* out = static_cast<char*>(std::malloc(json.size() + 1));
    if (out) std::memcpy(out, json.c_str(), json.size() + 1);
    return out;
}

// The wheel or the right button by its script name (wheel-up, h, ...).
EMSCRIPTEN_KEEPALIVE void lumi_reader_key(const char* name) {
    if (app && name) app->readerKey(name);
}

EMSCRIPTEN_KEEPALIVE void lumi_run(int id, const char* text) {
    if (app) app->run(id, text);
}

// Writes x, y, w, h (CSS pixels of the canvas element); 0 when no active
// object has the name.
EMSCRIPTEN_KEEPALIVE int lumi_rect_of(const char* name, float* out) {
    if (!app) return 0;
    const auto r = app->rectOf(name);
    if (!r) return 0;
    out[0] = r->x;
    out[1] = r->y;
    out[2] = r->w;
    out[3] = r->h;
    return 1;
}

// The controls a tap reaches now, as JSON (see WebApp::controls); the
// caller frees the text.
EMSCRIPTEN_KEEPALIVE char* lumi_controls() {
    const std::string json = app ? app->controls() : "[]";
    char* out = static_cast<char*>(std::malloc(json.size() + 1));
    if (out) std::memcpy(out, json.c_str(), json.size() + 1);
    return out;
}

EMSCRIPTEN_KEEPALIVE void lumi_press_control(const char* name) {
    if (app && name) app->pressControl(name);
}

EMSCRIPTEN_KEEPALIVE void lumi_font_changed() {
    if (app) app->fontChanged();
}

EMSCRIPTEN_KEEPALIVE void lumi_redraw() {
    if (app) app->redraw();
}

// The progress store and the other tabs: the save that waited for the lock
// between tabs (called inside it, or at once when the page goes away), and
// another tab's write of a key of the page's storage (empty: all cleared).
EMSCRIPTEN_KEEPALIVE void lumi_save_progress() {
    if (app) app->progress().saveWaiting();
}

// The page is hidden or closed: what is unsaved is saved now, without the lock.
EMSCRIPTEN_KEEPALIVE void lumi_page_leaving() {
    if (app) app->pageLeaving();
}

EMSCRIPTEN_KEEPALIVE void lumi_storage_changed(const char* key) {
    if (app) app->progress().storageChanged(key ? key : "");
}
}

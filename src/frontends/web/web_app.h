#pragma once
// The game in a browser page: the engine with the browser's platform, store
// and trace, the scene drawn through the page's canvas, taps and keys from
// the page. The page calls in through the functions of web_main.cpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/layers/gesture.h"
#include "frontends/drawing/letterbox.h"
#include "frontends/web/canvas_commands.h"
#include "frontends/web/web_platform.h"
#include "frontends/web/web_progress_store.h"
#include "frontends/web/web_script.h"
#include "game/game.h"

namespace frontends::web {

struct PageSize {
    int pixelW = 1080, pixelH = 1920;  // the canvas's backing store
    float cssW = 1080, cssH = 1920;    // its size on the page
    float pixelRatio = 1;
};

class WebApp {
public:
    // Loads the story and the layouts from `dataDir` and shows the first
    // screen; null (and the reasons on the console) when the data is bad.
    // `query`, the page address's query as a JSON array of [key, value]
    // pairs, steers the game as the desktop's options do (see WebOptions); a
    // value that cannot be used is named on the console and its default taken.
    static std::unique_ptr<WebApp> boot(const PageSize& page, const std::string& dataDir,
                                        const std::string& query = "[]");
    ~WebApp();

    // One frame of `dt` seconds; true when the canvas was drawn.
    bool frame(float dt);
    // After a frame: seconds until a frame would change anything by itself
    // (0: the next one must run; infinity: nothing changes until input). A
    // script run under way needs every frame.
    double quietFor();
    void resize(const PageSize& page);
    // Draws everything again at the next frame (a picture has arrived).
    void redraw() { drawList_->invalidate(); }
    // The page's font changed: advances are measured and texts laid out anew.
    void fontChanged() {
        advances_.clear();
        drawList_->fontChanged();
    }

    // A pointer (touch, or the mouse's left button) at a point of the canvas
    // element (CSS pixels): pressed, moved, let go or cancelled; the shared
    // recogniser makes it a tap or a drag, as in the window.
    enum class PointerPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };
    void pointer(PointerPhase phase, int id, float x, float y);
    // A key pressed or let go, by the page's name of it (KeyboardEvent.code);
    // the game's keys are those of frontends/layers/controls.h, others do
    // nothing.
    void key(const std::string& name, bool down);
    // The reader's input beyond keys (the wheel, the right button), by the
    // names of a script's `key` line (wheel-up, wheel-down, h, ...); other
    // names do nothing.
    void readerKey(const std::string& name);
    // Scripted runs trace outside addresses and do not open them.
    void run(int id, const std::string& text) {
        platform_->setOpenUrls(false);
        script_->add(id, text);
    }
    // The controls a tap can reach now, for the page's accessibility layer:
    // a JSON array of {name, label, x, y, w, h} (CSS pixels of the canvas
    // element), front-most first; `label` is the text the control shows,
    // or for one that shows none its spoken name (frontends::spokenNameOf),
    // else empty.
    std::string controls() const;
    // A press of a control by name (a screen reader's activation): a tap at
    // its centre, as a touch there would be.
    void pressControl(const std::string& name);
    // An active object's rectangle in CSS pixels of the canvas element.
    std::optional<engine::Rect> rectOf(const std::string& name) const;
    // The progress in the page's storage, for the page's calls about it.
    WebProgressStore& progress() { return *store_; }
    // The page is hidden or closed and may never run again: the lines read
    // and every save still waiting for the lock are saved at once.
    void pageLeaving();

private:
    WebApp();
    void tapAtPoint(float x, float y, const std::string& aimedAt);
    int pictureId(const std::string& name);
    float advance(char32_t cp, int pixelSize);

    frontends::JsonlTrace trace_{nullptr};
    std::unique_ptr<WebPlatform> platform_;
    std::unique_ptr<WebProgressStore> store_;
    std::unique_ptr<game::Game> game_;
    engine::Engine* engine_ = nullptr;  // the game's
    // Drawn over the scene, offered every tap first (the ads' banner and panel).
    std::vector<CanvasLayer*> layers_;
    std::unique_ptr<CanvasCommands> drawList_;
    std::unique_ptr<WebScript> script_;
    frontends::Letterbox box_;
    Gesture gesture_;
    std::unordered_map<std::string, int> pictures_;
    std::unordered_map<std::uint64_t, float> advances_;
    bool shown_ = false;
};

}  // namespace frontends::web

/*
 * Joins the game to the browser page: it loads the story, composes the game, and then passes
 * frames, input and queries between the two. boot() has to succeed before anything else, since the
 * other methods use the engine, the store and the script runner it sets up. A frame runs the
 * script, the engine and the drawing list in turn and sends the page only what changed. Input
 * arrives in page points, is turned into canvas points by the letterbox box_, and is delivered
 * with the list of layers as well as the engine.
 */
#include "frontends/web/web_app.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/button.h"
#include "engine/label.h"
#include "engine/log.h"
#include "frontends/layers/controls.h"
#include "frontends/script/reader_keys.h"
#include "frontends/web/browser.h"
#include "frontends/web/web_options.h"
#include "frontends/web/web_services.h"
#include "game/game_screens.h"
#include "game/story_start.h"
#include "screens/comforts.h"
#include "story/state/progress.h"

namespace frontends::web {
namespace {
constexpr const char* kStorePrefix = "lumitera.progress";
}

WebApp::WebApp() = default;

WebApp::~WebApp() = default;

// Returns null when the story cannot be loaded or the game cannot be composed, with the reasons on
// the browser's console. Refused options and the game's notes are written there too, but do not
// stop the start.
std::unique_ptr<WebApp> WebApp::boot(const PageSize& page, const std::string& dataDir,
                                     const std::string& query) {
    std::ostringstream storyFaults;
    if (!game::loadStory(std::filesystem::path(dataDir), storyFaults)) {
        browser::consoleError(storyFaults.str());
        return nullptr;
    }
    // The address steers the game as the desktop's options do; a value it
    // cannot use is told, and its default taken.
    std::vector<std::string> refused;
    const WebOptions options = readWebOptions(query, refused);
    for (const std::string& r : refused) browser::consoleError(r);

    std::unique_ptr<WebApp> app(new WebApp());
    // Attached before the platform, the store and the game are made, so that what they trace while
    // starting is passed on as well. The replace handler keeps a line with invalid UTF-8 from
    // throwing in dump().
    app->trace_.addListener([](std::string_view, const engine::TraceFields& line) {
        browser::emitEvent(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
    engine::DisplayMetrics display;
    display.width = page.pixelW;
    display.height = page.pixelH;
    display.scale = page.pixelRatio;
    display.safeWidth = page.pixelW;
    // The platform and the store must stand before the inputs, which are built from references to
    // them.
    app->platform_ = std::make_unique<WebPlatform>(app->trace_, display);
    app->store_ = std::make_unique<WebProgressStore>(kStorePrefix, &story::Progress::mergeRule);
    app->store_->setValueRules(&story::Progress::valueRange);

    game::Inputs inputs(*app->platform_, *app->store_, app->trace_);
    inputs.lines = &app->trace_;
    // Without a seed in the address the clock's whole part is used, so a run can be repeated only
    // when the seed is given.
    inputs.seed = options.seed.value_or(static_cast<std::uint64_t>(browser::now()));
    inputs.phone.ads = options.ads;
    // This build has no threads: the ads stand-in reports on the page's own
    // thread, what is due fired at the start of each frame.
    inputs.phone.ads->delivery = services::AdsSettings::Delivery::OnCaller;
    inputs.phone.review = options.review;
    inputs.phone.notifications = browserReminders(app->trace_);
    inputs.phone.display = display;
    inputs.phone.edition = AdsLayer::kBrowser;
    inputs.storeAtStart.damaged = app->store_->foundDamaged();
    inputs.storeAtStart.keptAs = app->store_->keptAside();
    inputs.storeAtStart.saveFailing = !app->store_->lastSaveOk();
    inputs.layouts = std::filesystem::path(dataDir) / "layouts";
    // A fallback is set only along with a screen asked for in the address; otherwise both fields
    // keep their defaults.
    if (!options.screen.empty()) {
        inputs.firstScreen = options.screen;
        inputs.fallbackScreen = game::kFirstScreen;
    }
    std::vector<std::string> faults;
    app->game_ = game::Game::compose(std::move(inputs), faults);
    if (!app->game_) {
        std::string all;
        for (const auto& f : faults) all += f + "\n";
        browser::consoleError(all);
        return nullptr;
    }
    for (const std::string& note : app->game_->notes())
        browser::consoleError("lumitera: screen=" + options.screen + ": " + note);
    app->engine_ = &app->game_->engine();
    engine::Engine& e = *app->engine_;
    app->layers_ = app->game_->layers();

    // The callbacks below keep a plain pointer. It stays good when the unique_ptr is handed to the
    // caller, because the object itself does not move.
    WebApp* self = app.get();
    // The reader is told, as in the window, while saves fail.
    app->store_->setSaveListener([self](bool waited) {
        // An empty error text means the save went well. The game is told of each outcome, but only
        // saves that had waited are traced here.
        const std::string error = self->store_->lastSaveError();
        self->game_->storeSaved(error.empty());
        if (!waited) return;  // traced by the engine, as every save is
        if (error.empty())
            self->trace_.emit("save", {{"ok", true}});
        else
            self->trace_.emit("save", {{"ok", false}, {"error", error}});
    });
    // Letter widths and picture numbers go through this object's caches, so the page is asked once
    // for each; the font height is asked afresh at each call.
    app->drawList_ = std::make_unique<CanvasCommands>(
        [self](char32_t cp, int size) { return self->advance(cp, size); },
        [](int size) { return browser::fontHeight(size); },
        [self](const std::string& name) { return self->pictureId(name); });
    WebScript::Hooks hooks;
    // A script aims in canvas units. Going through the page's points sends its tap the same way as
    // any other, including the test for the bars.
    hooks.tap = [self](engine::Vec2 c, const std::string& aim) {
        const engine::Vec2 p = self->box_.windowPointOf(c);
        self->tapAtPoint(p.x, p.y, aim);
    };
    hooks.screenshot = [self](const std::string& file) -> std::string {
        // The picture on the canvas is the scene of the last frame: draw
        // what changed since, then hand the canvas to the page.
        const std::vector<float>& cmds = self->drawList_->update(*self->engine_, self->layers_);
        if (!cmds.empty()) browser::draw(cmds.data(), cmds.size());
        browser::saveScreenshot(file);
        self->trace_.emit("screenshot", {{"file", file}});
        return {};
    };
    hooks.finished = [](int id, int status, const std::string& message) {
        browser::runFinished(id, status, message);
    };
    app->script_ = std::make_unique<WebScript>(e, app->trace_, std::move(hooks));
    app->script_->addCommand("close-ad", app->game_->closeAdCommand());
    // This needs the engine and the drawing list, so it comes after both are set, and before the
    // game boots, so that the first screen starts with the right scale.
    app->resize(page);
    app->game_->boot();
    return app;
}

// Sets the letterbox first and then passes it on, since both the engine's scale and the drawing
// list's output derive from it.
void WebApp::resize(const PageSize& page) {
    box_ = frontends::Letterbox::fit(page.pixelW, page.pixelH,
                               static_cast<int>(std::lround(page.cssW)));
    // Points are the page's CSS pixels, which need not be whole.
    box_.pointsToPixels = page.cssW > 0 ? static_cast<float>(page.pixelW) / page.cssW : 1.0f;
    // The box's scale is in device pixels per canvas unit; dividing gives CSS pixels. With a scale
    // of 1.5 and 2 device pixels to a point, the engine gets 0.75.
    engine_->setViewScale(box_.scale / box_.pointsToPixels);
    drawList_->setOutput(box_, page.pixelW, page.pixelH);
}

// The read lines not yet saved are handed over first, so that the store's waiting saves are
// written after them.
void WebApp::pageLeaving() {
    screens::Comforts::saveUnsavedReadLines(game_->state(), engine_->untracedPrefs());
    store_->saveWaiting();
}

// Returns whether anything was sent to the page. Drawing comes after the engine's step, so the
// picture shows this frame's state, and the idle work comes after drawing, so it does not hold the
// picture up.
bool WebApp::frame(float dt) {
    script_->betweenFrames();
    engine_->frame(dt);
    const std::vector<float>& cmds = drawList_->update(*engine_, layers_);
    const bool drawn = !cmds.empty();
    if (drawn) browser::draw(cmds.data(), cmds.size());
    // Traced once, with the first frame that really drew something.
    if (drawn && !shown_) {
        shown_ = true;
        trace_.emit("shown", {{"ms", std::lround(browser::now())}});
    }
    engine_->idle();
    // A wait that ended on this frame's events (the idle work's too) lets
    // the run go on, or report, without another frame.
    script_->afterFrame();
    script_->betweenFrames();
    return drawn;
}

// Tells how long the page may go without a frame: 0 while a script runs, infinity when the engine
// expects no change, else the time left. A change due at 12.5 with the clock at 12.0 gives 0.5;
// one already overdue gives 0, not a negative wait.
double WebApp::quietFor() {
    if (script_->busy()) return 0;
    const engine::ClockTime due = engine_->nextChange();
    if (due == engine::kNoChange) return std::numeric_limits<double>::infinity();
    return std::max(0.0, due - engine_->time());
}

void WebApp::pointer(PointerPhase phase, int id, float x, float y) {
    switch (phase) {
        case PointerPhase::Down:
            // A press in the bars begins nothing.
            if (box_.canvasAt(x, y)) gesture_.press(id, box_.canvasPointOf(x, y));
            break;
        case PointerPhase::Move:
            // Unlike a press, moves and releases are not tested against the bars, so a drag begun
            // on the canvas can run on and end outside it.
            gesture_.move(id, box_.canvasPointOf(x, y));
            break;
        case PointerPhase::Up:
            // Only a release can yield an action to deliver; a cancelled pointer just ends.
            if (const auto action = gesture_.release(id, box_.canvasPointOf(x, y)))
                deliverGesture(*engine_, layers_, *action);
            break;
        case PointerPhase::Cancel:
            gesture_.cancel(id);
            break;
    }
}

// A point in the bars has no canvas point and the tap is dropped.
void WebApp::tapAtPoint(float x, float y, const std::string& aimedAt) {
    const auto c = box_.canvasAt(x, y);
    if (!c) return;
    deliverTap(*engine_, layers_, c->x, c->y, aimedAt);
}

// A name that keyNamed does not know is ignored, so the page may pass on any key.
void WebApp::key(const std::string& name, bool down) {
    if (const frontends::Key* k = frontends::keyNamed(name)) deliverKey(*engine_, layers_, *k, down);
}

void WebApp::readerKey(const std::string& name) {
    if (const auto command = frontends::readerCommandNamed(name))
        deliverReaderCommand(*engine_, layers_, *command);
}

namespace {
// The first text of a label on the object or under it.
std::string labelOf(const engine::Object& o) {
    // The search goes depth first: the object's own text wins, then the first one found among its
    // active children. Hidden children are passed over with all that is under them.
    if (const auto* l = o.getComponent<engine::Label>(); l && !l->text().empty()) return l->textUtf8();
    for (const auto& c : o.children())
        if (c->activeInHierarchy())
            if (std::string t = labelOf(*c); !t.empty()) return t;
    return {};
}
}  // namespace

// Lists what can be pressed right now as a JSON array, with rectangles in page points so that the
// page can lay its own elements over them.
std::string WebApp::controls() const {
    nlohmann::json out = nlohmann::json::array();
    const auto add = [&](const std::string& name, const std::string& label, const engine::Rect& r) {
        const engine::Vec2 a = box_.windowPointOf({r.x, r.y});
        const engine::Vec2 z = box_.windowPointOf({r.x + r.w, r.y + r.h});
        // A rectangle with no width or height on the page is left out.
        if (z.x <= a.x || z.y <= a.y) return;
        out.push_back({{"name", name}, {"label", label}, {"x", a.x}, {"y", a.y}, {"w", z.x - a.x}, {"h", z.y - a.y}});
    };
    // The layers' controls over the scene's; under a layer that covers the
    // scene no tap reaches the scene's.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        for (const LayerControl& c : (*it)->controls()) add(c.name, c.label, c.rect);
    if (sceneCovered(layers_)) return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    engine_->forEachObject([&](engine::Object& o) {
        if (!o.activeInHierarchy()) return;
        const auto* b = o.getComponent<engine::Button>();
        if (!b || !b->enabled()) return;
        const engine::Rect r = o.worldRect();
        // A button of 80 by 40 at 100, 200 is tested at 140, 220. The hit must be the button
        // itself; when another object is hit there, the button is not listed.
        const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        // Only what a tap at its centre would reach: nothing over it.
        if (engine_->hitTest(cx, cy) != &o) return;
        std::string label = labelOf(o);
        // A button without any text, such as one with only a picture, is named after its object
        // instead.
        if (label.empty()) label = frontends::spokenNameOf(o.name());
        add(o.name(), label, r);
    });
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Presses by tapping the centre of the named control, so the tap passes through the layers as a
// finger's would and may be caught by what lies over it. Layers' controls are looked up before
// scene objects, and an unknown name does nothing.
void WebApp::pressControl(const std::string& name) {
    for (const CanvasLayer* l : layers_)
        for (const LayerControl& c : l->controls())
            if (c.name == name) {
                deliverTap(*engine_, layers_, c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h / 2, name);
                return;
            }
    const engine::Object* o = engine_->find(name);
    if (!o) return;
    const engine::Rect r = o->worldRect();
    deliverTap(*engine_, layers_, r.x + r.w / 2, r.y + r.h / 2, name);
}

// Gives the object's place in page points by converting two opposite corners. It does not ask
// whether the object is active or covered, as controls() does.
std::optional<engine::Rect> WebApp::rectOf(const std::string& name) const {
    const engine::Object* o = engine_->find(name);
    if (!o) return std::nullopt;
    const engine::Rect r = o->worldRect();
    const engine::Vec2 a = box_.windowPointOf({r.x, r.y});
    const engine::Vec2 b = box_.windowPointOf({r.x + r.w, r.y + r.h});
    return engine::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

int WebApp::pictureId(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    // Numbers start at 1 and follow the order of first use. They stay unique because entries are
    // only added here; removing one would let a number be given twice.
    const int id = static_cast<int>(pictures_.size()) + 1;
    pictures_.emplace(name, id);
    // This runs while the command list is being built, so the page knows the picture before it
    // receives a command with its number.
    browser::definePicture(id, name);
    return id;
}

float WebApp::advance(char32_t cp, int pixelSize) {
    // The size fills the upper 32 bits and the code point the lower, so no two pairs share a key:
    // size 32 with U+3042 gives 0x2000003042.
    const std::uint64_t key = static_cast<std::uint64_t>(pixelSize) << 32 | cp;
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second;
    const float a = browser::advance(cp, pixelSize);
    advances_.emplace(key, a);
    return a;
}

}  // namespace frontends::web

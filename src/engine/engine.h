#pragma once
// Engine: the scene, the screen loader and the frame.
//
// Screen loads are deferred. loadScreen() only records the request (the last
// request before the load point wins). The rest of the requesting routine
// still runs on the old screen, including awake and onEnable of anything it
// switches on, and an object it marks to be kept survives the load. Once a
// load is pending, no start, update or tap handler of the old screen runs.
//
// One frame, in order:
//   1. the clock advances by the frame time, and the frame-start hooks run
//      (services that keep time with the frame clock, such as the ads and
//      review stand-ins);
//   2. work posted from other threads runs (MainThreadQueue);
//   3. start of every component that became live since (and so on, until
//      none is left);
//   4. update of every live, started component: the current screen's in
//      layout order, then the kept objects';
//   5. tweens advance;
//   6. the load point: a pending load is carried out (the old screen's
//      objects are discarded, except those kept across loads, and the new
//      one is built as its layout gives it), then the new screen's starts run;
//      a load requested by those starts is carried out at once, likewise.
// Taps (tap()) are delivered between frames by the front-end.
//
// Between frames the front-end calls idle(): it frees what the last frame
// discarded and builds a spare copy of the current screen, so that the next
// load of the same screen (every page turn reloads the page screen) only has
// to switch the spare on.
//
// After a frame, nextChange() says when the scene next changes by itself,
// without input: the components' nextChange(), the frame-start hooks'
// services (addChangeSource), work queued from other threads, a load or a
// start still to run, a running tween. A front-end may sleep until then, or
// until input, and run the same effects as with a frame every refresh.
//
// Lookups by name see the objects kept across loads first, then the current
// screen's in layout order, and only active objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component_registry.h"
#include "engine/frame_clock.h"
#include "engine/layout.h"
#include "engine/main_thread_queue.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/progress_store.h"
#include "engine/reader_input.h"
#include "engine/random.h"
#include "engine/trace.h"
#include "engine/tweens.h"

namespace engine {

class Engine {
public:
    // The engine uses but does not own the platform, the store and the trace.
    Engine(Platform& platform, ProgressStore& store, Trace& trace, std::uint64_t seed = 0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one constructed and still alive);
    // for class-level game code that has no object at hand.
    static Engine* current();

    ComponentRegistry& registry() { return registry_; }
    LayoutLibrary& layouts() { return layouts_; }

    // ---- screens ----
    void loadScreen(const std::string& name);
    const std::string& screenName() const { return screenName_; }

    // ---- the frame ----
    // Shows the first screen at once, before any frame (frame 0).
    void boot(const std::string& firstScreen);
    void frame(float dt);
    // Work that may wait for the time between frames; see above.
    void idle();
    void addFrameStartHook(std::function<void()> hook) { frameStartHooks_.push_back(std::move(hook)); }
    // The frame clock time of the next frame that changes anything by itself
    // (see above): time() or less when the next frame must run at once,
    // kNoChange when nothing does until input.
    ClockTime nextChange();
    // A service kept in time by a frame-start hook says when it next needs a
    // frame, as a component's nextChange() does.
    void addChangeSource(std::function<ClockTime()> due) { changeSources_.push_back(std::move(due)); }

    // ---- objects ----
    Object* find(std::string_view name) const;
    // The first object of the current screen's layout with this name, active
    // or not (kept objects aside); for switching on what a layout holds ready.
    // A lookup in the layout's name index, not a search.
    Object* screenObject(const std::string& name) const;
    void keepAcrossLoads(Object& o);
    // Puts objects built outside any screen (an overlay of the app's own,
    // instantiated from a layout) among the kept ones, switched on as its
    // layout says; drawn after every screen's objects.
    Object& addKept(std::shared_ptr<Object> root);
    bool isKept(const Object& o) const;
    // Switches the object off (onDisable), runs onDestroy, and removes it and
    // its children from the scene at once; the memory goes at the frame's end.
    void destroy(Object& o);

    const std::vector<std::shared_ptr<Object>>& screenRoots() const { return screenRoots_; }
    const std::vector<std::shared_ptr<Object>>& keptRoots() const { return keptRoots_; }
    // Every object (active or not), parents before children: the current
    // screen's in layout order, then the kept ones. This is the drawing order.
    void forEachObject(const std::function<void(Object&)>& fn) const;

    // ---- input ----
    // The front-most active tap target (an object with an enabled Button, or
    // one marked as tap target) under the canvas point.
    Object* hitTest(float x, float y) const;
    // Delivers a tap at a canvas point; returns the object that received it.
    // `aimedAt` (for the trace) names the object the tap was aimed at.
    Object* tap(float x, float y, std::string_view aimedAt = {});

    // ---- services ----
    const FrameClock& clock() const { return clock_; }
    float deltaTime() const { return clock_.deltaTime; }
    ClockTime time() const { return clock_.time(); }
    Ticks ticks() const { return clock_.ticks; }
    // Seconds from a tick of the frame clock to now.
    float secondsSince(Ticks then) const { return clock_.since(then); }
    // Where the clock stands before the first frame (0 unless set): a test
    // or a soak runs the app as after a long run. Before boot().
    void startClockAt(Ticks ticks) { clock_.ticks = ticks; }
    std::uint64_t frameCount() const { return clock_.frame; }
    Random& random() { return random_; }
    Tweens& tweens() { return tweens_; }
    MainThreadQueue& mainThread() { return queue_; }
    ProgressStore& prefs() { return prefs_; }
    // The same store without the trace, for records written too often to
    // trace (the lines the reader has read).
    ProgressStore& untracedPrefs() { return prefs_.inner(); }
    // Where the front-end sends the reader's keys and gestures beyond taps;
    // null when no screen takes them.
    void setReaderInput(ReaderInput* input) { readerInput_ = input; }
    ReaderInput* readerInput() const { return readerInput_; }
    Platform& platform() { return platform_; }
    Trace& trace() { return trace_; }
    // How large the front-end shows the canvas now: points (a browser's CSS
    // pixels) per canvas pixel; 0 where no one sees it (headless). A screen
    // reads it to keep its text readable when the canvas is shown small.
    void setViewScale(float pointsPerPixel) { viewScale_ = pointsPerPixel > 0 ? pointsPerPixel : 0; }
    float viewScale() const { return viewScale_; }

    // ---- for Object, Component and LayoutLibrary ----
    // A layout was added or replaced: a spare built from an older one goes.
    void layoutsChanged() {
        spare_ = {};
        screenLayout_ = nullptr;
    }
    bool inScene(const Object& root) const;
    void queueStart(Component& c);
    void noteActiveChanged(Object& o, bool on);
    std::vector<Object*>& scratch() { return scratch_; }

private:
    // The progress store as the game sees it: every set and save is traced.
    class TracedStore final : public ProgressStore {
    public:
        TracedStore(ProgressStore& inner, Trace& trace) : inner_(inner), trace_(trace) {}
        std::int32_t getInt(const std::string& key, std::int32_t def) const override {
            return inner_.getInt(key, def);
        }
        void setInt(const std::string& key, std::int32_t value) override;
        void save() override;
        std::string lastSaveError() const override { return inner_.lastSaveError(); }
        bool saveDeferred() const override { return inner_.saveDeferred(); }
        ProgressStore& inner() { return inner_; }

    private:
        ProgressStore& inner_;
        Trace& trace_;
    };

    struct PendingStart {
        ObjectHandle object;
        Component* component;
    };

    void runStarts();
    void runUpdates();
    void commitLoads();
    void performLoad(const std::string& name);
    void markDestroyed(Object& o);
    bool oldScreenFrozen(const Object& o) const { return pendingLoad_ && !isKept(o); }

    Platform& platform_;
    Trace& trace_;
    TracedStore prefs_;
    ComponentRegistry registry_;
    LayoutLibrary layouts_;
    FrameClock clock_;
    Random random_;
    Tweens tweens_;
    MainThreadQueue queue_;

    std::vector<std::shared_ptr<Object>> screenRoots_;
    std::vector<std::shared_ptr<Object>> keptRoots_;
    std::vector<std::shared_ptr<Object>> graveyard_;
    // A fresh, unused copy of a screen, built between frames.
    struct Spare {
        const Layout* layout = nullptr;
        std::vector<std::shared_ptr<Object>> roots;
        std::vector<Object*> flat;
    };
    Spare spare_;
    const Layout* screenLayout_ = nullptr;
    std::vector<Object*> screenFlat_;  // the current screen's objects in layout order
    std::vector<PendingStart> startQueue_;
    std::vector<Component*> updateList_;
    std::vector<Object*> scratch_;
    std::vector<std::function<void()>> frameStartHooks_;
    std::vector<std::function<ClockTime()>> changeSources_;
    bool loadedThisFrame_ = false;  // the new screen's components have had no update yet
    std::optional<std::string> pendingLoad_;
    std::string screenName_;
    bool building_ = false;
    int logSink_ = 0;
    ReaderInput* readerInput_ = nullptr;
    float viewScale_ = 0;
};

}  // namespace engine

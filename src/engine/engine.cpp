/*
 * Runs a scene of object trees held by shared pointers, with the current screen's roots in
 * screenRoots_ and the survivors of loads in keptRoots_. Loads and start hooks are queued and
 * carried out at fixed points of frame(). pendingLoad_ ties the phases together: once it is set,
 * the old screen's starts and updates and all taps hold back until commitLoads() takes the
 * request. Destroyed objects leave the lists at once, but graveyard_ holds their memory until
 * idle() or the next frame(), so pointers still in use up the call stack stay valid. Call boot()
 * first, then frame(), with idle() between frames.
 */
#include "engine/engine.h"

#include <algorithm>

#include "engine/builtin_components.h"
#include "engine/log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
constexpr int kMaxLoadsPerFrame = 16;
// Rounds 0 to 63 run; a hook chain that still queues work at round 64 is cut off instead of
// hanging the frame.
constexpr int kMaxStartRounds = 64;

// Parents before children.
void walk(const std::vector<std::shared_ptr<Object>>& roots,
          const std::function<void(Object&)>& fn) {
    // Indexing and re-reading the size keeps the loop valid if `fn` appends to the list, where an
    // iterator could dangle.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        Object& o = *roots[i];
        fn(o);
        walk(o.children(), fn);
    }
}

Object* findIn(const std::vector<std::shared_ptr<Object>>& roots, std::string_view name) {
    for (auto& r : roots) {
        // Skipping an inactive object skips its whole subtree, since nothing below it can be
        // active in the hierarchy.
        if (!r->activeInHierarchy()) continue;
        if (r->name() == name) return r.get();
        if (Object* o = findIn(r->children(), name)) return o;
    }
    return nullptr;
}

void collectUpdates(const std::vector<std::shared_ptr<Object>>& roots, std::vector<Component*>& out) {
    for (auto& r : roots) {
        if (!r->activeInHierarchy()) continue;
        for (auto& c : r->components())
            if (c->live()) out.push_back(c.get());
        collectUpdates(r->children(), out);
    }
}

Object* hitIn(const std::vector<std::shared_ptr<Object>>& roots, float x, float y);

bool isTapTarget(const Object& o) {
    if (o.tapTarget()) return true;
    auto* b = o.getComponent<Button>();
    // enabled() is enough here because hitIn() has already passed over objects that are not
    // active.
    return b && b->enabled();
}

// Front-most first: later siblings and children are drawn over earlier ones.
Object* hitIn(const std::vector<std::shared_ptr<Object>>& roots, float x, float y) {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Object& o = **it;
        if (!o.activeInHierarchy()) continue;
        // Children are tried before the parent's own rectangle is looked at, so a child that
        // sticks out of its parent can still be hit.
        if (Object* c = hitIn(o.children(), x, y)) return c;
        if (isTapTarget(o) && o.worldRect().contains(x, y)) return &o;
    }
    return nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

Engine::Engine(Platform& platform, ProgressStore& store, Trace& trace, std::uint64_t seed)
    : platform_(platform),
      trace_(trace),
      prefs_(store, trace),
      layouts_(*this),
      random_(seed),
      tweens_(random_) {
    registerBuiltinComponents(registry_);
    g_current = this;
    logSink_ = Log::addSink([this](std::string_view msg) {
        if (trace_.enabled()) trace_.emit("log", {{"msg", msg}});
    });
}

Engine::~Engine() {
    // The sink captures `this`, so it goes before anything it uses is torn down.
    Log::removeSink(logSink_);
    tweens_.clear();
    // Screens go first so that kept objects outlive nothing they reference.
    for (auto& r : screenRoots_) markDestroyed(*r);
    // Both sets are marked before either is freed, so onDisable and onDestroy hooks run while the
    // other objects are still in memory.
    for (auto& r : keptRoots_) markDestroyed(*r);
    screenRoots_.clear();
    keptRoots_.clear();
    graveyard_.clear();
    spare_ = {};
    screenFlat_.clear();
    // A later engine may have taken over the pointer; it must then keep pointing there.
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() { return g_current; }

void Engine::TracedStore::setInt(const std::string& key, std::int32_t value) {
    inner_.setInt(key, value);
    if (trace_.enabled()) trace_.emit("store", {{"key", key}, {"value", value}});
}

void Engine::TracedStore::save() {
    // Saving comes before the trace because the outcome is read back from lastSaveError().
    inner_.save();
    // A save that waits is traced by its store once it is carried out.
    if (!trace_.enabled() || inner_.saveDeferred()) return;
    const std::string error = inner_.lastSaveError();
    if (error.empty())
        trace_.emit("save", {{"ok", true}});
    else
        trace_.emit("save", {{"ok", false}, {"error", error}});
}

// ---------------------------------------------------------------------------
// Screens
// ---------------------------------------------------------------------------

void Engine::loadScreen(const std::string& name) { pendingLoad_ = name; }

void Engine::commitLoads() {
    for (int n = 0; pendingLoad_; ++n) {
        // Loads 0 to 15 run in this frame; a 17th request stays in pendingLoad_, so nextChange()
        // asks for another frame at once.
        if (n == kMaxLoadsPerFrame) {
            Log::debug("more than 16 screen loads in one frame; the next waits for the next frame");
            return;
        }
        std::string name = std::move(*pendingLoad_);
        // Cleared before the load so that the new screen's objects are not taken for frozen ones,
        // and so that a load requested by their hooks is seen as a new request by the loop.
        pendingLoad_.reset();
        performLoad(name);
        runStarts();
    }
}

void Engine::performLoad(const std::string& name) {
    // Looked up before anything is touched: an unknown name leaves the present screen whole, and
    // the starts that waited for the load then run in runStarts().
    const Layout* layout = layouts_.find(name);
    if (!layout) {
        Log::debug("no screen named \"" + name + "\"; staying on \"" + screenName_ + "\"");
        return;
    }
    loadedThisFrame_ = true;
    // The old roots move to a local list and the lookup tables are emptied first, so onDisable and
    // onDestroy hooks cannot find objects of the dying screen by name.
    auto old = std::move(screenRoots_);
    screenRoots_.clear();
    screenFlat_.clear();
    screenLayout_ = nullptr;
    for (auto& r : old) markDestroyed(*r);
    graveyard_.insert(graveyard_.end(), old.begin(), old.end());
    std::erase_if(startQueue_, [](const PendingStart& p) { return !p.object.lock(); });

    // While this is set, noteActiveChanged() stays silent; the "screen" event below stands for the
    // whole build.
    building_ = true;
    if (spare_.layout == layout && !spare_.roots.empty()) {
        screenRoots_ = std::move(spare_.roots);
        screenFlat_ = std::move(spare_.flat);
        spare_ = {};
    } else {
        screenRoots_ = layout->instantiate(*this, &screenFlat_);
    }
    // Roots, flat list and layout are all in place before the first object wakes, so awake and
    // onEnable can already look up any object of the new screen.
    screenLayout_ = layout;
    screenName_ = name;
    for (std::size_t i = 0; i < screenRoots_.size(); ++i) {
        // Keep a reference: a hook may destroy the root while it wakes.
        auto root = screenRoots_[i];
        root->refreshLive(true);
    }
    building_ = false;
    if (trace_.enabled()) trace_.emit("screen", {{"name", name}});
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void Engine::boot(const std::string& firstScreen) {
    loadScreen(firstScreen);
    commitLoads();
    idle();
}

void Engine::idle() {
    graveyard_.clear();
    const Layout* current = layouts_.find(screenName_);
    // Builds only when the spare was used up or belongs to another layout. The copy is not
    // switched on here; performLoad() does that with refreshLive(true).
    if (current && (spare_.layout != current || spare_.roots.empty())) {
        spare_.layout = current;
        spare_.roots = current->instantiate(*this, &spare_.flat);
    }
}

void Engine::frame(float dt) {
    // Normally freed by idle(); a front-end that never idles frees here.
    graveyard_.clear();
    clock_.advance(dt);
    loadedThisFrame_ = false;
    for (auto& hook : frameStartHooks_) hook();
    queue_.drain();
    runStarts();
    runUpdates();
    tweens_.advance(dt);
    // Comes last so that a load requested in any earlier phase happens in the same frame; the new
    // screen gets its starts now and its first update next frame.
    commitLoads();
}

ClockTime Engine::nextChange() {
    const ClockTime now = clock_.time();
    if (loadedThisFrame_ || pendingLoad_ || !startQueue_.empty() || !queue_.empty() || tweens_.running() > 0)
        return now;
    ClockTime due = kNoChange;
    for (const auto& source : changeSources_) due = std::min(due, source());
    // Borrows the list runUpdates() iterates over, to save an allocation. Call this between
    // frames, not from within an update.
    std::vector<Component*>& live = updateList_;
    live.clear();
    collectUpdates(screenRoots_, live);
    collectUpdates(keptRoots_, live);
    for (const Component* c : live) {
        // Nothing can be more urgent than now, so the rest need not be asked. For example, with
        // now at 100, a source at 130 and components at 110 and 100, `due` goes 130, 110, 100 and
        // the loop ends.
        if (due <= now) break;
        if (c->started_) due = std::min(due, c->nextChange());
    }
    return due;
}

void Engine::queueStart(Component& c) {
    // startQueued_ keeps a component that is switched off and on again before its start from being
    // queued twice.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back({ObjectHandle(&c.object()), &c});
}

void Engine::runStarts() {
    for (int round = 0; !startQueue_.empty(); ++round) {
        if (round == kMaxStartRounds) {
            Log::debug("start hooks keep switching on more objects; the rest start next frame");
            return;
        }
        // The batch is moved out, so starts queued by these hooks collect in the emptied queue and
        // form the next round.
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Object* o = batch[i].object.lock();
            if (!o) continue;
            Component* c = batch[i].component;
            if (oldScreenFrozen(*o)) {
                startQueue_.push_back(batch[i]);  // waits; dropped if its screen goes
                continue;
            }
            // Cleared before the live check: a component switched off in the meantime drops out
            // here and must be able to queue again.
            c->startQueued_ = false;
            if (c->started_ || !c->live()) continue;  // queued again when it goes live
            c->started_ = true;
            c->start();
        }
        // With a load pending, only frozen or dead entries may remain. They would go round
        // unchanged until the round limit, so stop here; starts of kept objects still keep the
        // loop going.
        if (pendingLoad_ && std::all_of(startQueue_.begin(), startQueue_.end(), [this](auto& p) {
                Object* o = p.object.lock();
                return !o || oldScreenFrozen(*o);
            }))
            return;
    }
}

void Engine::runUpdates() {
    // The list is a snapshot: a component that becomes live during this phase is not in it and
    // waits for a later frame.
    updateList_.clear();
    collectUpdates(screenRoots_, updateList_);
    collectUpdates(keptRoots_, updateList_);
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        // Objects destroyed during this phase stay in memory until its end.
        if (!c->started_ || !c->live()) continue;
        // Checked for each component because an update may itself call loadScreen(); the screen's
        // remaining updates are then skipped while kept objects carry on.
        if (oldScreenFrozen(c->object())) continue;
        c->update();
    }
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

bool Engine::inScene(const Object& root) const {
    if (root.parent()) return false;
    auto has = [&](const std::vector<std::shared_ptr<Object>>& v) {
        return std::any_of(v.begin(), v.end(), [&](auto& p) { return p.get() == &root; });
    };
    // False for trees in neither list, such as the spare copy or a screen already taken down.
    return has(screenRoots_) || has(keptRoots_);
}

bool Engine::isKept(const Object& o) const {
    const Object* r = &o;
    while (r->parent()) r = r->parent();
    // Only the root carries the flag, so a whole subtree counts as kept without marking its
    // members.
    return r->kept_;
}

Object* Engine::screenObject(const std::string& name) const {
    if (!screenLayout_) return nullptr;
    int count = 0;
    // The layout's position for the name is also the index into screenFlat_, as both follow layout
    // order.
    const int index = screenLayout_->findObject(name, count);
    if (index < 0 || static_cast<std::size_t>(index) >= screenFlat_.size()) return nullptr;
    Object* o = screenFlat_[static_cast<std::size_t>(index)];
    // Destroyed, or moved to the kept objects: no longer the screen's.
    return !o || isKept(*o) ? nullptr : o;
}

Object* Engine::find(std::string_view name) const {
    if (Object* o = findIn(keptRoots_, name)) return o;
    return findIn(screenRoots_, name);
}

void Engine::keepAcrossLoads(Object& o) {
    if (o.destroyed() || isKept(o)) return;
    std::shared_ptr<Object> sp;
    if (Object* p = o.parent()) {
        // A kept object has to be a root of its own, or it would be discarded along with its
        // parent.
        sp = p->detachChild(&o);
    } else {
        auto it = std::find_if(screenRoots_.begin(), screenRoots_.end(),
                               [&](auto& r) { return r.get() == &o; });
        if (it == screenRoots_.end()) return;
        sp = *it;
        screenRoots_.erase(it);
    }
    sp->kept_ = true;
    keptRoots_.push_back(sp);
    // Leaving an inactive parent can make the object active in the hierarchy, so its live state is
    // worked out anew.
    sp->refreshLive(true);
}

Object& Engine::addKept(std::shared_ptr<Object> root) {
    root->kept_ = true;
    keptRoots_.push_back(root);
    root->refreshLive(true);
    return *root;
}

namespace {
void flagDestroyed(Object& o, std::vector<Object*>& order) {
    order.push_back(&o);
    for (auto& ch : o.children()) flagDestroyed(*ch, order);
}
}  // namespace

void Engine::markDestroyed(Object& o) {
    if (o.destroyed_) return;
    // scratch_ serves as a stack, because a hook may destroy further objects. If this call holds
    // entries 0 to 4, a nested one for two objects uses 5 and 6 and shrinks back to 5. Access is
    // by index since the vector may reallocate meanwhile.
    const std::size_t begin = scratch_.size();
    flagDestroyed(o, scratch_);
    const std::size_t end = scratch_.size();
    // Flagged first, so that onDisable can tell a destruction from a switch-off.
    for (std::size_t i = begin; i < end; ++i) scratch_[i]->destroyed_ = true;
    o.refreshLive(false);
    for (std::size_t i = begin; i < end; ++i)
        for (auto& c : scratch_[i]->components_) c->onDestroy();
    scratch_.resize(begin);
}

void Engine::destroy(Object& o) {
    if (o.destroyed()) return;
    std::shared_ptr<Object> sp;
    // Unlinked before the hooks run, so they no longer find the object in the scene.
    if (Object* p = o.parent()) {
        sp = p->detachChild(&o);
    } else {
        for (auto* roots : {&screenRoots_, &keptRoots_}) {
            auto it = std::find_if(roots->begin(), roots->end(), [&](auto& r) { return r.get() == &o; });
            if (it != roots->end()) {
                sp = *it;
                roots->erase(it);
                break;
            }
        }
    }
    // A root in neither list has no owner to take over from, so it supplies its own shared
    // pointer.
    if (!sp) sp = o.shared_from_this();
    markDestroyed(*sp);
    // Scans the whole list because children of the destroyed object have entries there too.
    for (Object*& p : screenFlat_)
        if (p && p->destroyed()) p = nullptr;  // its memory goes at the frame's end
    graveyard_.push_back(std::move(sp));
}

void Engine::forEachObject(const std::function<void(Object&)>& fn) const {
    walk(screenRoots_, fn);
    walk(keptRoots_, fn);
}

void Engine::noteActiveChanged(Object& o, bool on) {
    if (building_ || !trace_.enabled()) return;
    const Object* r = &o;
    while (r->parent()) r = r->parent();
    if (!inScene(*r)) return;
    trace_.emit("active", {{"name", o.name()}, {"on", on}});
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

Object* Engine::hitTest(float x, float y) const {
    // Kept objects are drawn over the screen, so they get the tap first.
    if (Object* o = hitIn(keptRoots_, x, y)) return o;
    return hitIn(screenRoots_, x, y);
}

Object* Engine::tap(float x, float y, std::string_view aimedAt) {
    Object* target = pendingLoad_ ? nullptr : hitTest(x, y);
    if (trace_.enabled()) {
        // Traced before any handler runs, so the tap precedes its effects in the trace; a miss, or
        // a tap during a pending load, is recorded with a null target.
        TraceFields f = {{"x", x}, {"y", y}};
        if (!aimedAt.empty()) f["name"] = aimedAt;
        f["target"] = target ? TraceFields(target->name()) : TraceFields(nullptr);
        trace_.emit("tap", std::move(f));
    }
    if (!target) return nullptr;
    // Handlers may switch the object off or destroy it; stop at once then.
    ObjectHandle h(target);
    for (std::size_t i = 0; i < target->components().size(); ++i) {
        if (!h.lock() || pendingLoad_) break;
        Component* c = target->components()[i].get();
        if (c->live()) c->onTap();
    }
    // May point to an object its own handler destroyed; the memory lasts until the next idle() or
    // frame().
    return target;
}

}  // namespace engine

#include "engine/object.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Object::~Object() = default;

Rect Object::worldRect() const {
    Rect r = rect_;
    for (const Object* o = this; o; o = o->parent_) {
        r.x += o->offset_.x;
        r.y += o->offset_.y;
    }
    return r;
}

void Object::setActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    const bool parentLive = parent_ ? parent_->live_ : engine_->inScene(*this);
    refreshLive(parentLive);
    engine_->noteActiveChanged(*this, on);
}

// The whole subtree takes its new state first and only then do the hooks run,
// parents before children, so a hook sees every object that is switched on
// with it (a music object's wake finds its own "BGM" child).
void Object::refreshLive(bool parentLive) {
    // A scratch list of the engine's: hooks may switch other objects and so
    // come back here; each call works on its own stretch of the list.
    auto& changed = engine_->scratch();
    const std::size_t begin = changed.size();
    collectLiveChange(parentLive, changed);
    const std::size_t end = changed.size();
    for (std::size_t i = begin; i < end; ++i) {
        Object* o = changed[i];
        if (o->live_)
            o->goLive();
        else
            o->goDead();
    }
    changed.resize(begin);
}

void Object::collectLiveChange(bool parentLive, std::vector<Object*>& changed) {
    const bool now = parentLive && activeSelf_ && !destroyed_;
    if (now == live_) return;
    live_ = now;
    changed.push_back(this);
    for (auto& ch : children_) ch->collectLiveChange(live_, changed);
}

// By index: a hook may attach components (the reveal adds its effects).
void Object::goLive() {
    for (std::size_t i = 0; i < components_.size() && live_; ++i) components_[i]->wake();
}

void Object::goDead() {
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->sleep();
}

void Object::attach(std::unique_ptr<Component> c, std::string typeName) {
    c->object_ = this;
    if (!typeName.empty()) c->typeName_ = std::move(typeName);
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (live_) raw->wake();
}

std::shared_ptr<Object> Object::detachChild(Object* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::shared_ptr<Object>& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto sp = *it;
    children_.erase(it);
    sp->parent_ = nullptr;
    return sp;
}

}  // namespace engine

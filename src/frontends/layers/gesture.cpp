/*
 * Keeps one press from press() until release() or cancel(), then routes the resulting Action to
 * the layers or the reader input.
 */
#include "frontends/layers/gesture.h"

#include <cmath>

namespace frontends {

void Gesture::press(int pointer, engine::Vec2 at) {
    if (down_) return;
    down_ = true;
    dragged_ = false;
    pointer_ = pointer;
    from_ = at;
}

bool Gesture::beyondSlop(engine::Vec2 at) const {
    return std::hypot(at.x - from_.x, at.y - from_.y) >= kSlop;
}

void Gesture::move(int pointer, engine::Vec2 at) {
    // Once set, this stays: a pointer that strays 40 pixels and comes back still releases as a
    // Drag, with dy near 0.
    if (down_ && pointer == pointer_ && beyondSlop(at)) dragged_ = true;
}

std::optional<Gesture::Action> Gesture::release(int pointer, engine::Vec2 at) {
    if (!down_ || pointer != pointer_) return std::nullopt;
    down_ = false;
    // The release point is tested too, as move() may not have been called: (100, 100) to (100,
    // 140) gives a Drag with dy 40.
    if (!dragged_ && !beyondSlop(at)) return Action{Action::Kind::Tap, from_.x, from_.y};
    return Action{Action::Kind::Drag, from_.x, from_.y, at.y - from_.y};
}

void Gesture::cancel(int pointer) {
    if (pointer == pointer_) down_ = false;
}

bool deliverGesture(engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                    const Gesture::Action& action) {
    if (action.kind == Gesture::Action::Kind::Tap) {
        deliverTap(engine, layers, action.x, action.y);
        return false;
    }
    for (const CanvasLayer* l : layers)
        if (l->coversScene()) return false;
    engine::ReaderInput* in = engine.readerInput();
    // A purely sideways drag has dy 0 and stops here.
    return in && action.dy != 0.0f && in->drag(action.x, action.y, action.dy);
}

}  // namespace frontends

/*
 * Moves a component in and out of the live state. wasLive_ remembers which hook ran last, so
 * repeated calls to wake() or sleep() do not repeat onEnable or onDisable.
 */
#include "engine/component.h"

#include "engine/engine.h"
#include "engine/object.h"

namespace engine {

Engine& Component::engine() const { return object_->engine(); }

bool Component::live() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::wake() {
    if (!awoken_) {
        // Set before the call, so an awake() that leads back here does not run again.
        awoken_ = true;
        awake();
    }
    // awake may have switched the object off or this component off.
    if (enabled_ && !wasLive_ && object_->activeInHierarchy()) {
        wasLive_ = true;
        onEnable();
        engine().queueStart(*this);
    }
}

void Component::sleep() {
    if (!wasLive_) return;
    wasLive_ = false;
    onDisable();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy()) return;
    if (on)
        wake();
    else
        sleep();
}

}  // namespace engine

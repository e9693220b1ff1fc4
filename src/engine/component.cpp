#include "engine/component.h"

#include "engine/engine.h"
#include "engine/object.h"

namespace engine {

Engine& Component::engine() const { return object_->engine(); }

bool Component::live() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_ || !object_->activeInHierarchy()) return;
    if (on) {
        if (!awoken_) {
            awoken_ = true;
            awake();
        }
        if (enabled_ && !wasLive_ && object_->activeInHierarchy()) {
            wasLive_ = true;
            onEnable();
            engine().queueStart(*this);
        }
    } else if (wasLive_) {
        wasLive_ = false;
        onDisable();
    }
}

}  // namespace engine

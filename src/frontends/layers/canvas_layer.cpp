/*
 * Offers a tap to the layers from the last added to the first and stops at the first that takes
 * it, so the tap goes to one layer or to the engine, never both.
 */
#include "frontends/layers/canvas_layer.h"

#include <string>

namespace frontends {

void deliverTap(engine::Engine& engine, const std::vector<CanvasLayer*>& layers, float x, float y,
                std::string_view aimedAt) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!(*it)->takeTap(x, y)) continue;
        if (engine.trace().enabled()) {
            engine::TraceFields f = {{"x", x}, {"y", y}};
            if (!aimedAt.empty()) f["name"] = aimedAt;
            f["target"] = std::string((*it)->name());
            engine.trace().emit("tap", std::move(f));
        }
        return;
    }
    engine.tap(x, y, aimedAt);
}

}  // namespace frontends

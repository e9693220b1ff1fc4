#pragma once
#include "engine/component_registry.h"

namespace screens {

// Registers every component type of the game under the name layouts use.
void registerGameComponents(engine::ComponentRegistry& registry);

}  // namespace screens

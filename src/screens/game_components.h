#pragma once
#include "engine/component_registry.h"
#include "screens/play_state.h"

namespace screens {

// Registers every component type of the game under the name layouts use.
// Every component made is given `state`, the one game's state, which must
// outlive the registry's engine and everything it made.
void registerGameComponents(engine::ComponentRegistry& registry, PlayState& state);

}  // namespace screens

/*
 * Leaves the registry it is given unchanged, as its body is empty.
 */
#include "app/game_components.h"

namespace app {

void registerGameComponents(engine::ComponentRegistry&) {}

}  // namespace app

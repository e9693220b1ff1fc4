#pragma once
// Marks its object as a button: it receives taps at its rectangle, and the
// tap runs onTap() of the object's components (the game's handlers).

#include "engine/component.h"

namespace engine {

class Button : public ComponentOf<Button> {};

}  // namespace engine

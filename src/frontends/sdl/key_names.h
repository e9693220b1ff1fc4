#pragma once
// SDL's keys by the names the game's key table uses (a browser's
// KeyboardEvent.code: "Space", "Digit1", "KeyA", "ControlLeft"; see
// frontends/layers/controls.h).

#include <cstdint>
#include <string>

namespace frontends {

// The name of SDL's key code `key` (SDL_Keycode: a letter key by the letter
// it types), or empty for a key without one here.
std::string keyNameOf(std::int32_t key);

}  // namespace frontends

/*
 * Turns an SDL key code into a browser-style name: by arithmetic where the codes run in sequence,
 * then by a table of single keys. A key found in neither gives an empty string.
 */
#include "frontends/sdl/key_names.h"

#include <SDL.h>

namespace frontends {

std::string keyNameOf(std::int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z) return std::string("Key") + static_cast<char>('A' + (key - SDLK_a));
    // SDL's digit codes are the characters themselves, so the code can be appended as it is.
    if (key >= SDLK_0 && key <= SDLK_9) return std::string("Digit") + static_cast<char>(key);
    // SDL numbers the keypad 1 to 9 and then 0, so zero needs its own case below. SDLK_KP_3 is two
    // past SDLK_KP_1, giving "Numpad3".
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return std::string("Numpad") + static_cast<char>('1' + (key - SDLK_KP_1));
    if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(key - SDLK_F1 + 1);
    switch (key) {
        case SDLK_KP_0: return "Numpad0";
        case SDLK_SPACE: return "Space";
        case SDLK_RETURN: return "Enter";
        case SDLK_KP_ENTER: return "NumpadEnter";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_TAB: return "Tab";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_INSERT: return "Insert";
        case SDLK_DELETE: return "Delete";
        case SDLK_HOME: return "Home";
        case SDLK_END: return "End";
        case SDLK_PAGEUP: return "PageUp";
        case SDLK_PAGEDOWN: return "PageDown";
        case SDLK_UP: return "ArrowUp";
        case SDLK_DOWN: return "ArrowDown";
        case SDLK_LEFT: return "ArrowLeft";
        case SDLK_RIGHT: return "ArrowRight";
        case SDLK_LCTRL: return "ControlLeft";
        case SDLK_RCTRL: return "ControlRight";
        case SDLK_LSHIFT: return "ShiftLeft";
        case SDLK_RSHIFT: return "ShiftRight";
        case SDLK_LALT: return "AltLeft";
        case SDLK_RALT: return "AltRight";
        default: return {};
    }
}

}  // namespace frontends

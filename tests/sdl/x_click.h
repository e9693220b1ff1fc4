#pragma once
// Input sent to a window by another client of its X display (kept apart:
// Xlib's macros clash with GoogleTest's names).

#include <SDL.h>

#include <string>

namespace sdltest {

// The window's X id; 0 when it is not on an X display.
unsigned long x11WindowId(SDL_Window* window);
// Sends a left-button press and its release at a window point from a connection of its own
// (any thread).
bool sendX11Click(const std::string& display, unsigned long window, int x, int y);
// A turn of the wheel at a window point: X's buttons 4 (up) and 5 (down),
// pressed and let go, once for each notch.
bool sendX11Wheel(const std::string& display, unsigned long window, int x, int y, bool up,
                  int notches);
// A key held down as the X server sends one: pressed, pressed again
// `repeats` times while it is still down, let go. `keysym` is X's name of
// the key (XK_space is 0x20).
bool sendX11KeyHeld(const std::string& display, unsigned long window, unsigned long keysym,
                    int repeats);

}  // namespace sdltest

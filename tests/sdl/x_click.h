#pragma once
// A click sent to a window by another client of its X display (kept apart:
// Xlib's macros clash with GoogleTest's names).

#include <SDL.h>

#include <string>

namespace sdltest {

// The window's X id; 0 when it is not on an X display.
unsigned long x11WindowId(SDL_Window* window);
// Sends a left-button press and its release at a window point from a connection of its own
// (any thread).
bool sendX11Click(const std::string& display, unsigned long window, int x, int y);

}  // namespace sdltest

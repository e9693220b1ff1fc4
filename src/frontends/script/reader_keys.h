#pragma once
// Script lines for the reader's keys and gestures beyond taps, the same in
// both front-ends:
//   key NAME      escape, ctrl-down, ctrl-up, a, h, pageup, pagedown, up,
//                 down, wheel-up, wheel-down, swipe-down
//   drag X Y DY   a vertical drag of DY canvas pixels from canvas point X Y
// They reach the game as the window's own keys do (Engine::readerInput).

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace frontends {

// The command a key name stands for, or none.
std::optional<engine::ReaderCommand> readerCommandNamed(const std::string& name);

// Carry out `key` and `drag`; the error message of a malformed line, or empty.
std::string runKeyLine(engine::Engine& engine, const std::vector<std::string>& args);
std::string runDragLine(engine::Engine& engine, const std::vector<std::string>& args);

}  // namespace frontends

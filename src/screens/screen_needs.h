#pragma once
// What each screen the game loads must hold beyond what its components'
// references name (the layout reader checks those): the component whose
// hooks run the screen, and the controls without which the reader could not
// go on or get away. A layout without one of them loads and then leaves the
// reader stuck: a blank screen, a panel that never closes, a page that never
// turns. Read by `lumitera check` and by the start alike.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/layout.h"

namespace screens {

// One line per need that a layout of `library` (read from `dir`) does not
// meet: "DIR/SCREEN.json: ...". A screen without a layout is not looked at
// (its missing file is a fault of its own).
std::vector<std::string> screenNeedFaults(const engine::LayoutLibrary& library,
                                          const std::filesystem::path& dir);

}  // namespace screens

#pragma once
// The screens the game loads, and the checks of their layouts that the start
// and `lumitera check` share: the same reader, the same components, the same
// messages.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/layout.h"
#include "story/model/story.h"

namespace game {

// The screens the game's own code loads by name; the first is where it starts.
inline constexpr const char* kGameScreens[] = {"StartAdmob", "Main", "Result", "Error",
                                               "Endings", "Credits"};
inline constexpr const char* kFirstScreen = "StartAdmob";
bool isGameScreen(const std::string& name);

// Every screen the game can load, after `library` has read `dir`: each one
// missing is a fault naming its file, and so is each that lacks what the
// game's code needs of it to run it and to let the reader on or away
// (screens::screenNeedFaults). A layout that exists but was refused has its
// faults from the reader already. `skipMain`: the story check names a
// missing page layout itself.
std::vector<std::string> missingGameScreens(const engine::LayoutLibrary& library,
                                            const std::filesystem::path& dir,
                                            bool skipMain = false);

// What `lumitera check` says of the layouts in `dir`: the same reader, the
// same components and the same messages as the start.
std::vector<std::string> checkScreens(const std::filesystem::path& dir, const story::Story* story);

}  // namespace game

#pragma once
// What both front-ends do before their first frame.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/layout.h"
#include "story/model/story.h"

namespace app {

struct Folders {
    std::filesystem::path data;     // story data
    std::filesystem::path layouts;  // screen layouts
};
Folders foldersOf(const Options& options, const char* argv0);

// Loads and checks the story once, as `lumitera check` does; on faults prints
// them and returns false (the app then exits 2: bad data never starts).
bool loadStory(const std::filesystem::path& data);

// The screens the game's own code loads by name.
inline constexpr const char* kGameScreens[] = {"StartAdmob", "Main", "Result", "Error",
                                               "Endings", "Credits"};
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

// Where the trace goes: standard output for "-", else `file` opened for
// writing, null for none. On a file that cannot be written, prints why and
// sets `failed`.
std::ostream* openTrace(const std::string& where, std::ofstream& file, bool& failed);

}  // namespace app

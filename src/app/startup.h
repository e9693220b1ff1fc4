#pragma once
// What both front-ends do before their first frame.

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "app/options.h"

namespace app {

struct Folders {
    std::filesystem::path data;     // story data
    std::filesystem::path layouts;  // screen layouts
};
Folders foldersOf(const Options& options, const char* argv0);

// Loads and checks the story once, as `lumitera check` does; on faults prints
// them and returns false (the app then exits 2: bad data never starts).
bool loadStory(const std::filesystem::path& data);

// Where the trace goes: standard output for "-", else `file` opened for
// writing, null for none. On a file that cannot be written, prints why and
// sets `failed`.
std::ostream* openTrace(const std::string& where, std::ofstream& file, bool& failed);

}  // namespace app

#pragma once
// What both desktop front-ends do before their first frame, beside the
// game's own composition (src/game).

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "app/options.h"
#include "game/game.h"

namespace app {

struct Folders {
    std::filesystem::path data;     // story data
    std::filesystem::path layouts;  // screen layouts
};
Folders foldersOf(const Options& options, const char* argv0);

// The phone's stand-ins as the options set them, the reminders recorded in
// `dataFolder` (beside the progress file). None and `error` set when a
// setting is malformed.
std::optional<game::Phone> phoneOf(const Options& options, engine::Trace& trace,
                                   const std::filesystem::path& dataFolder, std::string& error);

// Where the trace goes: standard output for "-", else `file` opened for
// writing, null for none. On a file that cannot be written, prints why and
// sets `failed`.
std::ostream* openTrace(const std::string& where, std::ofstream& file, bool& failed);

}  // namespace app

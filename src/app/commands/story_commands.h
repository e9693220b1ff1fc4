#pragma once
// The writer's commands: `lumitera check` and `lumitera routes`.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace story {

// Reads the screen layouts of a layouts folder as the app's start does and
// returns their faults, one line each.
// `story` is the story the layouts must show (null when the data has faults).
class Story;
using ScreenCheck =
    std::function<std::vector<std::string>(const std::filesystem::path&, const Story* story)>;

// Each checks the data in `dataDir` and returns the exit status: 0 when all
// holds, 2 otherwise. `check` also reads the screens of DATA/layouts with
// `screenCheck` when one is given. `routes` walks nothing when the data fails
// the check; it prints the check's messages instead.
// "days 1, 2, 3 or 4" (or "day 1 only"), for messages about --day.
std::string dayRange(int days);

int runCheckCommand(const std::filesystem::path& dataDir, const ScreenCheck& screenCheck = {});
// `day`: only that day's routes; every day's when empty.
int runRoutesCommand(const std::filesystem::path& dataDir, std::optional<int> day);

}  // namespace story

#pragma once
// The writer's commands: `lumitera check` and `lumitera routes`.

#include <filesystem>
#include <optional>

namespace story {

// Each checks the data in `dataDir` and returns the exit status: 0 when all
// holds, 2 otherwise. `routes` walks nothing when the data fails the check;
// it prints the check's messages instead.
int runCheckCommand(const std::filesystem::path& dataDir);
// `day`: only that day's routes; every day's when empty.
int runRoutesCommand(const std::filesystem::path& dataDir, std::optional<int> day);

}  // namespace story

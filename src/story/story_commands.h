#pragma once
// The writer's commands: `lumitera check` and `lumitera routes`.

#include <filesystem>
#include <string>
#include <vector>

namespace story {

// `args` are the words after the command name (e.g. {"--data", "DIR"}).
// `defaultDataDir` is used when no --data is given. Returns the exit status.
int runCheckCommand(const std::vector<std::string>& args,
                    const std::filesystem::path& defaultDataDir);
int runRoutesCommand(const std::vector<std::string>& args,
                     const std::filesystem::path& defaultDataDir);

}  // namespace story

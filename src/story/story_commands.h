#pragma once
// The writer's commands: `lumitera check` and `lumitera routes`.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace story {

// `args` are the words after the command name (e.g. {"--data", "DIR"}).
// `defaultDataDir` is used when no --data is given. Returns the exit status.
// `screenCheck`, when given, reads the screen layouts of DATA/layouts as the
// app's start does and returns its faults, one line each.
using ScreenCheck = std::function<std::vector<std::string>(const std::filesystem::path&)>;
int runCheckCommand(const std::vector<std::string>& args,
                    const std::filesystem::path& defaultDataDir,
                    const ScreenCheck& screenCheck = {});
int runRoutesCommand(const std::vector<std::string>& args,
                     const std::filesystem::path& defaultDataDir);

}  // namespace story

#include "story/story_commands.h"

#include <iostream>

namespace story {

int runCheckCommand(const std::vector<std::string>&, const std::filesystem::path&) {
    std::cerr << "lumitera check: not available in this build yet\n";
    return 2;
}

int runRoutesCommand(const std::vector<std::string>&, const std::filesystem::path&) {
    std::cerr << "lumitera routes: not available in this build yet\n";
    return 2;
}

}  // namespace story

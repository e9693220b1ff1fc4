// lumitera: entry point. Picks a command or a front-end.
#include <iostream>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "story/story_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "check") {
        return story::runCheckCommand({args.begin() + 1, args.end()}, app::defaultDataDir(argv[0]));
    }
    if (!args.empty() && args[0] == "routes") {
        return story::runRoutesCommand({args.begin() + 1, args.end()}, app::defaultDataDir(argv[0]));
    }
    std::cout << "lumitera: the window front-end is not built yet; run with --headless\n";
    return 0;
}

// lumitera: entry point. Picks a command or a front-end.
#include <iostream>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "app/options.h"
#include "app/run_headless.h"
#include "app/run_window.h"
#include "app/startup.h"
#include "story/story_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "check")
        return story::runCheckCommand({args.begin() + 1, args.end()}, app::defaultDataDir(argv[0]),
                                      app::checkScreens);
    if (!args.empty() && args[0] == "routes")
        return story::runRoutesCommand({args.begin() + 1, args.end()}, app::defaultDataDir(argv[0]));

    app::ParsedOptions parsed = app::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "lumitera: " << parsed.error << "\n" << app::usage();
        return 2;
    }
    const app::Options& o = parsed.options;
    switch (o.mode) {
        case app::Options::Mode::Help:
            std::cout << app::usage();
            return 0;
        case app::Options::Mode::Headless:
            return app::runHeadless(o, argv[0]);
        case app::Options::Mode::Window:
            return app::runWindow(o, argv[0]);
    }
    return 0;
}

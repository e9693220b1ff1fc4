// lumitera: entry point. Reads the command line, refuses inputs that cannot
// be used, and runs a command or a front-end.
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_headless.h"
#include "app/run_window.h"
#include "app/startup.h"
#include "app/startup_inputs.h"
#include "app/commands/map_command.h"
#include "app/commands/renumber_command.h"
#include "app/commands/story_commands.h"
#include "game/game_screens.h"

int main(int argc, char** argv) {
    // The program's own name is left out of the list of arguments.
    const app::ParsedOptions parsed = app::parseOptions({argv + 1, argv + argc});
    // The command line alone settled the run: its text goes to standard output for status 0 and to
    // standard error otherwise.
    if (parsed.finished) {
        (parsed.status == 0 ? std::cout : std::cerr) << parsed.text;
        return parsed.status;
    }
    const app::Options& o = parsed.options;
    const app::Folders folders = app::foldersOf(o, argv[0]);
    // Tested before the mode is chosen, so every command and front-end starts only after this
    // check. The prefix names the command the user typed.
    if (const std::string fault = app::startupInputFault(o, folders); !fault.empty()) {
        const char* who = o.mode == app::Options::Mode::Check    ? "lumitera check"
                          : o.mode == app::Options::Mode::Routes ? "lumitera routes"
                          : o.mode == app::Options::Mode::Map    ? "lumitera map"
                          : o.mode == app::Options::Mode::Renumber ? "lumitera renumber"
                                                                 : "lumitera";
        std::cerr << who << ": " << fault << '\n';
        return 2;
    }
    switch (o.mode) {
        case app::Options::Mode::Check:
            // The screen check is handed in as a function, so the story commands need not include
            // the game's headers.
            return story::runCheckCommand(folders.data, game::checkScreens);
        case app::Options::Mode::Routes:
            return story::runRoutesCommand(folders.data, o.day);
        case app::Options::Mode::Map:
            // Filled by position: the order must match the fields of MapRequest, and swapping the
            // two output names would still compile.
            return story::runMapCommand({folders.data, o.day, o.mapSvg, o.mapDot});
        case app::Options::Mode::Renumber:
            // A missing day becomes 0, which the command refuses because days start at 1.
            return story::runRenumberCommand(
                {folders.data, o.day.value_or(0), o.renumberFrom, o.renumberBy}, std::cout, std::cerr);
        case app::Options::Mode::Headless:
            return app::runHeadless(o, argv[0]);
        case app::Options::Mode::Window:
            return app::runWindow(o, argv[0]);
    }
    return 0;
}

/*
 * Groundwork for starting the app and for checking its screens: it settles the folders, builds the
 * story into AllNovel, opens the trace and collects layout faults. Layout faults are returned as
 * lists of lines for the caller to print, while a story or trace that fails is reported on
 * standard error at once. loadStory has to come before missingGameScreens if the screens are to be
 * compared with the story, since that step is skipped until AllNovel is built.
 */
#include "app/startup.h"

#include <iostream>

#include "app/data_dir.h"
#include "engine/engine.h"
#include "engine/progress_store.h"
#include "engine/traced_platform.h"
#include "screens/game_components.h"
#include "screens/screen_needs.h"
#include "screens/story_screens_check.h"
#include "story/model/all_novel.h"
#include "story/model/diagnostic.h"
#include "story/checks/story_loader.h"

namespace app {

// The layouts follow the data folder unless they are named themselves: data "/d" alone gives
// "/d/layouts", while naming only the layouts leaves the data folder at its default.
Folders foldersOf(const Options& o, const char* argv0) {
    namespace fs = std::filesystem;
    Folders f;
    f.data = o.data.empty() ? defaultDataDir(argv0) : fs::path(o.data);
    f.layouts = o.layouts.empty() ? f.data / "layouts" : fs::path(o.layouts);
    return f;
}

// A story already built is kept and `data` is not looked at, so a second call with another folder
// changes nothing.
bool loadStory(const std::filesystem::path& data) {
    if (story::AllNovel::isBuilt()) return true;
    story::LoadResult loaded = story::loadStory(data);
    if (!loaded.story) {
        story::printDiagnostics(std::cerr, loaded.diagnostics);
        return false;
    }
    story::AllNovel::build(std::move(*loaded.story));
    return true;
}

bool isGameScreen(const std::string& name) {
    for (const char* s : kGameScreens)
        if (name == s) return true;
    return false;
}

std::vector<std::string> missingGameScreens(const engine::LayoutLibrary& library,
                                            const std::filesystem::path& dir, bool skipMain) {
    std::vector<std::string> faults;
    for (const char* screen : kGameScreens) {
        if (library.find(screen) || (skipMain && std::string(screen) == "Main")) continue;
        const std::filesystem::path file = dir / (std::string(screen) + ".json");
        // With an error code, exists returns false instead of throwing, so a path that cannot be
        // examined is reported as missing.
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) continue;  // refused, with its own faults
        faults.push_back(file.string() + ": the file is missing; the game loads the screen \"" +
                         screen + "\"");
    }
    const std::vector<std::string> unmet = screens::screenNeedFaults(library, dir);
    faults.insert(faults.end(), unmet.begin(), unmet.end());
    // The screens must show the story the app plays.
    if (story::AllNovel::isBuilt()) {
        const auto more = screens::storyScreenFaults(library, dir, story::AllNovel::story());
        faults.insert(faults.end(), more.begin(), more.end());
    }
    return faults;
}

// Builds an engine only for its registry and layouts; it is never booted. `story` may be null, and
// the layouts are then still checked.
std::vector<std::string> checkScreens(const std::filesystem::path& dir, const story::Story* story) {
    engine::NullTrace trace;
    engine::TracedPlatform platform(trace);
    engine::MemoryProgressStore store;
    // Declared before the engine so that it is destroyed after it.
    screens::PlayState game;
    engine::Engine engine(platform, store, trace, 0);
    screens::registerGameComponents(engine.registry(), game);
    // The per-day objects are repeated for the story checked; when it could
    // not be read (its faults are told), for one day, so that the layouts'
    // other faults are still found.
    if (!story::AllNovel::isBuilt()) {
        const int days = story ? story->dayCount() : 1;
        engine.registry().setCount("day", [days]() -> std::optional<int> { return days; });
    }
    std::vector<std::string> faults = engine.layouts().loadDirectory(dir, engine.registry());
    const std::vector<std::string> missing = missingGameScreens(engine.layouts(), dir, true);
    faults.insert(faults.end(), missing.begin(), missing.end());
    // With AllNovel built, missingGameScreens has already compared the screens with a story, and a
    // second pass could list the same faults again.
    if (story && !story::AllNovel::isBuilt()) {
        const auto more = screens::storyScreenFaults(engine.layouts(), dir, *story);
        faults.insert(faults.end(), more.begin(), more.end());
    }
    return faults;
}

// Null comes back both when no trace is wanted and when the file cannot be opened, so callers must
// test `failed`, not the pointer. The result may point at `file`, which then has to outlive its
// use.
std::ostream* openTrace(const std::string& where, std::ofstream& file, bool& failed) {
    failed = false;
    if (where == "-") return &std::cout;
    if (where.empty()) return nullptr;
    file.open(where, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::cerr << "lumitera: cannot write the trace file " << where << '\n';
        failed = true;
        return nullptr;
    }
    return &file;
}

}  // namespace app

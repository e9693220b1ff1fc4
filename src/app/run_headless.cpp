#include "app/run_headless.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "app/startup.h"
#include "app/progress_file.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/game.h"
#include "game/story_start.h"
#include "frontends/headless/headless_driver.h"
#include "frontends/headless/headless_platform.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/sdl/canvas_pictures.h"

namespace app {

int runHeadless(const Options& o, const char* argv0) {
    const Folders folders = foldersOf(o, argv0);
    if (!game::loadStory(folders.data, std::cerr)) return 2;

    std::ofstream traceFile;
    bool traceFailed = false;
    std::ostream* traceOut = openTrace(o.trace, traceFile, traceFailed);
    if (traceFailed) return 2;

    std::ifstream scriptFile;
    std::istream* script = &std::cin;
    std::string scriptName = "<stdin>";
    if (o.script != "-") {
        scriptFile.open(o.script);
        if (!scriptFile) {
            std::cerr << "lumitera: cannot read the script " << o.script << '\n';
            return 2;
        }
        script = &scriptFile;
        scriptName = o.script;
    }

    frontends::JsonlTrace trace(traceOut);
    frontends::headless::HeadlessPlatform platform(trace, o.display);
    auto progressFile = ProgressFile::open(o, std::cerr);
    if (!progressFile) return 2;
    ProgressFile& store = *progressFile;
    std::string error;
    auto phone = phoneOf(o, trace, store.folder(), error);
    if (!phone) {
        std::cerr << "lumitera: " << error << '\n';
        return 2;
    }
    int stderrSink = 0;
    if (o.verbose)
        stderrSink = engine::Log::addSink([](std::string_view m) { std::cerr << m << '\n'; });
    engine::Log::debug(store.where());

    game::Inputs inputs(platform, store, trace);
    inputs.lines = &trace;
    inputs.seed = o.seed.value_or(0);
    inputs.phone = std::move(*phone);
    inputs.storeAtStart = store.atStart();
    inputs.layouts = folders.layouts;
    inputs.firstScreen = o.screen;
    std::vector<std::string> faults;
    auto composed = game::Game::compose(std::move(inputs), faults);
    if (!composed) {
        for (auto& f : faults) std::cerr << f << '\n';
        if (stderrSink) engine::Log::removeSink(stderrSink);
        return 2;
    }
    engine::Engine& engine = composed->engine();
    store.setSaveListener([g = composed.get()](bool ok) { g->storeSaved(ok); });

    frontends::headless::HeadlessDriver driver(engine, trace, o.dt);
    // The banner and the panel as the window shows them: drawn in
    // screenshots, and the panel takes every tap while it is up.
    for (frontends::CanvasLayer* layer : composed->layers()) driver.addLayer(layer);
    // Screenshots drawn as the window draws, with no window.
    frontends::sdl::CanvasPictures pictures(o.assets);
    driver.setScreenshooter([&](const std::string& file) {
        return pictures.save(engine, driver.layers(), file);
    });
    driver.addCommand("close-ad", composed->closeAdCommand());
    composed->boot();
    int status = driver.run(*script, scriptName, std::cerr);
    store.savePending();
    store.setSaveListener({});
    trace.flush();
    if (stderrSink) engine::Log::removeSink(stderrSink);
    return status;
}

}  // namespace app

#include "app/run_headless.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <random>

#include "app/data_dir.h"
#include "app/startup.h"
#include "app/phone_stand_ins.h"
#include "app/progress_file.h"
#include "screens/game_components.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "frontends/ads/ads_layer.h"
#include "frontends/headless/headless_driver.h"
#include "frontends/headless/headless_platform.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/sdl/canvas_pictures.h"

namespace app {

int runHeadless(const Options& o, const char* argv0) {
    namespace fs = std::filesystem;
    const Folders folders = foldersOf(o, argv0);
    const fs::path& layoutDir = folders.layouts;
    if (!loadStory(folders.data)) return 2;

    // Declared at this level because traceOut may point at it, and the trace is written through
    // that pointer until the end of the run.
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
    auto phone = PhoneStandIns::create(o, trace, store.folder(), error);
    if (!phone) {
        std::cerr << "lumitera: " << error << '\n';
        return 2;
    }
    // Zero means that no sink was added, which is what the removal at the end tests for.
    int stderrSink = 0;
    if (o.verbose)
        stderrSink = engine::Log::addSink([](std::string_view m) { std::cerr << m << '\n'; });
    engine::Log::debug(store.where());

    screens::PlayState game;  // before the engine: its last hooks still read it
    engine::Engine engine(platform, store, trace, o.seed.value_or(0));
    // The engine takes the trace as an argument, so the trace has to exist first and can be given
    // the engine's clock only now.
    trace.setClock(&engine.clock());
    phone->install(engine);
    screens::registerGameComponents(engine.registry(), game);
    store.showNoticeIn(engine);

    auto faults = engine.layouts().loadDirectory(layoutDir, engine.registry());
    // The whole set of game screens is demanded only when the run starts on one of them; a folder
    // with some other first screen can be played without them.
    if (isGameScreen(o.screen)) {
        const auto missing = missingGameScreens(engine.layouts(), layoutDir);
        faults.insert(faults.end(), missing.begin(), missing.end());
    }
    if (!faults.empty()) {
        for (auto& f : faults) std::cerr << f << '\n';
        return 2;
    }
    if (!engine.layouts().find(o.screen)) {
        std::cerr << "lumitera: no layout for the first screen \"" << o.screen << "\" in "
                  << layoutDir.string() << '\n';
        return 2;
    }
    if (!store.file().damagedCopy().empty())
        engine::Log::debug("the progress file was damaged; kept it as " +
                           store.file().damagedCopy().string() + " and started afresh");

    frontends::headless::HeadlessDriver driver(engine, trace, o.dt);
    // The banner and the panel as the window shows them: drawn in
    // screenshots, and the panel takes every tap while it is up.
    frontends::AdsLayer adsLayer(phone->ads(), o.display);
    driver.addLayer(&adsLayer);
    // Screenshots drawn as the window draws, with no window.
    frontends::sdl::CanvasPictures pictures(o.assets);
    driver.setScreenshooter([&](const std::string& file) {
        return pictures.save(engine, driver.layers(), file);
    });
    driver.addCommand("close-ad", phone->closeAdCommand());
    engine.boot(o.screen);
    int status = driver.run(*script, scriptName, std::cerr);
    // Reached whatever status the driver returned, so pending progress is handled after a failed
    // script as well.
    store.savePending();
    trace.flush();
    if (stderrSink) engine::Log::removeSink(stderrSink);
    return status;
}

}  // namespace app

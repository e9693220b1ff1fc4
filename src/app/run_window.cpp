#include "app/run_window.h"

#include <cmath>
#include <deque>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/data_dir.h"
#include "app/startup.h"
#include "app/phone_stand_ins.h"
#include "app/progress_file.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "frontends/ads/ads_layer.h"
#include "frontends/script/script_runner.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/script/script_command.h"
#include "frontends/sdl/assets_dir.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/frame_loop.h"
#include "frontends/sdl/mixer_audio.h"
#include "frontends/sdl/process_clock.h"
#include "frontends/sdl/window.h"
#include "frontends/sdl/window_platform.h"
#include "screens/game_components.h"
#include "story/model/all_novel.h"
#include "story/model/diagnostic.h"
#include "story/checks/story_loader.h"

namespace app {
namespace {

namespace fs = std::filesystem;
namespace sdl = frontends::sdl;

// Script lines as they become available. A file is read at once; standard
// input is read by a thread of its own, so that the window keeps drawing
// while a controlling program decides its next line.
struct LineFeed {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;

    static std::shared_ptr<LineFeed> fromFile(std::istream& in) {
        auto feed = std::make_shared<LineFeed>();
        for (std::string l; std::getline(in, l);) feed->lines.push_back(l);
        feed->ended = true;
        return feed;
    }
    static std::shared_ptr<LineFeed> fromStdin() {
        auto feed = std::make_shared<LineFeed>();
        std::thread([feed] {
            for (std::string l; std::getline(std::cin, l);) {
                {
                    std::lock_guard lock(feed->mutex);
                    feed->lines.push_back(std::move(l));
                }
                sdl::Window::wake();
            }
            {
                std::lock_guard lock(feed->mutex);
                feed->ended = true;
            }
            sdl::Window::wake();
        }).detach();
        return feed;
    }

    // False when no line is there yet; `ended` then tells whether one may come.
    bool next(std::string& line, bool& over) {
        std::lock_guard lock(mutex);
        over = lines.empty() && ended;
        if (lines.empty()) return false;
        line = std::move(lines.front());
        lines.pop_front();
        return true;
    }
};

// A headless script played in the window: the same lines and the same
// runner, but frames take real time, and taps are posted as mouse events at
// the window point of their canvas point, so they pass through the letterbox
// and the hit test as a click does.
class WindowScript {
public:
    WindowScript(std::shared_ptr<LineFeed> feed, std::string name, sdl::Window& window,
                 engine::Engine& engine, frontends::JsonlTrace& trace, std::ostream& err,
                 frontends::ScriptRunner::CommandHandler closeAd)
        : feed_(std::move(feed)),
          name_(std::move(name)),
          trace_(trace),
          err_(err),
          runner_(engine, trace,
                  frontends::ScriptRunner::Hands{
                      [&window](float x, float y, const std::string& aimedAt) {
                          window.postTap({x, y}, aimedAt);
                          window.handleEvents();
                      },
                      [&window](const std::string& file) {
                          std::string error;
                          if (!window.saveScreenshot(file, error) && error.empty())
                              error = "the screenshot was not saved";
                          return error;
                      }},
                  /*fixedDt=*/0) {
        runner_.addCommand("close-ad", std::move(closeAd));
    }

    // Carries out lines until one needs frames (or none has come yet).
    // Returns the exit status once the run ends, else -1.
    int betweenFrames() {
        if (ended_ >= 0) return ended_;
        while (!runner_.waiting()) {
            std::string line;
            bool over = false;
            if (!feed_->next(line, over)) return over ? 0 : -1;
            ++lineNo_;
            const int status = runner_.carryOut(line, name_ + ":" + std::to_string(lineNo_) + ": ", err_);
            trace_.flush();
            if (status >= 0) return status;
        }
        return -1;
    }

    // An `until` that ran out of time ends the run before the next frame.
    void afterFrame() {
        if (ended_ < 0) ended_ = runner_.afterFrame();
    }

private:
    std::shared_ptr<LineFeed> feed_;
    std::string name_;
    frontends::JsonlTrace& trace_;
    std::ostream& err_;
    frontends::ScriptRunner runner_;
    int lineNo_ = 0;
    int ended_ = -1;
};

// Connecting to the display is the longest step of the start: the story
// is read, and the font found and opened, beside it (on a thread each), and
// reported on (in the same order and words as ever) once it is done.
// Returns the labels' font, or none after saying why the app cannot start.
std::optional<sdl::FontFile> readBesideDisplay(const Options& o, const Folders& folders) {
    std::optional<sdl::VideoStartEnvironment> environment(std::in_place);
    std::future<std::optional<story::LoadResult>> story =
        std::async(std::launch::async, [&]() -> std::optional<story::LoadResult> {
            if (story::AllNovel::isBuilt()) return std::nullopt;
            // The days' files parsed side by side, a thread each.
            auto read = story::loadStory(folders.data, [](int n, const std::function<void(int)>& work) {
                std::vector<std::future<void>> others;
                for (int i = 1; i < n; ++i) others.push_back(std::async(std::launch::async, work, i));
                work(0);
                for (auto& f : others) f.get();
            });
            sdl::noteStartStep("story");
            return read;
        });
    std::future<std::optional<sdl::FontFile>> fontFound = std::async(std::launch::async, [&] {
        std::optional<sdl::FontFile> found;
        if (o.font.empty()) found = sdl::findJapaneseFont();
        if (found || !o.font.empty()) sdl::openFontAhead(found.value_or(sdl::FontFile{o.font, 0}));
        sdl::noteStartStep("font");
        return found;
    });
    sdl::startVideo();  // Window::open finds it started, or says why it is not
    sdl::noteStartStep("display");
    std::optional<story::LoadResult> read = story.get();
    const std::optional<sdl::FontFile> found = fontFound.get();
    environment.reset();
    if (read) {
        if (!read->story) {
            story::printDiagnostics(std::cerr, read->diagnostics);
            return std::nullopt;
        }
        story::AllNovel::build(std::move(*read->story));
    }
    if (!o.font.empty()) return sdl::FontFile{o.font, 0};  // a font the font library opens (startup_inputs)
    if (!found)
        std::cerr << "lumitera: no Japanese font found; install fonts-noto-cjk or give one "
                     "with --font FILE\n";
    return found;
}

// The script's lines: a file read at once, standard input read as it comes
// (once the first screen is up). False after saying why it cannot be read.
bool openScript(const Options& o, std::shared_ptr<LineFeed>& feed, std::string& name) {
    if (o.script == "-") {
        name = "<stdin>";
    } else if (!o.script.empty()) {
        std::ifstream scriptFile(o.script);
        if (!scriptFile) {
            std::cerr << "lumitera: cannot read the script " << o.script << '\n';
            return false;
        }
        feed = LineFeed::fromFile(scriptFile);
        name = o.script;
    }
    return true;
}

std::unique_ptr<sdl::Window> openWindow(const Options& o, const sdl::FontFile& font,
                                        const fs::path& assets) {
    sdl::Window::Settings settings;
    settings.width = o.windowWidth;
    settings.height = o.windowHeight;
    settings.font = font;
    settings.assets = assets;
    std::string error;
    bool noDisplay = false;
    auto window = sdl::Window::open(settings, error, noDisplay);
    if (!window) {
        if (noDisplay)
            std::cerr << "lumitera: no display to open the window on (" << error
                      << "); run it in a desktop session, or as `xvfb-run lumitera`, or play "
                         "without a window with `lumitera --headless`\n";
        else
            std::cerr << "lumitera: " << error << '\n';
    }
    return window;
}

// Loads the layouts; returns the first screen, or none after saying what is wrong.
std::optional<std::string> loadScreens(engine::Engine& engine, const Options& o,
                                       const fs::path& layoutDir) {
    auto faults = engine.layouts().loadDirectory(layoutDir, engine.registry());
    if (isGameScreen(o.screen) && engine.layouts().find(o.screen)) {
        const auto missing = missingGameScreens(engine.layouts(), layoutDir);
        faults.insert(faults.end(), missing.begin(), missing.end());
    }
    if (!faults.empty()) {
        for (auto& f : faults) std::cerr << f << '\n';
        return std::nullopt;
    }
    if (engine.layouts().find(o.screen)) return o.screen;
    // Until the game's own screens are there, any layouts will do.
    const auto screens = engine.layouts().screens();
    if (!o.screenGiven && !screens.empty()) return screens.front();
    std::cerr << "lumitera: no layout for the first screen \"" << o.screen << "\" in "
              << layoutDir.string() << '\n';
    return std::nullopt;
}

// What the frame loop runs beside the scene.
struct Playing {
    sdl::Window& window;
    engine::Engine& engine;
    sdl::FrameLoop& loop;
    sdl::MixerAudio* mixer;
    WindowScript* script;
    frontends::JsonlTrace* jsonl;
};

// Frames at the display's pace until the window closes, the script ends, or
// the frames asked for have run (saving the screenshot asked for); returns
// the exit status.
int playFrames(const Options& o, Playing p) {
    // A screenshot without --frames waits for the first page drawn whole: the
    // scene steady but for the line being revealed (its fade-in over, the
    // banner in), or 10 s at most.
    // Steady means unchanged for a while of frame time, not only from one
    // frame to the next: two frames close together (a wake between display
    // periods) can look alike in the middle of a fade.
    const bool shotWhenDrawn = !o.screenshot.empty() && !o.frames;
    constexpr float kSteadyFor = 0.2f;
    engine::ClockTime steadySince = -1.0;
    p.window.watchSteadiness(shotWhenDrawn);
    // A script, a screenshot and frames counted run at the display's pace;
    // else a still page sleeps until its next change.
    const bool paced = p.script || o.frames || !o.screenshot.empty();
    p.loop.keepAwakeWhile([paced, mixer = p.mixer] { return paced || (mixer && mixer->waiting()); });
    if (p.jsonl) p.jsonl->flush();
    for (;;) {
        if (!p.loop.waitForFrame()) return 0;
        if (p.script)
            if (const int status = p.script->betweenFrames(); status >= 0) return status;
        if (p.mixer) p.mixer->pump();
        p.loop.runFrame();
        if (p.script) p.script->afterFrame();
        // A controlling program sees each frame's events as they come.
        if (p.jsonl) p.jsonl->flush();
        if (shotWhenDrawn) {
            if (!p.window.sceneSteady())
                steadySince = -1.0f;
            else if (steadySince < 0)
                steadySince = p.engine.time();
        }
        if (o.frames ? p.loop.frames() >= static_cast<std::uint64_t>(*o.frames)
                     : shotWhenDrawn && p.loop.frames() >= 2 &&
                           ((steadySince >= 0 && p.engine.time() - steadySince >= kSteadyFor) ||
                            p.engine.time() >= 10.0)) {
            std::string error;
            if (o.screenshot.empty() || p.window.saveScreenshot(o.screenshot, error)) return 0;
            std::cerr << "lumitera: " << error << '\n';
            return 2;
        }
    }
}

}  // namespace

int runWindow(const Options& o, const char* argv0) {
    sdl::noteStartStep("main");
    const Folders folders = foldersOf(o, argv0);
    sdl::SdlShutdown sdlShutdown;  // after everything below that uses SDL
    const std::optional<sdl::FontFile> font = readBesideDisplay(o, folders);
    if (!font) return 2;
    const fs::path assets = o.assets.empty() ? sdl::defaultAssetsDir() : fs::path(o.assets);

    std::ofstream traceFile;
    bool traceFailed = false;
    std::ostream* traceOut = openTrace(o.trace, traceFile, traceFailed);
    if (traceFailed) return 2;
    std::shared_ptr<LineFeed> feed;
    std::string scriptName;
    if (!openScript(o, feed, scriptName)) return 2;

    // A trace is kept when it is written or a script waits on it.
    std::unique_ptr<frontends::JsonlTrace> jsonl;
    engine::NullTrace noTrace;
    if (traceOut || !o.script.empty()) jsonl = std::make_unique<frontends::JsonlTrace>(traceOut);
    engine::Trace& trace = jsonl ? static_cast<engine::Trace&>(*jsonl) : noTrace;

    // Refused before anything opens: a path that holds no progress file.
    auto progressFile = ProgressFile::open(o, std::cerr);
    if (!progressFile) return 2;
    ProgressFile& store = *progressFile;

    int stderrSink = 0;
    if (o.verbose)
        stderrSink = engine::Log::addSink([](std::string_view m) { std::cerr << m << '\n'; });
    engine::Log::debug(store.where());
    auto window = openWindow(o, *font, assets);
    if (!window) return 2;
    sdl::noteStartStep("window");
    // The sound opens once the first frame is up (its library takes a while to load).
    auto mixer = sdl::MixerAudio::openAfterFirstFrame(assets, [](const std::string& error) {
        std::cerr << "lumitera: no sound device (" << error << "); playing without sound\n";
    });

    sdl::WindowPlatform platform(trace, mixer.get(), o.script.empty(), o.display);
    std::string error;
    auto phone = PhoneStandIns::create(o, trace, store.folder(), error);
    if (!phone) {
        std::cerr << "lumitera: " << error << '\n';
        return 2;
    }
    frontends::AdsLayer adsLayer(phone->ads(), o.display);

    int status = 2;
    {
        screens::PlayState game;  // before the engine: its last hooks still read it
        engine::Engine engine(platform, store, trace, o.seed.value_or(0));
        if (jsonl) jsonl->setClock(&engine.clock());
        phone->install(engine);
        screens::registerGameComponents(engine.registry(), game);
        store.showNoticeIn(engine);
        if (const auto first = loadScreens(engine, o, folders.layouts)) {
            if (!store.file().damagedCopy().empty())
                engine::Log::debug("the progress file was damaged; kept it as " +
                                   store.file().damagedCopy().string() + " and started afresh");
            window->attach(engine);
            window->addLayer(&adsLayer);
            engine.boot(*first);
            if (o.script == "-") feed = LineFeed::fromStdin();
            sdl::FrameLoop loop(*window, engine, trace);
            std::unique_ptr<WindowScript> script;
            if (feed)
                script = std::make_unique<WindowScript>(feed, scriptName, *window, engine, *jsonl,
                                                        std::cerr, phone->closeAdCommand());
            status = playFrames(o, {*window, engine, loop, mixer.get(), script.get(), jsonl.get()});
            store.savePending();
            engine.mainThread().setWakeHook({});
        }
        if (jsonl) jsonl->flush();
    }
    if (stderrSink) engine::Log::removeSink(stderrSink);
    return status;
}

}  // namespace app

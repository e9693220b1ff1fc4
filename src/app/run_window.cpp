#include "app/run_window.h"

#include <SDL.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/ads_layer.h"
#include "app/data_dir.h"
#include "app/startup.h"
#include "app/phone_stand_ins.h"
#include "app/progress_file.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "frontends/headless/headless_driver.h"
#include "frontends/headless/reader_keys.h"
#include "frontends/headless/jsonl_trace.h"
#include "frontends/headless/script_command.h"
#include "frontends/sdl/assets_dir.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/frame_loop.h"
#include "frontends/sdl/mixer_audio.h"
#include "frontends/sdl/process_clock.h"
#include "frontends/sdl/quiet_stderr.h"
#include "frontends/sdl/window.h"
#include "frontends/sdl/window_platform.h"
#include "screens/game_components.h"
#include "story/all_novel.h"
#include "story/diagnostic.h"
#include "story/story_loader.h"

namespace app {
namespace {

namespace fs = std::filesystem;
namespace hl = frontends::headless;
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

// A headless script played in the window: the same lines, but frames take
// real time, and taps are posted as mouse events at the window point of
// their canvas point, so they pass through the letterbox and the hit test as
// a click does.
class WindowScript {
    struct Watch {
        bool active = false;
        bool matched = false;
        hl::UntilCmd until;
    };

public:
    WindowScript(std::shared_ptr<LineFeed> feed, std::string name, sdl::Window& window,
                 engine::Engine& engine, hl::JsonlTrace& trace, std::ostream& err,
                 services::AdsStandIn& ads)
        : ads_(ads),
          feed_(std::move(feed)),
          name_(std::move(name)),
          window_(window),
          engine_(engine),
          trace_(trace),
          err_(err) {
        // The trace outlives the script: the listener holds only the watch.
        trace_.addListener([watch = watch_](std::string_view, const engine::TraceFields& line) {
            if (watch->active && !watch->matched && hl::HeadlessDriver::matches(line, watch->until))
                watch->matched = true;
        });
    }

    // Carries out lines until one needs frames (or none has come yet).
    // Returns the exit status once the run ends, else -1.
    int betweenFrames() {
        for (;;) {
            if (wait_ != Wait::None) {
                if (!waitIsOver()) return -1;
                if (wait_ == Wait::Event && !watch_->matched) {
                    err_ << where() << hl::untilTimedOut(watch_->until) << '\n';
                    return 1;
                }
                wait_ = Wait::None;
                watch_->active = false;
            }
            std::string line;
            bool over = false;
            if (!feed_->next(line, over)) return over ? 0 : -1;
            ++lineNo_;
            const int status = carryOut(line);
            trace_.flush();
            if (status >= 0) return status;
        }
    }

    void afterFrame() {
        ++framesRun_;
        elapsed_ += engine_.deltaTime();
    }

private:
    enum class Wait { None, Frames, Time, Event };

    std::string where() const { return name_ + ":" + std::to_string(lineNo_) + ": "; }

    bool waitIsOver() const {
        switch (wait_) {
            case Wait::Frames:
                return framesRun_ >= frames_;
            case Wait::Time:
                return elapsed_ >= seconds_ - 1e-6;
            case Wait::Event:
                return watch_->matched || elapsed_ >= watch_->until.maxSeconds - 1e-6;
            case Wait::None:
                break;
        }
        return true;
    }

    void startWait(Wait w) {
        wait_ = w;
        framesRun_ = 0;
        elapsed_ = 0;
        watch_->matched = false;
        watch_->active = w == Wait::Event;
    }

    int carryOut(const std::string& line) {
        hl::ParsedLine parsed = hl::parseScriptLine(line, {"close-ad", "key", "drag"});
        if (!parsed.error.empty()) {
            err_ << where() << parsed.error << '\n';
            return 2;
        }
        if (!parsed.command) return -1;
        int status = -1;
        std::visit(
            [&](auto&& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, hl::FramesCmd>) {
                    frames_ = static_cast<std::uint64_t>(c.count);
                    if (c.count > 0) startWait(Wait::Frames);
                } else if constexpr (std::is_same_v<T, hl::WaitCmd>) {
                    seconds_ = c.seconds;
                    if (c.seconds > 0) startWait(Wait::Time);
                } else if constexpr (std::is_same_v<T, hl::TapNameCmd>) {
                    engine::Object* o = engine_.find(c.name);
                    if (!o) {
                        trace_.emit("tap", {{"name", c.name}, {"target", nullptr}});
                    } else {
                        const engine::Rect r = o->worldRect();
                        window_.postTap({r.x + r.w / 2, r.y + r.h / 2}, c.name);
                        window_.handleEvents();
                    }
                } else if constexpr (std::is_same_v<T, hl::TapPointCmd>) {
                    window_.postTap({c.x, c.y});
                    window_.handleEvents();
                } else if constexpr (std::is_same_v<T, hl::UntilCmd>) {
                    watch_->until = c;
                    startWait(Wait::Event);
                } else if constexpr (std::is_same_v<T, hl::EchoCmd>) {
                    trace_.emit("echo", {{"text", c.text}});
                } else if constexpr (std::is_same_v<T, hl::ScreenshotCmd>) {
                    std::string error;
                    if (!window_.saveScreenshot(c.file, error)) {
                        err_ << where() << error << '\n';
                        status = 2;
                    }
                } else if constexpr (std::is_same_v<T, hl::QuitCmd>) {
                    status = 0;
                } else if constexpr (std::is_same_v<T, hl::ExtraCmd>) {
                    if (c.name == "key" || c.name == "drag") {
                        const std::string e = c.name == "key" ? hl::runKeyLine(engine_, c.args)
                                                              : hl::runDragLine(engine_, c.args);
                        if (!e.empty()) {
                            err_ << where() << e << '\n';
                            status = 2;
                        }
                        return;
                    }
                    // close-ad: the reader closes the interstitial
                    if (!c.args.empty() || !ads_.closeShown()) {
                        err_ << where()
                             << (c.args.empty() ? "close-ad: no interstitial is showing"
                                                : "close-ad takes no arguments")
                             << '\n';
                        status = 2;
                    }
                }
            },
            *parsed.command);
        return status;
    }

    services::AdsStandIn& ads_;
    std::shared_ptr<LineFeed> feed_;
    std::string name_;
    sdl::Window& window_;
    engine::Engine& engine_;
    hl::JsonlTrace& trace_;
    std::ostream& err_;
    int lineNo_ = 0;
    Wait wait_ = Wait::None;
    std::uint64_t frames_ = 0, framesRun_ = 0;
    double seconds_ = 0, elapsed_ = 0;
    std::shared_ptr<Watch> watch_ = std::make_shared<Watch>();
};

// SDL is shut down after everything that uses it is gone.
struct SdlShutdown {
    ~SdlShutdown() { SDL_Quit(); }
};

}  // namespace

int runWindow(const Options& o, const char* argv0) {
    sdl::noteStartStep("main");
    const Folders folders = foldersOf(o, argv0);
    const fs::path& layoutDir = folders.layouts;

    // Connecting to the display is the longest step of the start: the story
    // and the font are read beside it, and reported on (in the same order
    // and words as ever) once it is done.
    struct Read {
        std::optional<story::LoadResult> story;
        std::optional<sdl::FontFile> font;
    };
    std::future<Read> reading = std::async(std::launch::async, [&] {
        Read r;
        if (!story::AllNovel::isBuilt()) r.story = story::loadStory(folders.data);
        sdl::noteStartStep("story");
        if (o.font.empty()) r.font = sdl::findJapaneseFont();
        sdl::noteStartStep("font");
        return r;
    });
    SdlShutdown sdlShutdown;
    {
        // Window::open below finds it started, or says why it is not.
        sdl::QuietStderr quiet;
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    sdl::noteStartStep("display");
    Read read = reading.get();
    if (read.story) {
        if (!read.story->story) {
            story::printDiagnostics(std::cerr, read.story->diagnostics);
            return 2;
        }
        story::AllNovel::build(std::move(*read.story->story));
    }

    std::optional<sdl::FontFile> font;
    if (!o.font.empty()) {
        font = sdl::FontFile{o.font, 0};  // a font the font library opens (startup_inputs)
    } else {
        font = read.font;
        if (!font) {
            std::cerr << "lumitera: no Japanese font found; install fonts-noto-cjk or give one "
                         "with --font FILE\n";
            return 2;
        }
    }
    const fs::path assets = o.assets.empty() ? sdl::defaultAssetsDir() : fs::path(o.assets);

    std::ofstream traceFile;
    bool traceFailed = false;
    std::ostream* traceOut = openTrace(o.trace, traceFile, traceFailed);
    if (traceFailed) return 2;

    std::shared_ptr<LineFeed> feed;
    std::string scriptName;
    if (o.script == "-") {
        scriptName = "<stdin>";
    } else if (!o.script.empty()) {
        std::ifstream scriptFile(o.script);
        if (!scriptFile) {
            std::cerr << "lumitera: cannot read the script " << o.script << '\n';
            return 2;
        }
        feed = LineFeed::fromFile(scriptFile);
        scriptName = o.script;
    }

    // A trace is kept when it is written or a script waits on it.
    std::unique_ptr<hl::JsonlTrace> jsonl;
    engine::NullTrace noTrace;
    if (traceOut || !o.script.empty()) jsonl = std::make_unique<hl::JsonlTrace>(traceOut);
    engine::Trace& trace = jsonl ? static_cast<engine::Trace&>(*jsonl) : noTrace;

    // Refused before anything opens: a path that holds no progress file.
    auto progressFile = ProgressFile::open(o, std::cerr);
    if (!progressFile) return 2;
    ProgressFile& store = *progressFile;

    int stderrSink = 0;
    if (o.verbose)
        stderrSink = engine::Log::addSink([](std::string_view m) { std::cerr << m << '\n'; });

    sdl::Window::Settings settings;
    settings.width = o.windowWidth;
    settings.height = o.windowHeight;
    settings.font = *font;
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
        return 2;
    }

    sdl::noteStartStep("window");
    std::string audioError;
    auto mixer = sdl::MixerAudio::open(assets, audioError, /*readInBackground=*/true);
    if (!mixer)
        std::cerr << "lumitera: no sound device (" << audioError << "); playing without sound\n";

    sdl::WindowPlatform platform(trace, mixer.get(), o.script.empty(), o.display);
    auto phone = PhoneStandIns::create(o, trace, store.folder(), error);
    if (!phone) {
        std::cerr << "lumitera: " << error << '\n';
        return 2;
    }
    AdsLayer adsLayer(phone->ads(), o.display);

    int status = -1;
    {
        engine::Engine engine(platform, store, trace, o.seed.value_or(0));
        if (jsonl) jsonl->setClock(&engine.clock());
        phone->install(engine);
        screens::registerGameComponents(engine.registry());
        store.showNoticeIn(engine);

        auto faults = engine.layouts().loadDirectory(layoutDir, engine.registry());
        if (isGameScreen(o.screen) && engine.layouts().find(o.screen)) {
            const auto missing = missingGameScreens(engine.layouts(), layoutDir);
            faults.insert(faults.end(), missing.begin(), missing.end());
        }
        if (!faults.empty()) {
            for (auto& f : faults) std::cerr << f << '\n';
            status = 2;
        }
        std::string first = o.screen;
        if (status < 0 && !engine.layouts().find(first)) {
            // Until the game's own screens are there, any layouts will do.
            const auto screens = engine.layouts().screens();
            if (!o.screenGiven && !screens.empty()) {
                first = screens.front();
            } else {
                std::cerr << "lumitera: no layout for the first screen \"" << first << "\" in "
                          << layoutDir.string() << '\n';
                status = 2;
            }
        }
        if (status < 0) {
            if (!store.file().damagedCopy().empty())
                engine::Log::debug("the progress file was damaged; kept it as " +
                                   store.file().damagedCopy().string() + " and started afresh");
            window->attach(engine);
            window->addLayer(&adsLayer);
            engine.boot(first);
            if (o.script == "-") feed = LineFeed::fromStdin();

            sdl::FrameLoop loop(*window, engine, trace);
            // A screenshot without --frames waits for the first page drawn
            // whole: the scene steady but for the line being revealed (its
            // fade-in over, the banner in), or 10 s at most.
            const bool shotWhenDrawn = !o.screenshot.empty() && !o.frames;
            window->watchSteadiness(shotWhenDrawn);
            std::unique_ptr<WindowScript> script;
            if (feed)
                script = std::make_unique<WindowScript>(feed, scriptName, *window, engine, *jsonl,
                                                        std::cerr, phone->ads());
            if (jsonl) jsonl->flush();
            while (status < 0) {
                if (!loop.waitForFrame()) {
                    status = 0;
                    break;
                }
                if (script && (status = script->betweenFrames()) >= 0) break;
                if (mixer) mixer->pump();
                loop.runFrame();
                if (script) script->afterFrame();
                // A controlling program sees each frame's events as they come.
                if (jsonl) jsonl->flush();
                if (o.frames ? loop.frames() >= static_cast<std::uint64_t>(*o.frames)
                             : shotWhenDrawn && loop.frames() >= 2 &&
                                   (window->sceneSteady() || engine.time() >= 10.0f)) {
                    status = 0;
                    if (!o.screenshot.empty() && !window->saveScreenshot(o.screenshot, error)) {
                        std::cerr << "lumitera: " << error << '\n';
                        status = 2;
                    }
                }
            }
            engine.mainThread().setWakeHook({});
        }
        if (jsonl) jsonl->flush();
    }
    if (stderrSink) engine::Log::removeSink(stderrSink);
    return status;
}

}  // namespace app

#include "app/run_window.h"

#include <cmath>
#include <deque>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/startup.h"
#include "app/progress_file.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/progress_store.h"
#include "game/game.h"
#include "game/story_start.h"
#include "services/notification_stand_in.h"
#include "frontends/script/script_runner.h"
#include "frontends/trace/jsonl_trace.h"
#include "frontends/script/script_command.h"
#include "frontends/sdl/assets_dir.h"
#include "frontends/sdl/first_pictures.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/frame_loop.h"
#include "frontends/sdl/mixer_audio.h"
#include "frontends/sdl/process_clock.h"
#include "frontends/sdl/window.h"
#include "frontends/sdl/window_platform.h"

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

// The debug log on standard error (--verbose). Lines logged while it is held
// wait, in order, for release(); meanwhile only the thread that builds the
// first page logs.
class HeldLog {
public:
    explicit HeldLog(bool on) {
        if (on) sink_ = engine::Log::addSink([this](std::string_view m) {
            if (held_)
                lines_.emplace_back(m);
            else
                std::cerr << m << '\n';
        });
    }
    ~HeldLog() {
        release();
        if (sink_) engine::Log::removeSink(sink_);
    }
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;
    void release() {
        held_ = false;
        for (const std::string& l : lines_) std::cerr << l << '\n';
        lines_.clear();
    }

private:
    int sink_ = 0;
    bool held_ = true;
    std::vector<std::string> lines_;
};

// Connecting to the display is the longest step of the start. Beside it, on
// threads of their own: the font found and opened, and the story read and
// checked, then (`thenBuild`, on the story's thread once it is kept) the
// game composed and its first page built with its pictures read, so that the
// window presents it as soon as it is open. The story's faults are reported
// (in the same words as ever) once the display is done. Returns the labels'
// font, or none after saying why the app cannot start.
std::optional<sdl::FontFile> readBesideDisplay(const Options& o, const Folders& folders,
                                               const std::function<void()>& thenBuild) {
    std::optional<sdl::VideoStartEnvironment> environment(std::in_place);
    std::ostringstream storyFaults;
    std::future<bool> story = std::async(std::launch::async, [&] {
        // The days' files parsed side by side, a thread each.
        auto read = game::readStory(folders.data, [](int n, const std::function<void(int)>& work) {
            std::vector<std::future<void>> others;
            for (int i = 1; i < n; ++i) others.push_back(std::async(std::launch::async, work, i));
            work(0);
            for (auto& f : others) f.get();
        });
        if (read) sdl::noteStartStep("story");
        if (!game::keepStory(std::move(read), storyFaults)) return false;
        thenBuild();
        return true;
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
    const bool storyKept = story.get();
    const std::optional<sdl::FontFile> found = fontFound.get();
    environment.reset();
    if (!storyKept) {
        std::cerr << storyFaults.str();
        return std::nullopt;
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

std::unique_ptr<sdl::Window> openWindow(const sdl::Window::Settings& settings) {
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

    // The debug log, held while the display connects (standard error is
    // quiet meanwhile: the libraries below SDL would fill it).
    HeldLog verbose(o.verbose);
    engine::Log::debug(store.where());
    // The sound opens once the first frame is up; its library loads once the
    // window is open (loading it holds up the threads of the start).
    auto mixer = sdl::MixerAudio::openAfterFirstFrame(
        assets,
        [](const std::string& error) {
            std::cerr << "lumitera: no sound device (" << error << "); playing without sound\n";
        },
        /*loadNow=*/false);
    sdl::WindowPlatform platform(trace, mixer.get(), o.script.empty(), o.display);
    std::string error;
    auto phone = phoneOf(o, trace, store.folder(), error);
    if (!phone) {
        std::cerr << "lumitera: " << error << '\n';
        return 2;
    }
    // The first page is built before the start is sure to go on (a display
    // to open the window on, a font): nothing of it reaches the display or
    // the disk until then.
    platform.holdDisplay();
    store.holdSaves();
    auto* reminders = static_cast<services::NotificationStandIn*>(phone->notifications.get());
    reminders->hold();

    sdl::Window::Settings settings;
    settings.width = o.windowWidth;
    settings.height = o.windowHeight;
    settings.assets = assets;
    const bool scaled = sdl::drawsWithSdlsOwnRenderer();
    const sdl::PictureFormats formats;
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<game::Game> composed;
    std::vector<std::string> faults;
    sdl::PicturesAhead pictures;
    const std::optional<sdl::FontFile> font = readBesideDisplay(o, folders, [&] {
        game::Inputs inputs(platform, store, trace);
        inputs.lines = jsonl.get();
        inputs.seed = o.seed.value_or(0);
        inputs.phone = std::move(*phone);
        inputs.storeAtStart = store.atStart();
        inputs.layouts = folders.layouts;
        inputs.firstScreen = o.screen;
        composed = game::Game::compose(std::move(inputs), faults);
        if (!composed) return;
        // Built and drawn as in a window of the size asked for (the window
        // says so again once it is open, and so corrects a wrong guess).
        const frontends::Letterbox box = frontends::Letterbox::fit(settings.width, settings.height, settings.width);
        composed->engine().setViewScale(box.scale / box.pointsToPixels);
        composed->boot();
        sdl::noteStartStep("page");
        pictures = sdl::PicturesAhead::start(composed->engine(), box, scaled, assets);
    });
    verbose.release();
    if (!font) return 2;
    if (!composed) {
        for (auto& f : faults) std::cerr << f << '\n';
        if (jsonl) jsonl->flush();
        return 2;
    }
    settings.font = *font;
    window = openWindow(settings);
    if (!window) return 2;
    sdl::noteStartStep("window");
    mixer->loadLibrary();
    platform.displayConnected();
    store.releaseSaves();
    reminders->release();

    engine::Engine& engine = composed->engine();
    store.setSaveListener([g = composed.get()](bool ok) { g->storeSaved(ok); });
    window->adoptPictures(std::move(pictures));
    window->attach(engine);
    for (frontends::CanvasLayer* layer : composed->layers()) window->addLayer(layer);
    if (o.script == "-") feed = LineFeed::fromStdin();
    int status = 2;
    {
        sdl::FrameLoop loop(*window, engine, trace);
        std::unique_ptr<WindowScript> script;
        if (feed)
            script = std::make_unique<WindowScript>(feed, scriptName, *window, engine, *jsonl,
                                                    std::cerr, composed->closeAdCommand());
        status = playFrames(o, {*window, engine, loop, mixer.get(), script.get(), jsonl.get()});
        store.savePending();
        store.setSaveListener({});
        engine.mainThread().setWakeHook({});
    }
    composed.reset();
    if (jsonl) jsonl->flush();
    return status;
}

}  // namespace app

#include "frontends/sdl/window.h"

#include "frontends/sdl/picture_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <ctime>
#include <iostream>

#include "engine/log.h"
#include "frontends/sdl/canvas_renderer.h"
#include "frontends/sdl/display_wait.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/graphics_device.h"
#include "frontends/sdl/key_names.h"
#include "frontends/sdl/process_clock.h"
#include "frontends/sdl/quiet_stderr.h"
#include "frontends/sdl/screenshot.h"

namespace frontends::sdl {

// SDL counts the starts of a subsystem, and startVideo() and Window::open() may each add one while
// the window gives back one. SDL_Quit ends them whatever the count.
SdlShutdown::~SdlShutdown() {
    dropFontOpenedAhead();
    SDL_Quit();
}

// Each flag records that the variable was absent and was set here, so the destructor removes just
// these and leaves the user's own values alone.
VideoStartEnvironment::VideoStartEnvironment() {
    composeSet_ = !std::getenv("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
    busSet_ = !std::getenv("DBUS_SESSION_BUS_ADDRESS") &&
              setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0) == 0;
}

VideoStartEnvironment::~VideoStartEnvironment() {
    if (composeSet_) unsetenv("XCOMPOSEFILE");
    if (busSet_) unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The result is dropped on purpose: when this start succeeded, the one in Window::open() merely
// raises SDL's count, and when it failed, that one tries again and reports the error.
void startVideo() {
    QuietStderr quiet;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}
namespace {

// Marks the mouse events that a script posts.
constexpr Uint32 kScriptMouse = 0x4C554D49;

// The recogniser's pointer numbers: the mouse, and fingers after it.
constexpr int kMousePointer = 0;
// The mask keeps 30 bits, so the sum fits an int and starts at 1: finger id 0 becomes pointer 1
// and id 5 becomes 6. No finger can be taken for the mouse, which is 0.
int fingerPointer(SDL_FingerID id) { return 1 + static_cast<int>(id & 0x3fffffff); }

// The type is registered once, on the first call, and shared by the sender in wake() and the test
// in handle().
Uint32 wakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// A bare file name in local time, without a directory, so the picture lands in the working
// directory.
std::string defaultScreenshotName() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "lumitera-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}

// Whether a GL renderer is one that rasterises on the CPU (Mesa's llvmpipe
// and softpipe, SwiftShader): a machine without a GPU.
bool rasterisesOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // A prefix test, which also accepts the OpenGL ES renderers. Others have no GL context to ask
    // for a name, so they stop here.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // Looked up at run time, so the program need not link against a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string_view n(reinterpret_cast<const char*>(name));
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (n.find(soft) != std::string_view::npos) return true;
    return false;
}

// Whether SDL settled on a video driver that shows nothing (it falls back to
// `offscreen` when there is no X or Wayland display) although nobody asked
// for it by name in SDL_VIDEODRIVER.
bool fellBackToAnInvisibleDriver() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current) return false;
    const std::string_view name(current);
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = asked ? asked : "";
    // The hint is a list split at commas. With "x11,dummy" and the dummy driver running, the first
    // round drops "x11" and the second finds the match: the user asked for it. An unset hint gives
    // an empty list, which names nothing.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == name) return false;
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
}

}  // namespace

std::unique_ptr<Window> Window::open(const Settings& s, std::string& error, bool& noDisplay) {
    noDisplay = false;
    bool started;
    {
        QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        error = SDL_GetError();
        noDisplay = true;
        return nullptr;
    }
    if (fellBackToAnInvisibleDriver()) {
        error = std::string("no X or Wayland display; SDL offers only its ") +
                SDL_GetCurrentVideoDriver() + " driver, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        noDisplay = true;
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    w->fontLibrary_ = true;
    w->window_ =
        SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                         s.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // SDL_RENDER_DRIVER=software asks for SDL's own software renderer (for
    // measurements and machines without a GPU); otherwise the accelerated
    // one, unless there is no graphics device or GL turns out to be drawn on
    // the CPU.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = driver ? std::string_view(driver) == "software" : !hasGpuDevice();
    if (software && !driver) engine::Log::debug("window: no graphics device; drawing with SDL's own renderer");
    // SDL's own renderer then presents straight to the window too, not through
    // a GL texture (which, on a machine without a GPU, costs more than the
    // drawing itself).
    if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    w->renderer_ = SDL_CreateRenderer(
        w->window_, -1,
        software ? SDL_RENDERER_SOFTWARE
                 : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (w->renderer_ && !driver && rasterisesOnTheCpu(w->renderer_)) {
        // GL drawn by a software rasteriser costs far more than SDL's own
        // renderer, which redraws only what changed.
        engine::Log::debug("window: GL is drawn on the CPU here; drawing with SDL's own renderer");
        SDL_DestroyRenderer(w->renderer_);
        w->renderer_ = nullptr;
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
        engine::Log::debug(std::string("window: drawing with the ") + info.name + " renderer");
        w->vsync_ =
            (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
        w->partial_ = info.flags & SDL_RENDERER_SOFTWARE;
    }
    w->canvas_ = std::make_unique<CanvasRenderer>(w->renderer_, s.font, s.assets);
    w->displayWait_ = DisplayWait::open(w->window_);
    // After SDL's start, which puts its own in place.
    DisplayWait::catchQuitSignals();
    // Only presses matter; motion would wake the loop for nothing.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
    SDL_StopTextInput();
    wakeEventType();
    w->updateLetterbox();
    return w;
}

Window::~Window() {
    DisplayWait::releaseQuitSignals();
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (fontLibrary_) TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::closed() const { return closed_ || DisplayWait::quitSignalled(); }

void Window::attach(engine::Engine& engine) {
    engine_ = &engine;
    engine_->setViewScale(box_.scale / box_.pointsToPixels);
    redraw_ = true;
}

// The pointer is not owned: the layer must live as long as the window draws or passes input on.
void Window::addLayer(CanvasLayer* layer) {
    layers_.push_back(layer);
    redraw_ = true;
}

void Window::adoptPictures(PicturesAhead ahead) {
    if (!ahead.started()) return;
    auto shared = std::make_shared<PicturesAhead>(std::move(ahead));
    canvas_->expectPictures([shared] { return shared->take(); });
}

// The event carries no data; it is enough that handle() returns true for its type, which ends the
// wait.
void Window::wake() {
    SDL_Event e{};
    e.type = wakeEventType();
    SDL_PushEvent(&e);
    // After the event is queued, so that the woken loop finds it.
    DisplayWait::wake();
}

void Window::updateLetterbox() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    box_ = Letterbox::fit(pw, ph, ww);
    if (engine_) engine_->setViewScale(box_.scale / box_.pointsToPixels);
    redraw_ = true;
}

// SDL gives 0 when the rate is unknown; 60 then stands in, so callers can divide by the result.
double Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60.0;
}

void Window::waitUntil(std::uint64_t deadline) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // In steps of at most a second, so that a deadline far off (or never)
    // is a wait like any other.
    const auto msUntil = [&](std::uint64_t now) {
        const double ms = std::ceil(static_cast<double>(deadline - now) * 1000.0 / freq);
        return static_cast<int>(std::clamp(ms, 1.0, 1000.0));
    };
    if (displayWait_) {
        // What Xlib read while the window last called into the display (a
        // present reads the display's replies, and any input with them).
        if (needPump_) SDL_PumpEvents();
        needPump_ = false;
        if (takeQueuedEvents()) return;
        for (;;) {
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (now >= deadline || closed()) return;
            const DisplayWait::Woke woke = displayWait_->wait(msUntil(now));
            if (closed()) return;
            // Pumped after a timeout too: what SDL notes outside this wait
            // reaches the queue only through a pump.
            SDL_PumpEvents();
            if (takeQueuedEvents() || woke == DisplayWait::Woke::Wake) return;
        }
    }
    bool read = false;
    for (;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= deadline || closed()) break;
        SDL_Event e;
        const bool got = SDL_WaitEventTimeout(&e, msUntil(now));
        read = true;
        if (got && handle(e)) break;
    }
    // The wait has just read what the display sent: take what it queued
    // without asking the display again (each ask costs system calls, sixty
    // times a second while the page waits).
    if (!read) SDL_PumpEvents();
    takeQueuedEvents();
}

void Window::handleEvents() {
    SDL_PumpEvents();
    takeQueuedEvents();
}

// Takes events off the queue without pumping. The |= calls handle() for each one, even after an
// earlier event has already asked for a frame, so none is left behind.
bool Window::takeQueuedEvents() {
    SDL_Event e;
    bool now = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) now |= handle(e);
    return now;
}

bool Window::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                updateLetterbox();
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                closed_ = true;
            redraw_ = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == kScriptMouse) {
                std::string aim;
                if (!scriptAims_.empty()) {
                    aim = std::move(scriptAims_.front());
                    scriptAims_.pop_front();
                }
                tapAtPoint(static_cast<float>(e.button.x) + 0.5f,
                           static_cast<float>(e.button.y) + 0.5f, aim);
            } else if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                // A touch also arrives as a mouse event; the finger's own is
                // used. Mouse points are whole: aim at the middle of one.
                pressAt(kMousePointer, static_cast<float>(e.button.x) + 0.5f,
                        static_cast<float>(e.button.y) + 0.5f);
            } else if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT) {
                readerCommand(engine::ReaderCommand::HideBox);
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                releaseAt(kMousePointer, static_cast<float>(e.button.x) + 0.5f,
                          static_cast<float>(e.button.y) + 0.5f);
            return true;
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            releaseAt(fingerPointer(e.tfinger.fingerId), e.tfinger.x * static_cast<float>(ww),
                      e.tfinger.y * static_cast<float>(wh));
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (y > 0) readerCommand(engine::ReaderCommand::OlderLines);
            if (y < 0) readerCommand(engine::ReaderCommand::NewerLines);
            return true;
        }
        case SDL_KEYUP:
            if (const Key* k = keyNamed(keyNameOf(e.key.keysym.sym)); k && k->up) {
                key(*k, false);
                return true;
            }
            return false;
        case SDL_FINGERDOWN: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            pressAt(fingerPointer(e.tfinger.fingerId), e.tfinger.x * static_cast<float>(ww),
                    e.tfinger.y * static_cast<float>(wh));
            return true;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat) return false;
            switch (e.key.keysym.sym) {
                case SDLK_F11:
                    toggleFullscreen();
                    break;
                case SDLK_F12: {
                    const std::string file = defaultScreenshotName();
                    std::string error;
                    if (saveScreenshot(file, error))
                        std::cerr << "lumitera: saved the screen as " << file << '\n';
                    else
                        std::cerr << "lumitera: " << error << '\n';
                    break;
                }
                default:
                    // The game's keys, as every front-end has them.
                    if (const Key* k = keyNamed(keyNameOf(e.key.keysym.sym))) {
                        key(*k, true);
                        break;
                    }
                    return false;
            }
            return true;
        default:
            return e.type == wakeEventType();
    }
}

void Window::postTap(engine::Vec2 canvas, std::string aimedAt) {
    const engine::Vec2 p = box_.windowPointOf(canvas);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.which = kScriptMouse;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    // Mouse events carry whole points. A target at 100.7 is sent as 100, and handle() adds 0.5, so
    // the tap lands at 100.5, within the same point.
    e.button.x = static_cast<Sint32>(std::floor(p.x));
    e.button.y = static_cast<Sint32>(std::floor(p.y));
    // Pushed even when empty: one entry for each posted click keeps names and events in step.
    scriptAims_.push_back(std::move(aimedAt));
    SDL_PushEvent(&e);
}

void Window::tapAtPoint(float x, float y, std::string_view aimedAt) {
    if (!engine_) return;
    auto c = box_.canvasAt(x, y);
    // Nothing comes back for a point in the bars, and the tap ends here.
    if (!c) return;
    deliverTap(*engine_, layers_, c->x, c->y, aimedAt);
}

void Window::readerCommand(engine::ReaderCommand c) {
    if (engine_) deliverReaderCommand(*engine_, layers_, c);
}

void Window::key(const Key& k, bool down) {
    if (engine_) deliverKey(*engine_, layers_, k, down);
}

void Window::pressAt(int pointer, float x, float y) {
    // A press in the bars begins nothing.
    if (engine_ && box_.canvasAt(x, y)) gesture_.press(pointer, box_.canvasPointOf(x, y));
}

void Window::releaseAt(int pointer, float x, float y) {
    // Unlike a press, a release counts in the bars too, so a drag that leaves the canvas still
    // ends. The recogniser hears of it before the engine is tested and so does not keep the
    // pointer down.
    const auto action = gesture_.release(pointer, box_.canvasPointOf(x, y));
    if (action && engine_) deliverGesture(*engine_, layers_, *action);
}

bool Window::drawIfChanged() {
    if (!engine_) return false;
    canvas_->update(*engine_, layers_);
    const Damage damage = canvas_->damage(box_);
    if (!damage.any() && !redraw_) return false;
    std::uint64_t before = 0;
    if (partial_ && !redraw_ && !damage.whole) {
        canvas_->drawDamage(damage, box_);
        // The software renderer draws into the window's pixels: send just
        // the changed rectangles to the display.
        SDL_RenderFlush(renderer_);
        before = SDL_GetPerformanceCounter();
        SDL_UpdateWindowSurfaceRects(window_, damage.rects.data(),
                                     static_cast<int>(damage.rects.size()));
        ++partialPresents_;
    } else {
        canvas_->draw(box_);
        if (presents_ == 0) noteStartStep("drawn");
        before = SDL_GetPerformanceCounter();
        SDL_RenderPresent(renderer_);
    }
    redraw_ = false;
    needPump_ = true;
    // Some drivers accept the refresh wait and do not keep it: a present
    // counts as waiting only when it took a good part of a refresh period.
    const double took = static_cast<double>(SDL_GetPerformanceCounter() - before) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    presentWaited_ = vsync_ && took > 0.25 / refreshRate();
    ++presents_;
    return true;
}

void Window::watchSteadiness(bool on) { canvas_->watchSteadiness(on); }

bool Window::sceneSteady() const { return canvas_->steady(); }

bool Window::saveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!engine_) {
        error = "nothing to take a screenshot of";
        return false;
    }
    SDL_Surface* shot = renderCanvas(renderer_, *canvas_, *engine_, layers_, error);
    // The window's own picture is drawn afresh after a detour to a target.
    redraw_ = true;
    // Both flags are set before the null test, since a failed attempt may have switched targets as
    // well.
    needPump_ = true;
    if (!shot) return false;
    const bool ok = savePng(shot, file, error);
    SDL_FreeSurface(shot);
    // The trace names a screenshot only once the file has been written.
    if (ok && engine_->trace().enabled())
        engine_->trace().emit("screenshot", {{"file", file.string()}});
    return ok;
}

void Window::toggleFullscreen() {
    needPump_ = true;
    // Flipped first, because the call below takes the new state, and flipped back if SDL refuses,
    // so that the next toggle starts from what is really shown.
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::debug(std::string("fullscreen is not available: ") + SDL_GetError());
        fullscreen_ = !fullscreen_;
    }
    updateLetterbox();
}

void Window::resize(int width, int height) {
    needPump_ = true;
    SDL_SetWindowSize(window_, width, height);
    // Fits to the size SDL reports now. Should the window manager settle on another, its size
    // event brings handle() back to the same fitting.
    updateLetterbox();
}

}  // namespace frontends::sdl

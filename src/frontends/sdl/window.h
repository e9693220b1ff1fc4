#pragma once
// The app's window: the canvas letterboxed into a resizable window, input
// turned into taps on the canvas, and the picture drawn only when it changed.
//
// Input, handled between frames: a left click or a touch taps its point
// (points in the bars tap nothing); the game's keys are those of every
// front-end (frontends/layers/controls.h): Space or Enter presses `NextPage`,
// 1 and 2 press `Sentaku1` and `Sentaku2`, each only when it is active and the
// hit test at its centre returns it (so whatever guards it blocks the key as
// it blocks a click); F11 toggles fullscreen; F12 saves a screenshot. The
// reader's other keys (Escape, Ctrl held, A, H, Page Up/Down, the arrows),
// the wheel, a right click and a vertical drag go to the game's receiver
// (Engine::readerInput), unless a layer covers the scene.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/layers/controls.h"
#include "frontends/layers/gesture.h"
#include "frontends/sdl/font_file.h"
#include "frontends/drawing/letterbox.h"

// SDL's own types stay out of this header: the app includes it, and only the
// window front-end sees SDL.
struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace frontends::sdl {

class CanvasRenderer;
class DisplayWait;

// Shuts SDL down as a whole when it goes; made before anything that uses SDL,
// so that it goes after all of it.
struct SdlShutdown {
    SdlShutdown() = default;
    ~SdlShutdown();
    SdlShutdown(const SdlShutdown&) = delete;
    SdlShutdown& operator=(const SdlShutdown&) = delete;
};

// Connects to the display ahead of Window::open (the longest step of the
// start, so other work can run beside it), saying nothing on failure:
// Window::open then says why.
void startVideo();

// What the display's start reads from the environment, set for that start
// alone: made before any other thread runs, ended once they are joined and
// the display is up (so the programs the app starts later see the
// environment it was given).
// - The app takes no typed text, so X's input method gets an empty compose
//   table instead of parsing the locale's (thousands of rules, about 10 ms
//   of every start), unless XCOMPOSEFILE names one of the user's own.
// - Where no session bus is given (DBUS_SESSION_BUS_ADDRESS unset), the
//   display's start would have libdbus launch one, through dbus-launch,
//   only to find no screensaver or input method on it: it is told there is
//   none.
class VideoStartEnvironment {
public:
    VideoStartEnvironment();
    ~VideoStartEnvironment();
    VideoStartEnvironment(const VideoStartEnvironment&) = delete;
    VideoStartEnvironment& operator=(const VideoStartEnvironment&) = delete;

private:
    bool composeSet_ = false, busSet_ = false;
};

class Window {
public:
    struct Settings {
        int width = 540;
        int height = 960;
        FontFile font;
        std::filesystem::path assets;
        std::string title = "ルミテラ";
    };

    // Null when no window opens; `error` says why and `noDisplay` is set when
    // there is no display at all.
    static std::unique_ptr<Window> open(const Settings& settings, std::string& error,
                                        bool& noDisplay);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The engine that input goes to and that is drawn.
    void attach(engine::Engine& engine);
    // Drawn over the scene, in the order added (the ads' hook).
    void addLayer(CanvasLayer* layer);

    // Sleeps until `deadline` (SDL performance counter) or until an event
    // that calls for a frame at once (input, window, wake, quit), handling
    // every event on the way and those queued after it.
    void waitUntil(std::uint64_t deadline);
    // Handles the events queued now, without waiting.
    void handleEvents();
    // Closed by the reader, the window manager, or Ctrl-C / SIGTERM.
    bool closed() const;

    // Queues a click at a canvas point as a mouse event at its window
    // point; the next handleEvents() takes it through the click's own path.
    // `aimedAt` names the object aimed at, for the trace.
    void postTap(engine::Vec2 canvas, std::string aimedAt = {});
    // Any thread: wakes a sleeping waitUntil().
    static void wake();

    // Draws and presents the canvas when its picture changed since the last
    // time (or the window asks for it); returns whether it presented. With
    // the software renderer only the changed rectangles are drawn anew and
    // sent to the display.
    bool drawIfChanged();
    // While watched, sceneSteady() tells whether the last frame looked as
    // the one before it, apart from the line being revealed (fades over,
    // pictures and layers still).
    void watchSteadiness(bool on);
    bool sceneSteady() const;
    // The canvas at 1080x1920 as PNG.
    bool saveScreenshot(const std::filesystem::path& file, std::string& error);

    void toggleFullscreen();
    void resize(int width, int height);
    const Letterbox& letterbox() const { return box_; }
    double refreshRate() const;
    std::uint64_t presents() const { return presents_; }
    // Of those, the presents of a part of the window.
    std::uint64_t partialPresents() const { return partialPresents_; }
    // Whether the last present waited for the display's refresh.
    bool presentWaitedForRefresh() const { return presentWaited_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    // True when the event calls for a frame at once.
    bool handle(const SDL_Event& e);
    void tapAtPoint(float pointX, float pointY, std::string_view aimedAt);
    // A key of the game's pressed or let go (frontends/layers/controls.h).
    void key(const Key& k, bool down);
    // The reader's gestures beyond taps go to the game's receiver.
    void readerCommand(engine::ReaderCommand c);
    // A press and its release at window points, told apart by the shared
    // recogniser: a tap, or a drag from where the press began.
    void pressAt(int pointer, float x, float y);
    void releaseAt(int pointer, float x, float y);
    void updateLetterbox();
    // Handles the events already queued, without reading new ones; true
    // when one calls for a frame at once.
    bool takeQueuedEvents();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<CanvasRenderer> canvas_;
    engine::Engine* engine_ = nullptr;
    std::vector<CanvasLayer*> layers_;
    Letterbox box_;
    std::deque<std::string> scriptAims_;
    Gesture gesture_;
    bool redraw_ = true;
    bool closed_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    // Drawing on the CPU into the window's own pixels, which keep the last
    // frame: only what changed is drawn and presented.
    bool partial_ = false;
    // On an X display the loop sleeps on the connection (null elsewhere);
    // SDL's events are pumped when the window last called into the display.
    std::unique_ptr<DisplayWait> displayWait_;
    bool needPump_ = true;
    bool fontLibrary_ = false;
    bool presentWaited_ = false;
    std::uint64_t presents_ = 0;
    std::uint64_t partialPresents_ = 0;
};

}  // namespace frontends::sdl

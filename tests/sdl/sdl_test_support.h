#pragma once
// What the window tests share: SDL's dummy devices and software renderer
// (no display or sound card needed), the fixture layouts, and a scratch
// assets folder.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "engine/engine.h"
#include "engine/reader_input.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/window.h"
#include "support/app_run.h"

namespace engine {
// Commands by name in the tests' messages.
inline void PrintTo(ReaderCommand c, std::ostream* os) {
    static const char* const kNames[] = {"Escape",   "SkipHeld",   "SkipReleased", "ToggleAuto",
                                         "HideBox",  "OlderLines", "NewerLines",   "LineUp",
                                         "LineDown", "SwipeDown"};
    const auto i = static_cast<std::size_t>(c);
    *os << (i < std::size(kNames) ? kNames[i] : "?");
}
}  // namespace engine

namespace sdltest {

inline void useDummyDevices() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

inline std::filesystem::path fixture(const std::string& file) {
    return std::filesystem::path(LUMITERA_TEST_FIXTURES) / "sdl" / file;
}

// Loads tests/fixtures/sdl/SCREEN.json and shows it.
inline void show(engine::Engine& e, const std::string& screen) {
    auto faults = e.layouts().loadFile(fixture(screen + ".json"), e.registry());
    for (auto& f : faults) ADD_FAILURE() << f;
    e.boot(screen);
}

inline std::filesystem::path scratchDir(const std::string& what) {
    return testsupport::scratchDir(what);
}

// A 4x4 picture, its left half white and its right half black.
inline void writeSwatch(const std::filesystem::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
    SDL_Rect left{0, 0, 2, 4};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Opens a window with the Japanese font on a scratch assets folder (set into
// `assets`) and shows the fixture screen in it.
inline void openWindow(engine::Engine& e, const std::string& screen, std::filesystem::path& assets,
                       std::unique_ptr<frontends::sdl::Window>& window) {
    auto font = frontends::sdl::findJapaneseFont();
    ASSERT_TRUE(font) << "no Japanese font; install fonts-noto-cjk";
    frontends::sdl::Window::Settings s;
    s.font = *font;
    s.assets = assets = scratchDir("assets");
    std::string error;
    bool noDisplay = false;
    window = frontends::sdl::Window::open(s, error, noDisplay);
    ASSERT_TRUE(window) << error;
    show(e, screen);
    window->attach(e);
}

}  // namespace sdltest

#pragma once
// The canvas drawn without a window, by SDL's software renderer into a
// 1080x1920 surface: screenshots of a headless run, and tests.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/sdl/canvas_renderer.h"
#include "frontends/sdl/font_file.h"

namespace frontends::sdl {

class OffscreenCanvas {
public:
    static std::unique_ptr<OffscreenCanvas> create(const FontFile& font,
                                                   const std::filesystem::path& assets,
                                                   std::string& error);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // The scene, then the layers over it, as the window draws them.
    void draw(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers = {});
    bool save(const std::filesystem::path& file, std::string& error);

    // After draw(): the colour at a canvas pixel.
    SDL_Color pixel(int x, int y) const;
    CanvasRenderer& canvas() { return *canvas_; }

private:
    OffscreenCanvas() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<CanvasRenderer> canvas_;
    bool fontLibrary_ = false;
};

}  // namespace frontends::sdl

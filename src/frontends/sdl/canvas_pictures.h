#pragma once
// Pictures of the canvas without a window: the scene and the layers over it,
// drawn by SDL's software renderer as the window draws them and saved as PNG
// (a headless run's screenshots). The SDL parts are made on the first picture;
// this header is free of SDL, so the app can hand it to the headless driver.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/layers/canvas_layer.h"

namespace frontends::sdl {

class OffscreenCanvas;

class CanvasPictures {
public:
    // `assets`: the pictures; empty for the build's or the installed ones.
    explicit CanvasPictures(std::filesystem::path assets);
    ~CanvasPictures();
    CanvasPictures(const CanvasPictures&) = delete;
    CanvasPictures& operator=(const CanvasPictures&) = delete;

    // Returns an error message, or empty once the picture is saved.
    std::string save(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                     const std::string& file);

private:
    std::filesystem::path assets_;
    std::unique_ptr<OffscreenCanvas> canvas_;
};

}  // namespace frontends::sdl

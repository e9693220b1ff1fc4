#pragma once
// The canvas at its own 1080x1920 size, drawn into a render target and read
// back, and saved as PNG.

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frontends/layers/canvas_layer.h"
#include "frontends/sdl/canvas_renderer.h"

namespace frontends::sdl {

// Null and `error` set when the renderer cannot draw into a target. The
// caller frees the surface.
SDL_Surface* renderCanvas(SDL_Renderer* renderer, CanvasRenderer& canvas,
                          const engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                          std::string& error);

bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace frontends::sdl

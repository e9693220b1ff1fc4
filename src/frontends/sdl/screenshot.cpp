/*
 * Draws the canvas off screen at its own size and turns the result into a PNG. renderCanvas()
 * points the renderer at a temporary texture, lets the canvas renderer draw there, copies the
 * pixels into a surface and puts the former target back. The surface is what outlives the call,
 * and savePng() writes it out.
 */
#include "frontends/sdl/screenshot.h"

#include "frontends/sdl/png_reader.h"

namespace frontends::sdl {

SDL_Surface* renderCanvas(SDL_Renderer* renderer, CanvasRenderer& canvas,
                          const engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                          std::string& error) {
    const int w = static_cast<int>(kCanvasWidth), h = static_cast<int>(kCanvasHeight);
    if (!SDL_RenderTargetSupported(renderer)) {
        error = "this renderer cannot take screenshots";
        return nullptr;
    }
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    bool ok = target && shot && SDL_SetRenderTarget(renderer, target) == 0;
    if (ok) {
        canvas.draw(engine, Letterbox::canvas(), layers);
        ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                  shot->pitch) == 0;
        // Restored even when the read failed, or the window's next frame would go into the texture
        // that is destroyed below.
        SDL_SetRenderTarget(renderer, previous);
    }
    if (!ok) {
        error = std::string("cannot take a screenshot: ") + SDL_GetError();
        if (shot) SDL_FreeSurface(shot);
        shot = nullptr;
    }
    if (target) SDL_DestroyTexture(target);
    return shot;
}

bool savePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    return savePngFile(surface, file, error);
}

}  // namespace frontends::sdl

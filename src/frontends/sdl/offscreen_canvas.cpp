/*
 * Draws the canvas into a memory surface and reads it back as a file or single pixels. create()
 * builds font library, surface, renderer and canvas in that order, and the destructor undoes them
 * in reverse. save() and pixel() read the surface directly, so draw() comes first.
 */
#include "frontends/sdl/offscreen_canvas.h"

#include <SDL_ttf.h>

#include "frontends/drawing/letterbox.h"
#include "frontends/sdl/screenshot.h"

namespace frontends::sdl {

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(const FontFile& font,
                                                         const std::filesystem::path& assets,
                                                         std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    std::unique_ptr<OffscreenCanvas> c(new OffscreenCanvas());
    // Set before the next step can fail, so that the destructor balances TTF_Init() on the early
    // return below.
    c->fontLibrary_ = true;
    c->surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kCanvasWidth),
                                                 static_cast<int>(kCanvasHeight), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
    if (c->surface_) c->renderer_ = SDL_CreateSoftwareRenderer(c->surface_);
    if (!c->renderer_) {
        error = std::string("cannot draw offscreen: ") + SDL_GetError();
        return nullptr;
    }
    c->canvas_ = std::make_unique<CanvasRenderer>(c->renderer_, font, assets);
    return c;
}

OffscreenCanvas::~OffscreenCanvas() {
    canvas_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (fontLibrary_) TTF_Quit();
}

void OffscreenCanvas::draw(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers) {
    canvas_->draw(engine, Letterbox::canvas(), layers);
    // SDL may queue draw commands; without the flush the surface could still lack them.
    SDL_RenderFlush(renderer_);
}

bool OffscreenCanvas::save(const std::filesystem::path& file, std::string& error) {
    return savePng(surface_, file, error);
}

SDL_Color OffscreenCanvas::pixel(int x, int y) const {
    // The pitch counts bytes, so the row is found before x counts pixels; x and y must lie inside
    // the surface.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
    SDL_Color c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace frontends::sdl

#include "frontends/sdl/picture_cache.h"

#include <SDL_image.h>

#include "engine/log.h"

namespace frontends::sdl {

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path assets)
    : renderer_(renderer), assets_(std::move(assets)) {}

PictureCache::~PictureCache() {
    for (auto& [name, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

std::filesystem::path PictureCache::fileOf(const std::filesystem::path& assets,
                                           const std::string& name) {
    std::filesystem::path p = assets / name;
    if (!p.has_extension()) p += ".png";
    return p;
}

namespace {
// Whether every pixel of the picture is fully opaque.
bool allOpaque(SDL_Surface* surface) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    bool opaque = true;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return opaque;
}
}  // namespace

SDL_Texture* PictureCache::get(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.texture;
    const std::filesystem::path file = fileOf(assets_, name);
    Entry e;
    if (SDL_Surface* surface = IMG_Load(file.string().c_str())) {
        e.opaque = allOpaque(surface);
        e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
    }
    if (e.texture)
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    else
        engine::Log::debug("picture \"" + name + "\" not found as " + file.string() +
                           "; drawn as a flat rectangle");
    textures_.emplace(name, e);
    return e.texture;
}

bool PictureCache::opaque(const std::string& name) {
    get(name);
    return textures_[name].opaque;
}

}  // namespace frontends::sdl

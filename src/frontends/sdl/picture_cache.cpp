#include "frontends/sdl/picture_cache.h"

#include <SDL_image.h>

#include "engine/log.h"

namespace frontends::sdl {

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path assets)
    : renderer_(renderer), assets_(std::move(assets)) {}

PictureCache::~PictureCache() {
    for (auto& [name, t] : textures_)
        if (t) SDL_DestroyTexture(t);
}

std::filesystem::path PictureCache::fileOf(const std::filesystem::path& assets,
                                           const std::string& name) {
    std::filesystem::path p = assets / name;
    if (!p.has_extension()) p += ".png";
    return p;
}

SDL_Texture* PictureCache::get(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    const std::filesystem::path file = fileOf(assets_, name);
    SDL_Texture* t = IMG_LoadTexture(renderer_, file.string().c_str());
    if (t)
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    else
        engine::Log::debug("picture \"" + name + "\" not found as " + file.string() +
                           "; drawn as a flat rectangle");
    textures_.emplace(name, t);
    return t;
}

}  // namespace frontends::sdl

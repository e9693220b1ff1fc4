#pragma once
// Pictures by the names layouts give them, loaded once per renderer from the
// assets folder as NAME.png (or NAME when it has an extension). A picture
// that is missing is reported once and drawn as a flat rectangle.

#include <SDL.h>

#include <filesystem>
#include <string>
#include <unordered_map>

namespace frontends::sdl {

class PictureCache {
public:
    PictureCache(SDL_Renderer* renderer, std::filesystem::path assets);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Null when the picture is missing or unreadable.
    SDL_Texture* get(const std::string& name);
    // Whether the picture is there and every pixel of it fully opaque.
    bool opaque(const std::string& name);

    // The file a picture name stands for.
    static std::filesystem::path fileOf(const std::filesystem::path& assets,
                                        const std::string& name);

private:
    SDL_Renderer* renderer_;
    std::filesystem::path assets_;
    struct Entry {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
    };
    std::unordered_map<std::string, Entry> textures_;
};

}  // namespace frontends::sdl

#pragma once
// Pictures by the names layouts give them, loaded once per renderer from the
// assets folder as NAME.png (or NAME when it has an extension). A picture
// that is missing is reported once and drawn as a flat rectangle.
//
// For a renderer that draws on the CPU a picture is also kept at the very
// pixel size it is drawn at, filtered once when that size is first asked
// for: drawing it is then a plain copy, exact under any clip, instead of a
// stretch per frame.
//
// A picture drawn at most half its size is read from its half-size copy,
// half/NAME.png in the assets folder (the asset tool writes one beside each
// picture), when there is one not older than the picture: a quarter of the
// pixels to inflate and, in a window at half the canvas's size, none to
// filter. Whether a picture is present and opaque may be learnt from its copy.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace frontends::sdl {

// Pictures read and filtered, not yet made textures: what prepare()
// reads, handed from the thread that read it to the one that draws.
struct PictureReadJob {
    std::string name;
    std::vector<std::pair<int, int>> sizes;
    std::filesystem::path file;
    bool fresh = false;  // not read before: see whether it is opaque
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    std::string refused;
    std::vector<SDL_Surface*> results;  // per size: the picture filtered to it
};
struct PicturesRead {
    PicturesRead() = default;
    PicturesRead(PicturesRead&& other) noexcept : jobs(std::move(other.jobs)), halves(std::move(other.halves)) {
        other.jobs.clear();
    }
    PicturesRead& operator=(PicturesRead&&) = delete;
    ~PicturesRead();
    std::vector<PictureReadJob> jobs;
    std::unordered_map<std::string, std::pair<int, int>> halves;
};
class PictureCache {
public:
    PictureCache(SDL_Renderer* renderer, std::filesystem::path assets);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A picture about to be drawn: at w x h pixels, or at its own size when
    // w or h is 0.
    struct Want {
        std::string name;
        int w = 0, h = 0;
    };
    // Reads (and filters to size) the pictures not yet at hand side by side,
    // one thread a file, so that a frame that brings several new pictures
    // waits for the largest alone; get() and sized() then find them.
    // `meanwhile` runs on the calling thread while they are read (not at
    // all when every picture is at hand).
    void prepare(const std::vector<Want>& wants, const std::function<void()>& meanwhile = {});

    // Reads the pictures as prepare() does, side by side, and makes no
    // texture: a cache without a renderer may do it on any thread (the
    // pictures of a first frame read while the display connects), and the
    // window's cache then takes them (adopt).
    PicturesRead readAhead(const std::vector<Want>& wants);
    // Makes textures of what was read (on the thread that draws); what is at
    // hand already is kept.
    void adopt(PicturesRead read);
    // Pictures being read elsewhere (PicturesAhead): the next prepare() runs
    // its `meanwhile` while they come, then takes them.
    void expect(std::function<PicturesRead()> take) { expected_ = std::move(take); }
    // Whether drawing the picture at w x h (0: its own size) would read
    // nothing: it is at hand, or known missing.
    bool atHand(const std::string& name, int w, int h) const;

    // The picture at its own size; null when it is missing or unreadable.
    SDL_Texture* get(const std::string& name);
    // The picture filtered to w x h pixels; null when it is missing.
    SDL_Texture* sized(const std::string& name, int w, int h);
    // Whether the picture is there (false when missing) and whether every
    // pixel of it is fully opaque; reads the file only the first time.
    bool present(const std::string& name) { return info(name).present; }
    bool opaque(const std::string& name) { return info(name).opaque; }

    // A flat picture of one colour, w x h pixels, without an alpha channel
    // of its own (so that SDL copies it at an alpha the quick way).
    SDL_Texture* solid(Uint8 r, Uint8 g, Uint8 b, int w, int h);
    // Marks a sized copy as in use, when there is one.
    void keep(const std::string& name, int w, int h);
    // Frees the sized copies not asked for since the last call (after a
    // resize the old sizes go).
    void dropUnusedSizes();

    // The file a picture name stands for.
    static std::filesystem::path fileOf(const std::filesystem::path& assets,
                                        const std::string& name);

private:
    struct Info {
        bool present = false;
        bool opaque = false;
    };
    struct Sized {
        SDL_Texture* texture = nullptr;
        bool used = true;
    };
    const Info& info(const std::string& name);
    PicturesRead readAhead(const std::vector<Want>& wants, const std::function<void()>& meanwhile, bool alone);
    // Records what reading a file found, the first time; a picture refused
    // for its size (`refused` says why) is said on standard error.
    void noteRead(const std::string& name, SDL_Surface* surface, bool opaque,
                  const std::string& refused = {});
    // The picture, or its half-size copy when `half` names one; null:
    // missing (reported once).
    SDL_Surface* load(const std::string& name, const std::filesystem::path& half = {});
    // The half-size copy to read for the picture drawn at w x h; empty when
    // the picture itself is to be read.
    std::filesystem::path halfFor(const std::string& name, int w, int h);

    SDL_Renderer* renderer_;
    std::filesystem::path assets_;
    std::unordered_map<std::string, Info> infos_;
    std::unordered_map<std::string, SDL_Texture*> textures_;
    std::map<std::pair<std::string, std::pair<int, int>>, Sized> sized_;
    std::map<std::pair<Uint32, std::pair<int, int>>, Sized> solids_;
    std::unordered_map<std::string, std::pair<int, int>> halves_;  // 0x0: no copy to use
    std::function<PicturesRead()> expected_;
    SDL_Surface* stash_ = nullptr;  // read for info(), not yet made a texture
    std::string stashName_;
};

}  // namespace frontends::sdl

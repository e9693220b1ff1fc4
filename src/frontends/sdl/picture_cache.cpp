#include "frontends/sdl/picture_cache.h"

#include <algorithm>
#include <iostream>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "frontends/sdl/png_reader.h"
#include "frontends/sdl/process_clock.h"

namespace frontends::sdl {

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path assets)
    : renderer_(renderer), assets_(std::move(assets)) {}

PictureCache::~PictureCache() {
    for (auto& [name, t] : textures_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [key, s] : sized_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    for (auto& [key, s] : solids_)
        if (s.texture) SDL_DestroyTexture(s.texture);
    if (stash_) SDL_FreeSurface(stash_);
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

SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}
}  // namespace

namespace {
// The picture filtered to w x h pixels, in ARGB8888; null when that fails.
// Touches nothing but its arguments, so any thread may call it.
SDL_Surface* filteredTo(SDL_Surface* s, int w, int h) {
    // The filter reads what it writes, ARGB8888: a picture already in it is
    // read in place.
    SDL_Surface* src = s->format->format == SDL_PIXELFORMAT_ARGB8888
                           ? SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32,
                                                                s->pitch, SDL_PIXELFORMAT_ARGB8888)
                           : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* dst =
        src ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    bool ok = false;
    if (dst) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        const bool same = src->w == w && src->h == h;
        ok = (same ? SDL_BlitSurface(src, nullptr, dst, nullptr)
                   : SDL_SoftStretchLinear(src, nullptr, dst, nullptr)) == 0;
    }
    SDL_FreeSurface(src);
    if (!ok) {
        SDL_FreeSurface(dst);
        return nullptr;
    }
    return dst;
}
}  // namespace

void PictureCache::noteRead(const std::string& name, SDL_Surface* surface, bool opaque,
                            const std::string& refused) {
    auto [it, fresh] = infos_.try_emplace(name);
    if (!fresh) return;
    it->second.present = surface != nullptr;
    it->second.opaque = surface && opaque;
    if (!surface && !refused.empty()) {
        std::cerr << "lumitera: " << refused << '\n';
        engine::Log::debug(refused);
    } else if (!surface)
        engine::Log::debug("picture \"" + name + "\" not found as " + fileOf(assets_, name).string() +
                           "; drawn as a flat rectangle");
}

SDL_Surface* PictureCache::load(const std::string& name, const std::filesystem::path& half) {
    if (half.empty() && stash_ && stashName_ == name) {
        SDL_Surface* s = stash_;
        stash_ = nullptr;
        return s;
    }
    bool opaque = false;
    std::string refused;
    SDL_Surface* surface = readPicture(half.empty() ? fileOf(assets_, name) : half, &opaque, &refused);
    if (surface && !opaque && !infos_.count(name)) opaque = allOpaque(surface);
    noteRead(name, surface, opaque, refused);
    return surface;
}

std::filesystem::path PictureCache::halfFor(const std::string& name, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    const std::filesystem::path half = fileOf(assets_ / "half", name);
    auto it = halves_.find(name);
    if (it == halves_.end()) {
        std::pair<int, int> size{0, 0};
        std::error_code ec, ec2;
        const auto copyTime = std::filesystem::last_write_time(half, ec);
        const auto pictureTime = std::filesystem::last_write_time(fileOf(assets_, name), ec2);
        if (!ec && !ec2 && copyTime >= pictureTime)
            if (const auto s = pngSize(half)) size = *s;
        it = halves_.emplace(name, size).first;
    }
    const auto [hw, hh] = it->second;
    return w <= hw && h <= hh ? half : std::filesystem::path{};
}

bool PictureCache::atHand(const std::string& name, int w, int h) const {
    if (w <= 0 || h <= 0 ? textures_.count(name) > 0 : sized_.count({name, {w, h}}) > 0) return true;
    const auto i = infos_.find(name);
    return i != infos_.end() && !i->second.present;
}

void PictureCache::prepare(const std::vector<Want>& wants, const std::function<void()>& meanwhile) {
    if (expected_) {
        if (meanwhile) meanwhile();
        adopt(expected_());
        expected_ = {};
        std::vector<Want> rest;
        for (const Want& w : wants)
            if (!atHand(w.name, w.w, w.h)) rest.push_back(w);
        if (rest.empty()) return;
        PicturesRead read = readAhead(rest, {}, /*alone=*/false);
        if (!read.jobs.empty()) adopt(std::move(read));
        return;
    }
    // Nothing to read: nothing to do meanwhile either (the drawing does it).
    // One file alone is read where it is asked for.
    PicturesRead read = readAhead(wants, meanwhile, /*alone=*/false);
    if (read.jobs.empty()) return;
    adopt(std::move(read));
}

PicturesRead PictureCache::readAhead(const std::vector<Want>& wants) {
    return readAhead(wants, {}, /*alone=*/true);
}

PicturesRead PictureCache::readAhead(const std::vector<Want>& wants,
                                           const std::function<void()>& meanwhile, bool alone) {
    PicturesRead read;
    std::vector<PictureReadJob>& jobs = read.jobs;
    for (const Want& want : wants) {
        const bool own = want.w <= 0 || want.h <= 0;
        if (atHand(want.name, want.w, want.h)) continue;
        const auto i = infos_.find(want.name);
        auto job = std::find_if(jobs.begin(), jobs.end(), [&](const PictureReadJob& j) { return j.name == want.name; });
        if (job == jobs.end()) {
            job = jobs.emplace(jobs.end());
            job->name = want.name;
            job->fresh = i == infos_.end();
        }
        const std::pair<int, int> size = own ? std::pair{0, 0} : std::pair{want.w, want.h};
        if (std::find(job->sizes.begin(), job->sizes.end(), size) == job->sizes.end())
            job->sizes.push_back(size);
    }
    for (PictureReadJob& job : jobs) {
        // Its half-size copy when every size asked for fits in it.
        for (const auto& [w, h] : job.sizes) {
            job.file = halfFor(job.name, w, h);
            if (job.file.empty()) break;
        }
        if (job.file.empty()) job.file = fileOf(assets_, job.name);
    }
    if (jobs.empty() || (jobs.size() == 1 && !meanwhile && !alone)) {
        jobs.clear();
        return read;
    }

    const auto run = [](PictureReadJob& job) {
        job.surface = readPicture(job.file, &job.opaque, &job.refused);
        if (!job.surface) return;
        if (job.fresh && !job.opaque) job.opaque = allOpaque(job.surface);
        for (const auto& [w, h] : job.sizes) {
            // At the size it was read at (a half-size copy in a window half
            // the canvas's size) the picture is its own filtered copy.
            const bool asRead = w == job.surface->w && h == job.surface->h &&
                                job.surface->format->format == SDL_PIXELFORMAT_ARGB8888;
            job.results.push_back(w <= 0 ? nullptr : asRead ? job.surface : filteredTo(job.surface, w, h));
        }
    };
    // SDL keeps one description per pixel format, made by the first to ask
    // for it: the formats the threads use are made here first, so that no
    // thread reads one another thread is making.
    SDL_PixelFormat* formats[] = {
        SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888), SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32),
        SDL_AllocFormat(SDL_PIXELFORMAT_RGB24), SDL_AllocFormat(SDL_PIXELFORMAT_INDEX8)};
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (std::size_t i = meanwhile ? 0 : 1; i < jobs.size(); ++i)
        threads.emplace_back([&run, &job = jobs[i]] {
            run(job);
            // What SDL keeps for this thread (the text of its last error, set
            // by a picture that cannot be read) is freed only on threads SDL
            // started itself.
            SDL_TLSCleanup();
        });
    if (meanwhile)
        meanwhile();
    else
        run(jobs[0]);
    for (std::thread& t : threads) t.join();
    for (SDL_PixelFormat* f : formats) SDL_FreeFormat(f);
    read.halves = halves_;
    return read;
}

PicturesRead::~PicturesRead() {
    for (PictureReadJob& job : jobs) {
        for (SDL_Surface* r : job.results)
            if (r != job.surface) SDL_FreeSurface(r);
        if (job.surface) SDL_FreeSurface(job.surface);
    }
}

void PictureCache::adopt(PicturesRead read) {
    halves_.merge(read.halves);
    // Textures are made here, on the thread that draws.
    for (PictureReadJob& job : read.jobs) {
        // Read by another cache before this one drew anything: only what is
        // not at hand yet is taken.
        if (job.fresh) noteRead(job.name, job.surface, job.opaque, job.refused);
        // A missing file is left to get() and sized(), which record it.
        if (!job.surface) continue;
        for (std::size_t k = 0; k < job.sizes.size(); ++k) {
            const auto [w, h] = job.sizes[k];
            SDL_Surface* result = job.results[k];
            job.results[k] = nullptr;
            if (w > 0) {
                const auto key = std::make_pair(job.name, std::make_pair(w, h));
                if (!sized_.count(key))
                    sized_.emplace(key, Sized{result ? textureOf(renderer_, result) : nullptr, true});
            } else if (!textures_.count(job.name)) {
                textures_.emplace(job.name, textureOf(renderer_, job.surface));
            }
            if (result != job.surface) SDL_FreeSurface(result);
        }
        SDL_FreeSurface(job.surface);
        job.surface = nullptr;
    }
    noteStartStep("pictures");
}

const PictureCache::Info& PictureCache::info(const std::string& name) {
    if (auto it = infos_.find(name); it != infos_.end()) return it->second;
    // Kept for the texture that is usually asked for next.
    SDL_Surface* s = load(name);
    if (stash_) SDL_FreeSurface(stash_);
    stash_ = s;
    stashName_ = name;
    return infos_[name];
}

SDL_Texture* PictureCache::get(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    SDL_Texture* t = nullptr;
    if (auto i = infos_.find(name); i == infos_.end() || i->second.present)
        if (SDL_Surface* s = load(name)) {
            t = textureOf(renderer_, s);
            SDL_FreeSurface(s);
        }
    textures_.emplace(name, t);
    return t;
}

SDL_Texture* PictureCache::sized(const std::string& name, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    const auto key = std::make_pair(name, std::make_pair(w, h));
    if (auto it = sized_.find(key); it != sized_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    SDL_Texture* t = nullptr;
    const std::filesystem::path half = halfFor(name, w, h);
    if (auto i = infos_.find(name); i == infos_.end() || i->second.present)
        if (SDL_Surface* s = load(name, half)) {
            if (SDL_Surface* dst = filteredTo(s, w, h)) {
                t = textureOf(renderer_, dst);
                SDL_FreeSurface(dst);
            }
            SDL_FreeSurface(s);
        }
    sized_.emplace(key, Sized{t, true});
    return t;
}

SDL_Texture* PictureCache::solid(Uint8 r, Uint8 g, Uint8 b, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    const auto key = std::make_pair(Uint32{r} << 16 | Uint32{g} << 8 | b, std::make_pair(w, h));
    if (auto it = solids_.find(key); it != solids_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) {
        std::vector<Uint32> row(static_cast<std::size_t>(w), Uint32{r} << 16 | Uint32{g} << 8 | b);
        bool ok = true;
        for (int y = 0; y < h && ok; ++y) {
            const SDL_Rect line{0, y, w, 1};
            ok = SDL_UpdateTexture(t, &line, row.data(), w * 4) == 0;
        }
        if (ok) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        } else {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    solids_.emplace(key, Sized{t, true});
    return t;
}

void PictureCache::keep(const std::string& name, int w, int h) {
    if (auto it = sized_.find(std::make_pair(name, std::make_pair(w, h))); it != sized_.end())
        it->second.used = true;
}

namespace {
// Frees the entries not used since the last call and marks the rest unused.
template <typename Map>
void dropUnused(Map& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->second.used) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}
}  // namespace

void PictureCache::dropUnusedSizes() {
    if (stash_) SDL_FreeSurface(stash_);
    stash_ = nullptr;
    // Flat pictures are made in a moment: only those of this frame stay.
    dropUnused(solids_);
    dropUnused(sized_);
}

}  // namespace frontends::sdl

/*
 * Lists on the calling thread the pictures the scene draws and their pixel sizes, then reads them
 * in one background task whose future is held until take() collects it. The scene is walked before
 * the task starts, so the task never touches the engine. take() needs a start() before it, works
 * once per start, and leaves started() false.
 */
#include "frontends/sdl/first_pictures.h"

#include <SDL.h>

#include <cmath>
#include <future>
#include <string_view>
#include <vector>

#include "engine/image.h"
#include "frontends/sdl/graphics_device.h"
#include "frontends/sdl/picture_cache.h"
#include "frontends/sdl/process_clock.h"

namespace frontends::sdl {

struct PicturesAhead::Pending {
    std::future<PicturesRead> read;
};

PicturesAhead::PicturesAhead() = default;
PicturesAhead::~PicturesAhead() {
    if (pending_ && pending_->read.valid()) pending_->read.wait();
}
PicturesAhead::PicturesAhead(PicturesAhead&&) noexcept = default;
PicturesAhead& PicturesAhead::operator=(PicturesAhead&&) noexcept = default;

PicturesAhead PicturesAhead::start(const engine::Engine& engine, const Letterbox& box, bool scaled,
                                   const std::filesystem::path& assets) {
    std::vector<PictureCache::Want> wants;
    engine.forEachObject([&](engine::Object& o) {
        if (!o.activeInHierarchy()) return;
        const auto* image = o.getComponent<engine::Image>();
        if (!image || !image->live() || image->picture().empty() || image->color().a <= 0.0f) return;
        int w = 0, h = 0;
        if (scaled) {
            const engine::Rect px = box.toPixels(o.worldRect());
            // Rounded to the nearest pixel: 99.6 asks for 100, while a side of 0.4 becomes 0 and
            // drops the picture.
            w = static_cast<int>(std::lround(px.w));
            h = static_cast<int>(std::lround(px.h));
            if (w <= 0 || h <= 0) return;
        }
        wants.push_back({image->picture(), w, h});
    });
    PicturesAhead ahead;
    ahead.pending_ = std::make_unique<Pending>();
    ahead.pending_->read = std::async(std::launch::async, [wants = std::move(wants), assets] {
        PictureCache reader(nullptr, assets);
        PicturesRead read = reader.readAhead(wants);
        noteStartStep("pictures");
        return read;
    });
    return ahead;
}

PicturesRead PicturesAhead::take() {
    // get() leaves the future invalid. If it rethrows the task's exception, reset() is skipped,
    // and the valid() check in the destructor then keeps it from waiting on a spent future.
    PicturesRead read = pending_->read.get();
    pending_.reset();
    return read;
}

PictureFormats::PictureFormats() {
    const Uint32 kinds[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB24,
                            SDL_PIXELFORMAT_INDEX8};
    for (int i = 0; i < 4; ++i) formats_[i] = SDL_AllocFormat(kinds[i]);
}

PictureFormats::~PictureFormats() {
    for (void* f : formats_) SDL_FreeFormat(static_cast<SDL_PixelFormat*>(f));
}

bool drawsWithSdlsOwnRenderer() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // A hint that is set decides alone: any value but software gives false, even without a GPU
    // device.
    return driver ? std::string_view(driver) == "software" : !hasGpuDevice();
}

}  // namespace frontends::sdl

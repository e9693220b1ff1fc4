/*
 * Draws a frame on an offscreen canvas and writes it to a file, reusing that canvas for later
 * saves.
 */
#include "frontends/sdl/canvas_pictures.h"

#include "frontends/sdl/assets_dir.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/offscreen_canvas.h"

namespace frontends::sdl {

CanvasPictures::CanvasPictures(std::filesystem::path assets) : assets_(std::move(assets)) {}

// Defined here because unique_ptr needs the complete OffscreenCanvas to delete it.
CanvasPictures::~CanvasPictures() = default;

std::string CanvasPictures::save(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                                 const std::string& file) {
    if (!canvas_) {
        auto font = findJapaneseFont();
        if (!font) return "no Japanese font found (install fonts-noto-cjk)";
        std::string error;
        canvas_ = OffscreenCanvas::create(*font, assets_.empty() ? defaultAssetsDir() : assets_, error);
        // canvas_ is still null after a failure, so the next save() tries again.
        if (!canvas_) return error;
    }
    canvas_->draw(engine, layers);
    std::string error;
    if (!canvas_->save(file, error)) return error;
    return {};
}

}  // namespace frontends::sdl

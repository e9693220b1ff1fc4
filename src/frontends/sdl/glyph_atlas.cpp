#include "frontends/sdl/glyph_atlas.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace frontends::sdl {
namespace {
constexpr int kPadding = 1;  // keeps neighbours out of a glyph's filtered edge
// Room for about 64 glyphs at first (a page's line and the labels around
// it): a large atlas made for four letters is memory cleared for nothing.
int firstSize(int pixelSize) {
    int size = 64;
    while (size < 8 * (pixelSize + 2 * kPadding)) size *= 2;
    return size;
}
}  // namespace

namespace {
// A face opened ahead of the window, with the font library's start that
// came with it, until the first FontFace of its file takes both.
struct OpenedAhead {
    std::mutex mutex;
    std::condition_variable opened;
    FontFile file;
    TTF_Font* font = nullptr;
    int size = 0;
    bool opening = false;
};
OpenedAhead& openedAhead() {
    static OpenedAhead slot;
    return slot;
}
constexpr int kAheadSize = 32;  // any size: switching it later is cheap
}  // namespace

void openFontAhead(const FontFile& file) {
    OpenedAhead& slot = openedAhead();
    {
        std::lock_guard lock(slot.mutex);
        if (slot.font || slot.opening || TTF_Init() != 0) return;
        slot.opening = true;
        slot.file = file;
    }
    // The face opens on a thread of its own: the caller goes on at once, and
    // the first face of the file waits for it if it is not done by then.
    std::thread([&slot] {
        TTF_Font* font = TTF_OpenFontIndex(slot.file.path.c_str(), kAheadSize, slot.file.index);
        std::lock_guard lock(slot.mutex);
        slot.font = font;
        slot.size = kAheadSize;
        slot.opening = false;
        if (!font) TTF_Quit();
        slot.opened.notify_all();
    }).detach();
}

void dropFontOpenedAhead() {
    OpenedAhead& slot = openedAhead();
    std::unique_lock lock(slot.mutex);
    slot.opened.wait(lock, [&] { return !slot.opening; });
    if (!slot.font) return;
    TTF_CloseFont(slot.font);
    TTF_Quit();
    slot.font = nullptr;
}

FontFace::FontFace(const FontFile& font) : file_(font) {}

FontFace::~FontFace() {
    if (font_) TTF_CloseFont(font_);
    if (library_) TTF_Quit();
}

TTF_Font* FontFace::at(int pixelSize) {
    if (!tried_) {
        tried_ = true;
        OpenedAhead& slot = openedAhead();
        std::unique_lock lock(slot.mutex);
        slot.opened.wait(lock, [&] { return !slot.opening; });
        if (slot.font && slot.file.path == file_.path && slot.file.index == file_.index) {
            font_ = slot.font;
            size_ = slot.size;
            library_ = true;
            slot.font = nullptr;
        } else {
            font_ = TTF_OpenFontIndex(file_.path.c_str(), pixelSize, file_.index);
            size_ = pixelSize;
        }
    }
    if (font_ && size_ != pixelSize) {
        if (TTF_SetFontSize(font_, pixelSize) != 0) return nullptr;
        size_ = pixelSize;
    }
    return font_;
}

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, std::shared_ptr<FontFace> face, int pixelSize)
    : renderer_(renderer), face_(std::move(face)), pixelSize_(std::max(1, pixelSize)) {
    TTF_Font* font = face_ ? face_->at(pixelSize_) : nullptr;
    if (!font) return;
    ok_ = true;
    height_ = TTF_FontHeight(font);
    if (renderer_) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
            maxSize_ =
                std::min(maxSize_, std::min(info.max_texture_width, info.max_texture_height));
    }
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) SDL_DestroyTexture(texture_);
}

float GlyphAtlas::advance(char32_t cp) {
    if (!ok_) return 0;
    auto it = advances_.find(cp);
    if (it != advances_.end()) return static_cast<float>(it->second);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    TTF_Font* font = face_->at(pixelSize_);
    if (!font || TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    advances_[cp] = adv;
    return static_cast<float>(adv);
}

bool GlyphAtlas::resetTexture(int size) {
    if (texture_) SDL_DestroyTexture(texture_);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfH_ = 0;
    size_ = 0;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 size, size);
    if (!texture_) return false;
    // Cleared once, so that filtering at glyph edges samples transparency.
    std::vector<Uint32> zeros(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    SDL_UpdateTexture(texture_, nullptr, zeros.data(), size * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    size_ = size;
    return true;
}

bool GlyphAtlas::place(char32_t cp) {
    Glyph g;
    g.advance = static_cast<int>(advance(cp));
    TTF_Font* font = face_->at(pixelSize_);
    SDL_Surface* rendered =
        font ? TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!rendered) {
        glyphs_[cp] = g;  // no ink; nothing to draw
        return true;
    }
    SDL_Surface* argb = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? rendered
                            : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    bool placed = false;
    if (argb) {
        const int w = argb->w, h = argb->h;
        if (shelfX_ + w + kPadding > size_) {
            shelfY_ += shelfH_ + kPadding;
            shelfX_ = 0;
            shelfH_ = 0;
        }
        if (w + kPadding <= size_ && shelfY_ + h + kPadding <= size_) {
            g.src = SDL_Rect{shelfX_ + kPadding, shelfY_ + kPadding, w, h};
            SDL_UpdateTexture(texture_, &g.src, argb->pixels, argb->pitch);
            shelfX_ += w + kPadding;
            shelfH_ = std::max(shelfH_, h);
            glyphs_[cp] = g;
            placed = true;
        }
        if (argb != rendered) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(rendered);
    return placed;
}

bool GlyphAtlas::prepare(const std::vector<char32_t>& cps) {
    if (!ok_ || !renderer_) return false;
    if (!texture_ && !resetTexture(std::min(firstSize(pixelSize_), maxSize_))) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool all = true;
        for (char32_t cp : cps) {
            if (glyphs_.count(cp)) continue;
            if (!place(cp)) {
                all = false;
                break;
            }
        }
        if (all) return true;
        // Full: grow while the renderer allows, else start afresh with only
        // what this call needs.
        if (!resetTexture(std::min(size_ * 2, maxSize_))) return false;
    }
    return false;
}

const GlyphAtlas::Glyph* GlyphAtlas::find(char32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

}  // namespace frontends::sdl

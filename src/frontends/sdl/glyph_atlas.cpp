#include "frontends/sdl/glyph_atlas.h"

#include <algorithm>
#include <vector>

namespace frontends::sdl {
namespace {
constexpr int kPadding = 1;  // keeps neighbours out of a glyph's filtered edge
constexpr int kFirstSize = 512;
}  // namespace

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, const FontFile& font, int pixelSize)
    : renderer_(renderer), pixelSize_(std::max(1, pixelSize)) {
    font_ = TTF_OpenFontIndex(font.path.c_str(), pixelSize_, font.index);
    if (!font_) return;
    height_ = TTF_FontHeight(font_);
    if (renderer_) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
            maxSize_ =
                std::min(maxSize_, std::min(info.max_texture_width, info.max_texture_height));
    }
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (font_) TTF_CloseFont(font_);
}

float GlyphAtlas::advance(char32_t cp) {
    if (!font_) return 0;
    auto it = advances_.find(cp);
    if (it != advances_.end()) return static_cast<float>(it->second);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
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
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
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
    if (!font_ || !renderer_) return false;
    if (!texture_ && !resetTexture(std::min(kFirstSize, maxSize_))) return false;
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

#pragma once
// The glyphs of one font at one pixel size, rendered once with SDL_ttf into
// a texture, so that a label is drawn as one batch of textured quads.
// Without a renderer the atlas gives metrics only (the layout uses those).

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "frontends/sdl/font_file.h"

namespace frontends::sdl {

// One opened font file shared by the atlases of every size: opening the
// face (a large CJK collection) costs milliseconds, switching its size does
// not. Used from one thread at a time.
class FontFace {
public:
    explicit FontFace(const FontFile& font);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    // The face at a pixel size; null when the file would not open.
    TTF_Font* at(int pixelSize);

private:
    FontFile file_;
    TTF_Font* font_ = nullptr;
    int size_ = 0;
    bool tried_ = false;
    bool library_ = false;  // holds a start of the font library (a face opened ahead)
};

class GlyphAtlas {
public:
    struct Glyph {
        SDL_Rect src{};  // in the texture; empty for a letter that shows no ink
        int advance = 0;
    };

    // `renderer` may be null for a metrics-only atlas.
    GlyphAtlas(SDL_Renderer* renderer, std::shared_ptr<FontFace> face, int pixelSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool ok() const { return ok_; }
    int pixelSize() const { return pixelSize_; }
    int height() const { return height_; }
    float advance(char32_t codePoint);

    // Puts the glyphs into the texture. When the texture is full it grows (or,
    // at its largest, starts afresh), so every glyph of one call is present
    // afterwards; false only when they cannot all fit at once.
    bool prepare(const std::vector<char32_t>& codePoints);
    // A glyph put in by prepare(); null for one that is not there.
    const Glyph* find(char32_t codePoint) const;
    SDL_Texture* texture() const { return texture_; }
    int textureSize() const { return size_; }

private:
    bool place(char32_t codePoint);
    bool resetTexture(int size);

    SDL_Renderer* renderer_;
    std::shared_ptr<FontFace> face_;
    bool ok_ = false;
    int pixelSize_;
    int height_ = 0;
    SDL_Texture* texture_ = nullptr;
    int size_ = 0;
    int maxSize_ = 4096;
    // Shelf packing: glyphs left to right on rows of the tallest one.
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<char32_t, int> advances_;
};

}  // namespace frontends::sdl

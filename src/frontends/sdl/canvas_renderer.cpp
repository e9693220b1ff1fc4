#include "frontends/sdl/canvas_renderer.h"

#include <algorithm>
#include <cmath>

namespace frontends::sdl {
namespace {

// A rectangle of output pixels on whole pixels, its size from the size alone
// (so that something that moves, a shake, keeps its size).
SDL_Rect wholePixels(const engine::Rect& p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
            static_cast<int>(std::lround(p.w)), static_cast<int>(std::lround(p.h))};
}

// Fills of at least this many pixels that are seen through are copied from a
// flat picture (see fillRect).
constexpr float kSolidArea = 256.0f * 256.0f;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

}  // namespace

// The labels are laid out with the glyph atlases' metrics.
class CanvasRenderer::Metrics final : public FontMetrics {
public:
    explicit Metrics(CanvasRenderer& canvas) : canvas_(canvas) {}
    float advance(char32_t cp, int pixelSize) override { return canvas_.atlas(pixelSize).advance(cp); }
    float height(int pixelSize) override { return static_cast<float>(canvas_.atlas(pixelSize).height()); }

private:
    CanvasRenderer& canvas_;
};

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, FontFile font, std::filesystem::path assets)
    : renderer_(renderer),
      font_(std::make_shared<FontFace>(font)),
      metrics_(std::make_unique<Metrics>(*this)),
      pictures_(renderer, std::move(assets)) {
    SDL_RendererInfo info{};
    scalesPictures_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

CanvasRenderer::~CanvasRenderer() {
    if (cache_) SDL_DestroyTexture(cache_);
}

GlyphAtlas& CanvasRenderer::atlas(int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    atlasUsed_[pixelSize] = true;
    auto& slot = atlases_[pixelSize];
    if (!slot) slot = std::make_unique<GlyphAtlas>(renderer_, font_, pixelSize);
    return *slot;
}

void CanvasRenderer::dropUnusedAtlases() {
    for (auto it = atlases_.begin(); it != atlases_.end();) {
        if (!atlasUsed_[it->first])
            it = atlases_.erase(it);
        else
            ++it;
    }
    atlasUsed_.clear();
}

const std::vector<PlacedLetter>& CanvasRenderer::layoutOf(const engine::Label& label, float width,
                                                          float height) {
    return list_.layoutOf(label, width, height, *metrics_)->letters;
}

void CanvasRenderer::update(const engine::Engine& engine, const std::vector<CanvasLayer*>& layers) {
    list_.update(engine, layers, *metrics_);
}

void CanvasRenderer::draw(const Letterbox& box) {
    box_ = box;
    for (auto& [k, used] : atlasUsed_) used = false;
    const std::vector<DrawGroup>& groups = list_.now().groups;

    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const engine::Rect area = box.toPixels({0, 0, kCanvasWidth, kCanvasHeight});
    const SDL_Rect clip{static_cast<int>(area.x), static_cast<int>(area.y),
                        static_cast<int>(area.w), static_cast<int>(area.h)};
    // Nothing under the last opaque picture that covers the whole canvas can
    // show: drawing starts there (the rest is wasted fill, dear on the CPU).
    // The pictures about to be drawn are read together, before the opaque
    // test below would read the one under the rest alone: from the last
    // that spans the canvas, and under it only when that one lets it show.
    std::size_t spans = 0;
    for (std::size_t i = groups.size(); i-- > 0;)
        if (spansCanvas(groups[i])) {
            spans = i;
            break;
        }
    preparePictures(spans);
    std::size_t first = 0;
    for (std::size_t i = groups.size(); i-- > 0;)
        if (coversCanvas(groups[i])) {
            first = i;
            break;
        }
    if (first < spans) preparePictures(first);
    clearAround(clip, !groups.empty() && covers(groups[first], clip));
    SDL_RenderSetClipRect(renderer_, &clip);
    // While a line is revealed only its label changes from frame to frame:
    // what lies under it is drawn once into a picture of its own and copied.
    const std::size_t reveal = revealingGroup(first);
    if (reveal > first && drawUnderFromCache(first, reveal, clip)) first = reveal;
    for (std::size_t i = first; i < groups.size(); ++i) drawGroup(groups[i]);

    SDL_RenderSetClipRect(renderer_, nullptr);
    dropUnusedAtlases();
    // Only a frame of the window itself decides which sized copies stay: a
    // screenshot, drawn into a target at another size, would drop them all.
    if (scalesPictures_ && SDL_GetRenderTarget(renderer_) == nullptr) {
        // The pictures under the cached one were not asked for, yet show.
        for (const DrawGroup& g : groups)
            if (g.image != DrawGroup::kNone) {
                const DrawItem& image = list_.now().items[g.image];
                const SDL_Rect px = wholePixels(box_.toPixels(image.rect));
                pictures_.keep(image.picture, px.w, px.h);
            }
        pictures_.dropUnusedSizes();
    }
}

void CanvasRenderer::preparePictures(std::size_t first) {
    const DrawFrame& frame = list_.now();
    wants_.clear();
    for (std::size_t i = first; i < frame.groups.size(); ++i) {
        const std::size_t at = frame.groups[i].image;
        if (at == DrawGroup::kNone) continue;
        const DrawItem& image = frame.items[at];
        if (image.picture.empty() || image.colour.a == 0) continue;
        int w = 0, h = 0;
        if (scalesPictures_) {
            const SDL_Rect px = wholePixels(box_.toPixels(image.rect));
            if (px.w <= 0 || px.h <= 0) continue;
            w = px.w;
            h = px.h;
        }
        // Those drawn before cost a lookup each, frame after frame: no copy.
        if (pictures_.atHand(image.picture, w, h)) continue;
        wants_.push_back({image.picture, w, h});
    }
    if (wants_.empty()) return;
    // Meanwhile the labels' glyphs are rendered (the first time, the font opened).
    pictures_.prepare(wants_, [&] {
        for (std::size_t i = first; i < frame.groups.size(); ++i) {
            const std::size_t run = frame.groups[i].run;
            if (run == DrawGroup::kNone) continue;
            const TextRun& r = frame.runs[run];
            codePoints_.clear();
            for (const PlacedLetter& l : r.layout->letters)
                if (showsInk(l.codePoint)) codePoints_.push_back(l.codePoint);
            if (!codePoints_.empty())
                atlas(static_cast<int>(std::lround(r.fontSize * box_.scale))).prepare(codePoints_);
        }
    });
}

void CanvasRenderer::clearAround(const SDL_Rect& canvas, bool canvasCovered) {
    int w = 0, h = 0;
    if (!canvasCovered || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        SDL_RenderClear(renderer_);
        return;
    }
    // Only the bars: a picture is about to cover every pixel of the canvas.
    const SDL_Rect bars[] = {
        {0, 0, w, canvas.y},
        {0, canvas.y + canvas.h, w, h - canvas.y - canvas.h},
        {0, canvas.y, canvas.x, canvas.h},
        {canvas.x + canvas.w, canvas.y, w - canvas.x - canvas.w, canvas.h},
    };
    for (const SDL_Rect& r : bars)
        if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
}

SDL_Rect CanvasRenderer::letterBox(const TextRun& run, const PlacedLetter& l, const engine::Rect& rect) {
    GlyphAtlas& glyphs = atlas(static_cast<int>(std::lround(run.fontSize * box_.scale)));
    // A glyph's picture is its advance wide and the font's height tall, give
    // or take what overhangs: a quarter of a letter of room on every side.
    const int margin = std::max(2, glyphs.pixelSize() / 4);
    const int x = static_cast<int>(std::round(box_.x + (rect.x + l.x) * box_.scale));
    const int y = static_cast<int>(std::round(box_.y + (rect.y + l.y) * box_.scale));
    const int w = static_cast<int>(std::ceil(glyphs.advance(l.codePoint)));
    return {x - margin, y - margin, w + 2 * margin, glyphs.height() + 2 * margin};
}

void CanvasRenderer::letterBoxes(const DrawFrame& frame, std::size_t run, const engine::Rect& rect,
                                 const std::vector<std::uint32_t>* only, std::vector<SDL_Rect>& out) {
    const TextRun& r = frame.runs[run];
    const std::vector<PlacedLetter>& letters = r.layout->letters;
    if (only) {
        for (const std::uint32_t k : *only)
            if (showsInk(letters[k].codePoint)) out.push_back(letterBox(r, letters[k], rect));
        return;
    }
    for (const PlacedLetter& l : letters)
        if (showsInk(l.codePoint)) out.push_back(letterBox(r, l, rect));
}

Damage CanvasRenderer::damage(const Letterbox& box) {
    box_ = box;
    return damage_.update(list_, box,
                          [this](const DrawFrame& frame, std::size_t run, const engine::Rect& rect,
                                 const std::vector<std::uint32_t>* only, std::vector<SDL_Rect>& out) {
                              letterBoxes(frame, run, rect, only, out);
                          });
}

void CanvasRenderer::drawDamage(const Damage& damage, const Letterbox& box) {
    box_ = box;
    const std::vector<DrawGroup>& groups = list_.now().groups;
    for (const SDL_Rect& r : damage.rects) {
        clip_ = &r;
        SDL_RenderSetClipRect(renderer_, &r);
        std::size_t first = groups.size();
        for (std::size_t i = groups.size(); i-- > 0;)
            if (covers(groups[i], r)) {
                first = i;
                break;
            }
        if (first == groups.size()) {  // nothing opaque under all of it
            first = 0;
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &r);
        }
        for (std::size_t i = first; i < groups.size(); ++i) {
            const DrawGroup& g = groups[i];
            const SDL_Rect reach = [&] {
                const engine::Rect p = box_.toPixels(g.rect);
                return SDL_Rect{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                                static_cast<int>(std::ceil(p.w)) + 2, static_cast<int>(std::ceil(p.h)) + 2};
            }();
            // A label's letters may run past its rectangle and a layer
            // draws where it likes: both are always asked, and skip what
            // lies outside the clip.
            if (g.layer || g.run != DrawGroup::kNone || SDL_HasIntersection(&reach, &r)) drawGroup(g);
        }
    }
    clip_ = nullptr;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void CanvasRenderer::drawGroup(const DrawGroup& g) {
    const DrawFrame& frame = list_.now();
    for (std::size_t i = g.begin; i < g.end; ++i) {
        const DrawItem& item = frame.items[i];
        switch (item.kind) {
            case DrawItem::Kind::Fill:
                fillRect(item.rect, item.colour);
                break;
            case DrawItem::Kind::Picture:
                drawPicture(item.picture, item.rect, item.colour);
                break;
            case DrawItem::Kind::Text:
                drawLetters(frame.runs[item.run], item.rect);
                break;
            case DrawItem::Kind::Quad:
                fillQuad(item.corners, item.colour);
                break;
        }
    }
}

std::size_t CanvasRenderer::revealingGroup(std::size_t first) const {
    const std::vector<DrawGroup>& groups = list_.now().groups;
    for (std::size_t i = groups.size(); i-- > first;)
        if (groups[i].revealing) return i;
    return first;
}

std::uint64_t CanvasRenderer::lookOf(std::size_t first, std::size_t end, std::uint64_t key) const {
    const std::vector<DrawGroup>& groups = list_.now().groups;
    key = mix(key, end - first);
    for (std::size_t i = first; i < end; ++i) {
        key = mix(key, reinterpret_cast<std::uintptr_t>(groups[i].source));
        key = mix(key, groups[i].look);
        key = mix(key, groups[i].alphaLook);
    }
    return key;
}

bool CanvasRenderer::drawUnderFromCache(std::size_t first, std::size_t end, const SDL_Rect& clip) {
    // Only when drawing straight into the window (a screenshot draws into a
    // target of its own).
    if (SDL_GetRenderTarget(renderer_) != nullptr) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;

    // Everything that decides how the groups under the label are drawn.
    std::uint64_t key = 0xCBF29CE484222325ull;
    key = mix(key, static_cast<std::uint64_t>(w) << 32 | static_cast<std::uint64_t>(h));
    key = mix(key, static_cast<std::uint64_t>(clip.x) << 32 | static_cast<std::uint32_t>(clip.y));
    key = mix(key, static_cast<std::uint64_t>(clip.w) << 32 | static_cast<std::uint32_t>(clip.h));
    key = lookOf(first, end, key);
    // A look seen for the first time is drawn straight: the first frame of a
    // page, and every frame of a change under the line (a picture fading),
    // would pay for a cache that the next frame does not use.
    if (!(cacheValid_ && key == cacheKey_) && key != lastUnder_) {
        lastUnder_ = key;
        return false;
    }

    if (!cache_ || cacheW_ != w || cacheH_ != h) {
        if (cache_) SDL_DestroyTexture(cache_);
        cache_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        cacheW_ = w;
        cacheH_ = h;
        cacheValid_ = false;
        if (!cache_) return false;
    }
    if (!cacheValid_ || key != cacheKey_) {
        if (SDL_SetRenderTarget(renderer_, cache_) != 0) return false;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &clip);
        const std::vector<DrawGroup>& groups = list_.now().groups;
        for (std::size_t i = first; i < end; ++i) drawGroup(groups[i]);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, &clip);
        cacheKey_ = key;
        cacheValid_ = true;
    }
    SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, cache_, &clip, &clip);
    return true;
}

bool CanvasRenderer::covers(const DrawGroup& g, const SDL_Rect& area) {
    if (g.image == DrawGroup::kNone) return false;
    const DrawItem& image = list_.now().items[g.image];
    if (image.colour.a != 255) return false;
    // The whole pixels it fills.
    const engine::Rect p = box_.toPixels(image.rect);
    const float x0 = std::ceil(p.x), y0 = std::ceil(p.y);
    const float x1 = std::floor(p.x + p.w), y1 = std::floor(p.y + p.h);
    if (static_cast<float>(area.x) < x0 || static_cast<float>(area.y) < y0 ||
        static_cast<float>(area.x + area.w) > x1 || static_cast<float>(area.y + area.h) > y1)
        return false;
    const std::string& picture = image.picture;
    return picture.empty() || !pictures_.present(picture) || pictures_.opaque(picture);
}

bool CanvasRenderer::spansCanvas(const DrawGroup& g) const {
    if (g.image == DrawGroup::kNone) return false;
    const DrawItem& image = list_.now().items[g.image];
    if (image.colour.a != 255) return false;
    const engine::Rect r = image.rect;
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= kCanvasWidth && r.y + r.h >= kCanvasHeight;
}

bool CanvasRenderer::coversCanvas(const DrawGroup& g) {
    if (!spansCanvas(g)) return false;
    const std::string& picture = list_.now().items[g.image].picture;
    if (picture.empty()) return true;
    // A missing picture is drawn as an opaque rectangle of its colour.
    return !pictures_.present(picture) || pictures_.opaque(picture);
}

void CanvasRenderer::fillRect(const engine::Rect& rect, const DrawnColour& colour) {
    const Uint8 a = colour.a;
    if (a == 0) return;
    const engine::Rect p = box_.toPixels(rect);
    const Uint8 r = colour.r, g = colour.g, b = colour.b;
    if (scalesPictures_ && a < 255 && p.w * p.h >= kSolidArea) {
        // A large see-through fill (a fade over the screen) is cheaper on the
        // CPU as a copy of a flat picture at an alpha than filled pixel by
        // pixel.
        const SDL_Rect dst = wholePixels(p);
        if (SDL_Texture* t = pictures_.solid(r, g, b, dst.w, dst.h)) {
            SDL_SetTextureAlphaMod(t, a);
            SDL_RenderCopy(renderer_, t, nullptr, &dst);
            return;
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    if (scalesPictures_) {
        // On the same whole pixels as a picture in its place.
        const SDL_Rect dst = wholePixels(p);
        SDL_RenderFillRect(renderer_, &dst);
        return;
    }
    const SDL_FRect dst{p.x, p.y, p.w, p.h};
    SDL_RenderFillRectF(renderer_, &dst);
}

void CanvasRenderer::drawPicture(const std::string& picture, const engine::Rect& rect,
                                 const DrawnColour& colour) {
    const Uint8 a = colour.a;
    if (a == 0) return;
    const engine::Rect p = box_.toPixels(rect);
    if (scalesPictures_) {
        // On whole pixels, from the copy made at this very size.
        const SDL_Rect dst = wholePixels(p);
        SDL_Texture* t = picture.empty() ? nullptr : pictures_.sized(picture, dst.w, dst.h);
        if (!t) {
            if (picture.empty() || !pictures_.present(picture)) fillRect(rect, colour);
            return;
        }
        SDL_SetTextureColorMod(t, colour.r, colour.g, colour.b);
        SDL_SetTextureAlphaMod(t, a);
        // An opaque picture drawn whole is copied, not blended pixel by pixel.
        SDL_SetTextureBlendMode(t, a == 255 && pictures_.opaque(picture) ? SDL_BLENDMODE_NONE
                                                                         : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
        return;
    }
    SDL_Texture* t = picture.empty() ? nullptr : pictures_.get(picture);
    if (!t) {
        fillRect(rect, colour);
        return;
    }
    const SDL_FRect dst{p.x, p.y, p.w, p.h};
    SDL_SetTextureColorMod(t, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(t, a);
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
}

void CanvasRenderer::fillQuad(const std::array<engine::Vec2, 4>& corners, const DrawnColour& colour) {
    const Uint8 a = colour.a;
    if (a == 0) return;
    const SDL_Color c{colour.r, colour.g, colour.b, a};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 p = corners[static_cast<std::size_t>(i)];
        v[i] = {{box_.x + p.x * box_.scale, box_.y + p.y * box_.scale}, c, {0, 0}};
    }
    const int order[] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, order, 6);
}

void CanvasRenderer::drawLetters(const TextRun& run, const engine::Rect& rect) {
    const std::vector<PlacedLetter>& letters = run.layout->letters;
    if (letters.empty()) return;

    GlyphAtlas& glyphs = atlas(static_cast<int>(std::lround(run.fontSize * box_.scale)));
    codePoints_.clear();
    for (std::size_t k = 0; k < letters.size(); ++k)
        if (run.alpha[k] > 0) codePoints_.push_back(letters[k].codePoint);
    if (codePoints_.empty() || !glyphs.prepare(codePoints_)) return;

    const float size = static_cast<float>(glyphs.textureSize());
    vertices_.clear();
    indices_.clear();
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const Uint8 a = run.alpha[k];
        if (a == 0) continue;
        const PlacedLetter& l = letters[k];
        const GlyphAtlas::Glyph* glyph = glyphs.find(l.codePoint);
        if (!glyph || glyph->src.w == 0) continue;
        // Whole pixels: the glyph was rendered at this very size.
        const float x = std::round(box_.x + (rect.x + l.x) * box_.scale);
        const float y = std::round(box_.y + (rect.y + l.y) * box_.scale);
        const float w = static_cast<float>(glyph->src.w), h = static_cast<float>(glyph->src.h);
        if (clip_) {
            const SDL_Rect quad{static_cast<int>(x), static_cast<int>(y), glyph->src.w, glyph->src.h};
            if (!SDL_HasIntersection(&quad, clip_)) continue;
        }
        const float u0 = static_cast<float>(glyph->src.x) / size;
        const float v0 = static_cast<float>(glyph->src.y) / size;
        const float u1 = u0 + w / size, v1 = v0 + h / size;
        const SDL_Color c{run.colour.r, run.colour.g, run.colour.b, a};
        const int base = static_cast<int>(vertices_.size());
        vertices_.push_back({{x, y}, c, {u0, v0}});
        vertices_.push_back({{x + w, y}, c, {u1, v0}});
        vertices_.push_back({{x + w, y + h}, c, {u1, v1}});
        vertices_.push_back({{x, y + h}, c, {u0, v1}});
        for (int k2 : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k2);
    }
    if (vertices_.empty()) return;
    // One draw call for the whole label.
    SDL_RenderGeometry(renderer_, glyphs.texture(), vertices_.data(),
                       static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

}  // namespace frontends::sdl

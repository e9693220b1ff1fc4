#include "frontends/sdl/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "frontends/drawing/letter_visibility.h"

namespace frontends::sdl {
namespace {

float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
Uint8 byteOf(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f));
}

// A rectangle of output pixels on whole pixels, its size from the size alone
// (so that something that moves, a shake, keeps its size).
SDL_Rect wholePixels(const engine::Rect& p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
            static_cast<int>(std::lround(p.w)), static_cast<int>(std::lround(p.h))};
}

// Fills of at least this many pixels that are seen through are copied from a
// flat picture (see fillRect).
constexpr float kSolidArea = 256.0f * 256.0f;

// A label whose line is being revealed letter by letter.
bool revealsLine(const engine::Object& o) {
    const auto* fader = o.getComponent<engine::LetterFader>();
    return fader && fader->live() && o.getComponent<engine::Label>();
}

bool showsInk(char32_t cp) {
    return cp > U' ' && cp != U'\u3000' && cp != U'\u00A0';
}

}  // namespace

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, FontFile font, std::filesystem::path assets)
    : renderer_(renderer),
      font_(std::make_shared<FontFace>(font)),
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
    TextStyle style{label.fontSize(), label.lineSpacing(), label.align(), label.lineBreaking(), width,
                    label.phraseBreaking(), label.middle(), label.middle() ? height : 0};
    CachedLayout& c = layouts_[&label];
    c.used = true;
    style.lineHeight = c.style.lineHeight;  // the font's, set below
    if (c.letters.empty() || c.text != label.text() || !(c.style == style)) {
        // Laid out with the metrics of the canvas size, so that lines break
        // alike in every window and in screenshots.
        GlyphAtlas& metrics = atlas(static_cast<int>(std::lround(style.fontSize)));
        const float unit = style.fontSize / static_cast<float>(metrics.pixelSize());
        style.lineHeight = style.middle ? static_cast<float>(metrics.height()) * unit : 0;
        c.text = label.text();
        c.style = style;
        c.letters =
            layoutText(c.text, style, [&](char32_t cp) { return metrics.advance(cp) * unit; });
        c.boxesValid = false;
    }
    return c.letters;
}

void CanvasRenderer::draw(const engine::Engine& engine, const Letterbox& box,
                          const std::vector<CanvasLayer*>& layers) {
    box_ = box;
    for (auto& [k, used] : atlasUsed_) used = false;
    for (auto& [k, c] : layouts_) c.used = false;

    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const engine::Rect area = box.toPixels({0, 0, kCanvasWidth, kCanvasHeight});
    const SDL_Rect clip{static_cast<int>(area.x), static_cast<int>(area.y),
                        static_cast<int>(area.w), static_cast<int>(area.h)};
    // Nothing under the last opaque picture that covers the whole canvas can
    // show: drawing starts there (the rest is wasted fill, dear on the CPU).
    collectDrawList(engine);
    // The pictures about to be drawn are read together, before the opaque
    // test below would read the one under the rest alone: from the last
    // that spans the canvas, and under it only when that one lets it show.
    std::size_t spans = 0;
    for (std::size_t i = drawList_.size(); i-- > 0;)
        if (spansCanvas(*drawList_[i])) {
            spans = i;
            break;
        }
    preparePictures(spans);
    std::size_t first = 0;
    for (std::size_t i = drawList_.size(); i-- > 0;)
        if (coversCanvas(*drawList_[i])) {
            first = i;
            break;
        }
    if (first < spans) preparePictures(first);
    clearAround(clip, !drawList_.empty() && covers(*drawList_[first], clip));
    SDL_RenderSetClipRect(renderer_, &clip);
    // While a line is revealed only its label changes from frame to frame:
    // what lies under it is drawn once into a picture of its own and copied.
    const std::size_t reveal = revealingLabel(first);
    if (reveal > first && drawUnderFromCache(first, reveal, clip)) first = reveal;
    for (std::size_t i = first; i < drawList_.size(); ++i) drawObject(*drawList_[i]);
    for (CanvasLayer* layer : layers) layer->draw(*this);

    SDL_RenderSetClipRect(renderer_, nullptr);
    std::erase_if(layouts_, [](const auto& kv) { return !kv.second.used; });
    dropUnusedAtlases();
    // Only a frame of the window itself decides which sized copies stay: a
    // screenshot, drawn into a target at another size, would drop them all.
    if (scalesPictures_ && SDL_GetRenderTarget(renderer_) == nullptr) {
        // The pictures under the cached one were not asked for, yet show.
        for (const engine::Object* o : drawList_)
            if (const auto* image = o->getComponent<engine::Image>(); image && image->live()) {
                const SDL_Rect px = wholePixels(box_.toPixels(o->worldRect()));
                pictures_.keep(image->picture(), px.w, px.h);
            }
        pictures_.dropUnusedSizes();
    }
}

void CanvasRenderer::preparePictures(std::size_t first) {
    wants_.clear();
    for (std::size_t i = first; i < drawList_.size(); ++i) {
        const auto* image = drawList_[i]->getComponent<engine::Image>();
        if (!image || !image->live() || image->picture().empty() || byteOf(image->color().a) == 0)
            continue;
        int w = 0, h = 0;
        if (scalesPictures_) {
            const SDL_Rect px = wholePixels(box_.toPixels(drawList_[i]->worldRect()));
            if (px.w <= 0 || px.h <= 0) continue;
            w = px.w;
            h = px.h;
        }
        // Those drawn before cost a lookup each, frame after frame: no copy.
        if (pictures_.atHand(image->picture(), w, h)) continue;
        wants_.push_back({image->picture(), w, h});
    }
    if (wants_.empty()) return;
    // Meanwhile the labels' letters are laid out and their glyphs rendered
    // (the first time, the font opened).
    pictures_.prepare(wants_, [&] {
        for (std::size_t i = first; i < drawList_.size(); ++i) {
            const engine::Object& o = *drawList_[i];
            const auto* label = o.getComponent<engine::Label>();
            if (!label || !label->live()) continue;
            const std::vector<PlacedLetter>& letters = layoutOf(*label, o.worldRect().w, o.worldRect().h);
            codePoints_.clear();
            for (const PlacedLetter& l : letters)
                if (showsInk(l.codePoint)) codePoints_.push_back(l.codePoint);
            if (!codePoints_.empty())
                atlas(static_cast<int>(std::lround(label->fontSize() * box_.scale))).prepare(codePoints_);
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

void CanvasRenderer::collectDrawList(const engine::Engine& engine) {
    drawList_.clear();
    engine.forEachObject([this](engine::Object& o) {
        if (o.activeInHierarchy()) drawList_.push_back(&o);
    });
}

Damage CanvasRenderer::damage(const engine::Engine& engine, const Letterbox& box,
                              const std::vector<CanvasLayer*>& layers) {
    box_ = box;
    collectDrawList(engine);
    layerStates_.clear();
    for (const CanvasLayer* l : layers) layerStates_.push_back({l->revision(), l->area()});
    if (watchSteady_) {
        // Everything but the revealing label, and the layers.
        const std::size_t n = drawList_.size();
        const std::size_t r = revealingLabel(0);
        const bool revealing = r < n && revealsLine(*drawList_[r]);
        std::uint64_t key = 0xCBF29CE484222325ull ^ n;
        key = revealing ? lookOf(r + 1, n, lookOf(0, r, key)) : lookOf(0, n, key);
        for (const LayerState& l : layerStates_) key = (key ^ (l.revision + (l.area ? 1 : 0))) * 0x100000001B3ull;
        steady_ = lookValid_ && key == lastLook_;
        lastLook_ = key;
        lookValid_ = true;
    }
    return damage_.update(drawList_, box, layerStates_,
                          [this](const engine::Label& label, const engine::Rect& rect,
                                 std::vector<LetterBox>& out) { letterBoxes(label, rect, out); });
}

void CanvasRenderer::letterBoxes(const engine::Label& label, const engine::Rect& rect,
                                 std::vector<LetterBox>& out) {
    const std::vector<PlacedLetter>& letters = layoutOf(label, rect.w, rect.h);
    if (letters.empty()) return;
    CachedLayout& cached = layouts_[&label];
    const std::array<float, 6> key{rect.x, rect.y, rect.w, box_.x, box_.y, box_.scale};
    if (cached.boxesValid && cached.boxesFor == key) {
        out.insert(out.end(), cached.boxes.begin(), cached.boxes.end());
        return;
    }
    const std::size_t from = out.size();
    GlyphAtlas& glyphs = atlas(static_cast<int>(std::lround(label.fontSize() * box_.scale)));
    // A glyph's picture is its advance wide and the font's height tall, give
    // or take what overhangs: a quarter of a letter of room on every side.
    const int margin = std::max(2, glyphs.pixelSize() / 4);
    for (const PlacedLetter& l : letters) {
        if (!showsInk(l.codePoint)) continue;
        const int x = static_cast<int>(std::round(box_.x + (rect.x + l.x) * box_.scale));
        const int y = static_cast<int>(std::round(box_.y + (rect.y + l.y) * box_.scale));
        const int w = static_cast<int>(std::ceil(glyphs.advance(l.codePoint)));
        out.push_back({l.index, {x - margin, y - margin, w + 2 * margin, glyphs.height() + 2 * margin}});
    }
    cached.boxes.assign(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    cached.boxesFor = key;
    cached.boxesValid = true;
}

void CanvasRenderer::drawDamage(const Damage& damage, const Letterbox& box,
                                const std::vector<CanvasLayer*>& layers) {
    box_ = box;
    for (const SDL_Rect& r : damage.rects) {
        clip_ = &r;
        SDL_RenderSetClipRect(renderer_, &r);
        std::size_t first = drawList_.size();
        for (std::size_t i = drawList_.size(); i-- > 0;)
            if (covers(*drawList_[i], r)) {
                first = i;
                break;
            }
        if (first == drawList_.size()) {  // nothing opaque under all of it
            first = 0;
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &r);
        }
        for (std::size_t i = first; i < drawList_.size(); ++i) {
            const SDL_Rect reach = [&] {
                const engine::Rect p = box_.toPixels(drawList_[i]->worldRect());
                return SDL_Rect{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                                static_cast<int>(std::ceil(p.w)) + 2, static_cast<int>(std::ceil(p.h)) + 2};
            }();
            // A label's letters may run past its rectangle: labels are
            // always asked, and skip the letters outside the clip.
            if (drawList_[i]->getComponent<engine::Label>() || SDL_HasIntersection(&reach, &r))
                drawObject(*drawList_[i]);
        }
        for (CanvasLayer* layer : layers) layer->draw(*this);
    }
    clip_ = nullptr;
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void CanvasRenderer::drawObject(engine::Object& o) {
    const engine::Rect rect = o.worldRect();
    // A picture first, so that an object's own label and slider show on it.
    if (auto* image = o.getComponent<engine::Image>(); image && image->live())
        drawPicture(image->picture(), rect, image->color());
    if (auto* slider = o.getComponent<engine::Slider>(); slider && slider->live())
        drawSlider(*slider, rect);
    if (auto* label = o.getComponent<engine::Label>(); label && label->live())
        drawLabel(o, *label, rect);
}

namespace {
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }
std::uint64_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}  // namespace

std::size_t CanvasRenderer::revealingLabel(std::size_t first) const {
    for (std::size_t i = drawList_.size(); i-- > first;)
        if (revealsLine(*drawList_[i])) return i;
    return first;
}

std::uint64_t CanvasRenderer::lookOf(std::size_t first, std::size_t end, std::uint64_t key) const {
    key = mix(key, end - first);
    for (std::size_t i = first; i < end; ++i) {
        const engine::Object& o = *drawList_[i];
        key = mix(key, reinterpret_cast<std::uintptr_t>(&o));
        const engine::Rect r = o.worldRect();
        key = mix(key, bitsOf(r.x) << 32 | bitsOf(r.y));
        key = mix(key, bitsOf(r.w) << 32 | bitsOf(r.h));
        if (const auto* i2 = o.getComponent<engine::Image>(); i2 && i2->live()) {
            const engine::Color c = i2->color();
            key = mix(key, std::uint64_t{byteOf(c.r)} << 24 | std::uint64_t{byteOf(c.g)} << 16 |
                               std::uint64_t{byteOf(c.b)} << 8 | byteOf(c.a));
        }
        if (const auto* l = o.getComponent<engine::Label>(); l && l->live()) key = mix(key, l->revision() + 1);
        if (const auto* sl = o.getComponent<engine::Slider>(); sl && sl->live())
            key = mix(key, sl->revision() + 7);
    }
    return key;
}

bool CanvasRenderer::drawUnderFromCache(std::size_t first, std::size_t end, const SDL_Rect& clip) {
    // Only when drawing straight into the window (a screenshot draws into a
    // target of its own).
    if (SDL_GetRenderTarget(renderer_) != nullptr) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;

    // Everything that decides how the objects under the label are drawn.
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
        for (std::size_t i = first; i < end; ++i) drawObject(*drawList_[i]);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, &clip);
        cacheKey_ = key;
        cacheValid_ = true;
    }
    SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, cache_, &clip, &clip);
    return true;
}

bool CanvasRenderer::covers(const engine::Object& o, const SDL_Rect& area) {
    const auto* image = o.getComponent<engine::Image>();
    if (!image || !image->live() || byteOf(image->color().a) != 255) return false;
    // The whole pixels it fills.
    const engine::Rect p = box_.toPixels(o.worldRect());
    const float x0 = std::ceil(p.x), y0 = std::ceil(p.y);
    const float x1 = std::floor(p.x + p.w), y1 = std::floor(p.y + p.h);
    if (static_cast<float>(area.x) < x0 || static_cast<float>(area.y) < y0 ||
        static_cast<float>(area.x + area.w) > x1 || static_cast<float>(area.y + area.h) > y1)
        return false;
    const std::string& picture = image->picture();
    return picture.empty() || !pictures_.present(picture) || pictures_.opaque(picture);
}

bool CanvasRenderer::spansCanvas(const engine::Object& o) {
    const auto* image = o.getComponent<engine::Image>();
    if (!image || !image->live() || byteOf(image->color().a) != 255) return false;
    const engine::Rect r = o.worldRect();
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= kCanvasWidth && r.y + r.h >= kCanvasHeight;
}

bool CanvasRenderer::coversCanvas(const engine::Object& o) {
    if (!spansCanvas(o)) return false;
    const std::string& picture = o.getComponent<engine::Image>()->picture();
    if (picture.empty()) return true;
    // A missing picture is drawn as an opaque rectangle of its colour.
    return !pictures_.present(picture) || pictures_.opaque(picture);
}

void CanvasRenderer::fillRect(const engine::Rect& rect, const engine::Color& color) {
    const Uint8 a = byteOf(color.a);
    if (a == 0) return;
    const engine::Rect p = box_.toPixels(rect);
    const Uint8 r = byteOf(color.r), g = byteOf(color.g), b = byteOf(color.b);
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
                                 const engine::Color& color) {
    const Uint8 a = byteOf(color.a);
    if (a == 0) return;
    const engine::Rect p = box_.toPixels(rect);
    if (scalesPictures_) {
        // On whole pixels, from the copy made at this very size.
        const SDL_Rect dst = wholePixels(p);
        SDL_Texture* t = picture.empty() ? nullptr : pictures_.sized(picture, dst.w, dst.h);
        if (!t) {
            if (picture.empty() || !pictures_.present(picture)) fillRect(rect, color);
            return;
        }
        SDL_SetTextureColorMod(t, byteOf(color.r), byteOf(color.g), byteOf(color.b));
        SDL_SetTextureAlphaMod(t, a);
        // An opaque picture drawn whole is copied, not blended pixel by pixel.
        SDL_SetTextureBlendMode(t, a == 255 && pictures_.opaque(picture) ? SDL_BLENDMODE_NONE
                                                                         : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
        return;
    }
    SDL_Texture* t = picture.empty() ? nullptr : pictures_.get(picture);
    if (!t) {
        fillRect(rect, color);
        return;
    }
    const SDL_FRect dst{p.x, p.y, p.w, p.h};
    SDL_SetTextureColorMod(t, byteOf(color.r), byteOf(color.g), byteOf(color.b));
    SDL_SetTextureAlphaMod(t, a);
    SDL_RenderCopyF(renderer_, t, nullptr, &dst);
}

void CanvasRenderer::drawSlider(const engine::Slider& slider, const engine::Rect& rect) {
    const engine::Color fill = slider.fillColor();
    fillRect(rect, {0.15f, 0.15f, 0.15f, 0.6f * clamp01(fill.a)});
    const float span = slider.max() - slider.min();
    const float part = span > 0 ? clamp01((slider.value() - slider.min()) / span) : 0.0f;
    if (part > 0) fillRect({rect.x, rect.y, rect.w * part, rect.h}, fill);
}

void CanvasRenderer::drawLabel(const engine::Object& o, const engine::Label& label,
                               const engine::Rect& rect) {
    const std::vector<PlacedLetter>& letters = layoutOf(label, rect.w, rect.h);
    drawLetters(letters, rect, label.fontSize(), label.color(), LetterVisibility::of(o));
}

void CanvasRenderer::drawText(std::u16string_view text, const engine::Rect& rect, float fontSize,
                              engine::Label::Align align, const engine::Color& color) {
    const TextStyle style{fontSize, 1.25f, align, true, rect.w, true};
    GlyphAtlas& metrics = atlas(static_cast<int>(std::lround(fontSize)));
    const float unit = fontSize / static_cast<float>(metrics.pixelSize());
    const auto letters =
        layoutText(text, style, [&](char32_t cp) { return metrics.advance(cp) * unit; });
    drawLetters(letters, rect, fontSize, color, LetterVisibility{});
}

void CanvasRenderer::fillQuad(const std::array<engine::Vec2, 4>& corners, const engine::Color& color) {
    const Uint8 a = byteOf(color.a);
    if (a == 0) return;
    const SDL_Color c{byteOf(color.r), byteOf(color.g), byteOf(color.b), a};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 p = corners[static_cast<std::size_t>(i)];
        v[i] = {{box_.x + p.x * box_.scale, box_.y + p.y * box_.scale}, c, {0, 0}};
    }
    const int order[] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, order, 6);
}

void CanvasRenderer::drawLetters(const std::vector<PlacedLetter>& letters, const engine::Rect& rect,
                                 float fontSize, const engine::Color& color,
                                 const LetterVisibility& visibility) {
    const float labelAlpha = clamp01(color.a);
    if (letters.empty()) return;

    GlyphAtlas& glyphs = atlas(static_cast<int>(std::lround(fontSize * box_.scale)));
    codePoints_.clear();
    for (const PlacedLetter& l : letters)
        if (showsInk(l.codePoint) && visibility.alpha(l.index, labelAlpha) > 0)
            codePoints_.push_back(l.codePoint);
    if (codePoints_.empty() || !glyphs.prepare(codePoints_)) return;

    const float size = static_cast<float>(glyphs.textureSize());
    const Uint8 r = byteOf(color.r), g = byteOf(color.g), b = byteOf(color.b);
    vertices_.clear();
    indices_.clear();
    for (const PlacedLetter& l : letters) {
        if (!showsInk(l.codePoint)) continue;
        const Uint8 a = byteOf(visibility.alpha(l.index, labelAlpha));
        if (a == 0) continue;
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
        const SDL_Color c{r, g, b, a};
        const int base = static_cast<int>(vertices_.size());
        vertices_.push_back({{x, y}, c, {u0, v0}});
        vertices_.push_back({{x + w, y}, c, {u1, v0}});
        vertices_.push_back({{x + w, y + h}, c, {u1, v1}});
        vertices_.push_back({{x, y + h}, c, {u0, v1}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    }
    if (vertices_.empty()) return;
    // One draw call for the whole label.
    SDL_RenderGeometry(renderer_, glyphs.texture(), vertices_.data(),
                       static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

}  // namespace frontends::sdl

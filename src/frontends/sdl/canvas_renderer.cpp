#include "frontends/sdl/canvas_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/slider.h"
#include "frontends/sdl/letter_visibility.h"

namespace frontends::sdl {
namespace {

float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
Uint8 byteOf(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f));
}

bool showsInk(char32_t cp) {
    return cp > U' ' && cp != U'\u3000' && cp != U'\u00A0';
}

}  // namespace

CanvasRenderer::CanvasRenderer(SDL_Renderer* renderer, FontFile font, std::filesystem::path assets)
    : renderer_(renderer), font_(std::move(font)), pictures_(renderer, std::move(assets)) {}

CanvasRenderer::~CanvasRenderer() = default;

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

const std::vector<PlacedLetter>& CanvasRenderer::layoutOf(const engine::Label& label, float width) {
    TextStyle style{label.fontSize(), label.lineSpacing(), label.align(), label.lineBreaking(),
                    width};
    CachedLayout& c = layouts_[&label];
    c.used = true;
    if (c.letters.empty() || c.text != label.text() || !(c.style == style)) {
        // Laid out with the metrics of the canvas size, so that lines break
        // alike in every window and in screenshots.
        GlyphAtlas& metrics = atlas(static_cast<int>(std::lround(style.fontSize)));
        const float unit = style.fontSize / static_cast<float>(metrics.pixelSize());
        c.text = label.text();
        c.style = style;
        c.letters =
            layoutText(c.text, style, [&](char32_t cp) { return metrics.advance(cp) * unit; });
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
    SDL_RenderClear(renderer_);
    const engine::Rect area = box.toPixels({0, 0, kCanvasWidth, kCanvasHeight});
    const SDL_Rect clip{static_cast<int>(area.x), static_cast<int>(area.y),
                        static_cast<int>(area.w), static_cast<int>(area.h)};
    SDL_RenderSetClipRect(renderer_, &clip);

    // Nothing under the last opaque picture that covers the whole canvas can
    // show: drawing starts there (the rest is wasted fill, dear on the CPU).
    drawList_.clear();
    engine.forEachObject([this](engine::Object& o) {
        if (o.activeInHierarchy()) drawList_.push_back(&o);
    });
    std::size_t first = 0;
    for (std::size_t i = drawList_.size(); i-- > 0;)
        if (coversCanvas(*drawList_[i])) {
            first = i;
            break;
        }
    for (std::size_t i = first; i < drawList_.size(); ++i) drawObject(*drawList_[i]);
    for (CanvasLayer* layer : layers) layer->draw(*this);

    SDL_RenderSetClipRect(renderer_, nullptr);
    std::erase_if(layouts_, [](const auto& kv) { return !kv.second.used; });
    dropUnusedAtlases();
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

bool CanvasRenderer::coversCanvas(const engine::Object& o) {
    const auto* image = o.getComponent<engine::Image>();
    if (!image || !image->live() || byteOf(image->color().a) != 255) return false;
    const engine::Rect r = o.worldRect();
    if (r.x > 0 || r.y > 0 || r.x + r.w < kCanvasWidth || r.y + r.h < kCanvasHeight) return false;
    const std::string& picture = image->picture();
    if (picture.empty()) return true;
    // A missing picture is drawn as an opaque rectangle of its colour.
    return !pictures_.get(picture) || pictures_.opaque(picture);
}

void CanvasRenderer::fillRect(const engine::Rect& rect, const engine::Color& color) {
    const Uint8 a = byteOf(color.a);
    if (a == 0) return;
    const engine::Rect p = box_.toPixels(rect);
    const SDL_FRect dst{p.x, p.y, p.w, p.h};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, byteOf(color.r), byteOf(color.g), byteOf(color.b), a);
    SDL_RenderFillRectF(renderer_, &dst);
}

void CanvasRenderer::drawPicture(const std::string& picture, const engine::Rect& rect,
                                 const engine::Color& color) {
    const Uint8 a = byteOf(color.a);
    if (a == 0) return;
    SDL_Texture* t = picture.empty() ? nullptr : pictures_.get(picture);
    if (!t) {
        fillRect(rect, color);
        return;
    }
    const engine::Rect p = box_.toPixels(rect);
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
    const engine::Color color = label.color();
    const float labelAlpha = clamp01(color.a);
    const std::vector<PlacedLetter>& letters = layoutOf(label, rect.w);
    if (letters.empty()) return;
    const LetterVisibility visibility = LetterVisibility::of(o);

    GlyphAtlas& glyphs = atlas(static_cast<int>(std::lround(label.fontSize() * box_.scale)));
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

#include "frontends/sdl/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/slider.h"
#include "frontends/drawing/letter_visibility.h"

namespace frontends::sdl {
namespace {

float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
std::uint64_t byteOf(float v) { return static_cast<std::uint64_t>(std::lround(clamp01(v) * 255.0f)); }
std::uint64_t drawnColour(const engine::Color& c) {
    return byteOf(c.r) << 24 | byteOf(c.g) << 16 | byteOf(c.b) << 8 | byteOf(c.a);
}
std::uint64_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

// The whole pixels a canvas rectangle touches.
SDL_Rect pixelsOf(const Letterbox& box, const engine::Rect& canvas) {
    const engine::Rect p = box.toPixels(canvas);
    const int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
    const int x1 = static_cast<int>(std::ceil(p.x + p.w)), y1 = static_cast<int>(std::ceil(p.y + p.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect canvasPixels(const Letterbox& box) {
    return pixelsOf(box, {0, 0, kCanvasWidth, kCanvasHeight});
}

bool sameObject(const std::weak_ptr<const engine::Object>& a,
                const std::weak_ptr<const engine::Object>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void mergeRects(std::vector<SDL_Rect>& rects, std::size_t max) {
    std::erase_if(rects, [](const SDL_Rect& r) { return empty(r); });
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                // Touching counts: two rectangles side by side are one.
                const SDL_Rect grown{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
                if (SDL_HasIntersection(&grown, &rects[j])) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
    if (rects.size() > max) {
        SDL_Rect all{};
        for (const SDL_Rect& r : rects) all = unite(all, r);
        rects.assign(1, all);
    }
}

void FrameDamage::record(engine::Object& o, Drawn& d, const Letterbox& box,
                         const LetterGeometry& letters) {
    d.object = o.weak_from_this();
    d.raw = &o;
    const engine::Rect rect = o.worldRect();
    d.bounds = pixelsOf(box, rect);
    std::uint64_t look = 0xCBF29CE484222325ull;
    look = mix(look, bitsOf(rect.x) << 32 | bitsOf(rect.y));
    look = mix(look, bitsOf(rect.w) << 32 | bitsOf(rect.h));
    if (const auto* i = o.getComponent<engine::Image>(); i && i->live()) {
        look = mix(look, 1);
        look = mix(look, std::hash<std::string_view>{}(i->picture()));
        look = mix(look, drawnColour(i->color()));
    }
    if (const auto* s = o.getComponent<engine::Slider>(); s && s->live()) {
        look = mix(look, 2);
        look = mix(look, s->revision());
        look = mix(look, drawnColour(s->fillColor()));
    }
    d.hasLetters = false;
    d.letterAlpha.clear();
    d.letters.clear();
    if (const auto* l = o.getComponent<engine::Label>(); l && l->live()) {
        look = mix(look, 3);
        look = mix(look, std::hash<std::u16string_view>{}(l->text()));
        look = mix(look, bitsOf(l->fontSize()) << 32 | bitsOf(l->lineSpacing()));
        look = mix(look, static_cast<std::uint64_t>(l->align()) << 1 | (l->lineBreaking() ? 1 : 0));
        look = mix(look, drawnColour(l->color()));
        d.hasLetters = true;
        letters(*l, rect, d.letters);
        const LetterVisibility visibility = LetterVisibility::of(o);
        const float labelAlpha = clamp01(l->color().a);
        d.letterAlpha.reserve(d.letters.size());
        for (const LetterBox& b : d.letters) {
            d.letterAlpha.push_back(
                static_cast<std::uint8_t>(byteOf(visibility.alpha(b.index, labelAlpha))));
            d.bounds = unite(d.bounds, b.box);
        }
    }
    d.look = look;
}

Damage FrameDamage::update(const std::vector<engine::Object*>& drawList, const Letterbox& box,
                           const std::vector<LayerState>& layers, const LetterGeometry& letters) {
    now_.resize(drawList.size());
    for (std::size_t i = 0; i < drawList.size(); ++i) record(*drawList[i], now_[i], box, letters);

    Damage damage;
    const bool sameBox = box.x == box_.x && box.y == box_.y && box.scale == box_.scale;
    if (!valid_ || !sameBox || layers.size() != layers_.size()) damage.whole = true;

    if (!damage.whole) {
        // Matched in order, with no allocation: each object is looked for
        // from the last match on; one found before it was drawn in another
        // order.
        matched_.assign(last_.size(), false);
        std::size_t next = 0;
        for (const Drawn& n : now_) {
            std::size_t i = next;
            while (i < last_.size() && !(last_[i].raw == n.raw && sameObject(last_[i].object, n.object)))
                ++i;
            if (i == last_.size()) {
                for (std::size_t k = 0; k < next && !damage.whole; ++k)
                    if (last_[k].raw == n.raw && sameObject(last_[k].object, n.object)) damage.whole = true;
                if (damage.whole) break;
                damage.rects.push_back(n.bounds);  // new
                continue;
            }
            next = i + 1;
            matched_[i] = true;
            const Drawn& o = last_[i];
            const bool sameBounds = o.bounds.x == n.bounds.x && o.bounds.y == n.bounds.y &&
                                    o.bounds.w == n.bounds.w && o.bounds.h == n.bounds.h;
            if (!sameBounds || o.look != n.look || o.letters.size() != n.letters.size()) {
                damage.rects.push_back(o.bounds);
                damage.rects.push_back(n.bounds);
                continue;
            }
            for (std::size_t k = 0; k < n.letters.size(); ++k)
                if (o.letterAlpha[k] != n.letterAlpha[k]) {
                    damage.rects.push_back(o.letters[k].box);
                    damage.rects.push_back(n.letters[k].box);
                }
        }
        if (!damage.whole)
            for (std::size_t i = 0; i < last_.size(); ++i)
                if (!matched_[i]) damage.rects.push_back(last_[i].bounds);  // gone
        for (std::size_t i = 0; i < layers.size() && !damage.whole; ++i) {
            if (layers[i].revision == layers_[i].revision) continue;
            for (const auto& area : {layers_[i].area, layers[i].area})
                if (area) damage.rects.push_back(pixelsOf(box, *area));
        }
    }

    std::swap(now_, last_);
    layers_ = layers;
    box_ = box;
    valid_ = true;

    if (damage.whole) {
        damage.rects.clear();
        return damage;
    }
    // Nothing outside the canvas is drawn.
    const SDL_Rect canvas = canvasPixels(box);
    for (SDL_Rect& r : damage.rects) {
        SDL_Rect inside{};
        if (!SDL_IntersectRect(&r, &canvas, &inside)) inside = {};
        r = inside;
    }
    mergeRects(damage.rects, kMaxRects);
    double area = 0;
    for (const SDL_Rect& r : damage.rects) area += static_cast<double>(r.w) * r.h;
    if (area > kWholeShare * static_cast<double>(canvas.w) * canvas.h) {
        damage.whole = true;
        damage.rects.clear();
    }
    return damage;
}

}  // namespace frontends::sdl

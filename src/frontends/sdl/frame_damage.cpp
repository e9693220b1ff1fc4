/*
 * Turns the changes between a draw list's last two frames into a few output rectangles to redraw,
 * or into the whole output. The changed groups' bounds are collected, clipped to the canvas,
 * merged and then measured against it. The letterbox and the valid flag carry over from one update
 * to the next.
 */
#include "frontends/sdl/frame_damage.h"

#include <algorithm>
#include <cmath>

namespace frontends::sdl {
namespace {

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// An empty side gives the other back unchanged, so a running union can start from {}.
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
    // Rounded outward, so that partly covered pixels count: x 10.4 with width 5.2 ends at 15.6 and
    // gives x0 10, x1 16, width 6.
    const int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
    const int x1 = static_cast<int>(std::ceil(p.x + p.w)), y1 = static_cast<int>(std::ceil(p.y + p.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void mergeRects(std::vector<SDL_Rect>& rects, std::size_t max) {
    std::erase_if(rects, [](const SDL_Rect& r) { return empty(r); });
    // A union can reach a rectangle already passed over, so each merge restarts the scan. Each
    // merge also removes one rectangle, so the loop ends.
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

SDL_Rect FrameDamage::bounds(const DrawFrame& frame, std::size_t group, const LetterBoxes& letters) {
    const DrawGroup& g = frame.groups[group];
    if (!g.hasRect) return {};
    SDL_Rect b = pixelsOf(box_, g.rect);
    // A layer draws inside its area; an object's letters may run past its rectangle.
    if (g.layer || g.run == DrawGroup::kNone) return b;
    // The callback appends to the vector it is given, so the previous group's boxes must go first.
    boxes_.clear();
    letters(frame, g.run, g.rect, nullptr, boxes_);
    for (const SDL_Rect& r : boxes_) b = unite(b, r);
    return b;
}

Damage FrameDamage::update(const DrawList& list, const Letterbox& box, const LetterBoxes& letters) {
    Damage damage;
    const bool sameBox = box.x == box_.x && box.y == box_.y && box.scale == box_.scale;
    const DrawChanges& changes = list.changes();
    damage.whole = !valid_ || !sameBox || changes.whole;
    // Stored before bounds() reads it. Past the early return the box is unchanged, so it places
    // the last frame's groups correctly too.
    box_ = box;
    valid_ = true;
    if (damage.whole) return damage;

    const DrawFrame& now = list.now();
    const DrawFrame& last = list.last();
    for (const DrawChange& c : changes.list) {
        switch (c.kind) {
            case DrawChange::Kind::Added:
                damage.rects.push_back(bounds(now, c.now, letters));
                break;
            case DrawChange::Kind::Gone:
                damage.rects.push_back(bounds(last, c.last, letters));
                break;
            case DrawChange::Kind::Changed:
                damage.rects.push_back(bounds(last, c.last, letters));
                damage.rects.push_back(bounds(now, c.now, letters));
                break;
            case DrawChange::Kind::Letters: {
                // The letters stand where they stood: only their alpha changed.
                const DrawGroup& g = now.groups[c.now];
                letters(now, g.run, g.rect, &c.letters, damage.rects);
                break;
            }
        }
    }

    // Nothing outside the canvas is drawn.
    const SDL_Rect canvas = pixelsOf(box, {0, 0, kCanvasWidth, kCanvasHeight});
    for (SDL_Rect& r : damage.rects) {
        SDL_Rect inside{};
        // A rectangle wholly outside becomes empty and mergeRects() drops it, so it cannot stretch
        // a union.
        if (!SDL_IntersectRect(&r, &canvas, &inside)) inside = {};
        r = inside;
    }
    mergeRects(damage.rects, kMaxRects);
    // Merged rectangles no longer overlap, so no pixel is counted twice. On a canvas of 1000 by
    // 500 pixels, more than 300,000 damaged pixels make it whole.
    double area = 0;
    for (const SDL_Rect& r : damage.rects) area += static_cast<double>(r.w) * r.h;
    if (area > kWholeShare * static_cast<double>(canvas.w) * canvas.h) {
        damage.whole = true;
        damage.rects.clear();
    }
    return damage;
}

}  // namespace frontends::sdl

#pragma once
// Where a frame's picture differs from the last one drawn, as rectangles of
// output pixels, so that a frame that looks like the last is not drawn at
// all and one where a letter or two changed redraws and presents only them.
//
// It reads what the draw list says changed (frontends/drawing/draw_list.h)
// and places it on the output: a group that came, went or looks otherwise
// damages the pixels it may touch before and after (its rectangle and its
// letters' boxes), a group whose letters alone changed (a line being
// revealed) only those letters' boxes.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "frontends/drawing/draw_list.h"
#include "frontends/drawing/letterbox.h"

namespace frontends::sdl {

struct Damage {
    bool any() const { return whole || !rects.empty(); }
    bool whole = false;           // the whole output
    std::vector<SDL_Rect> rects;  // else these, apart, inside the canvas
};

class FrameDamage {
public:
    // The output pixels the letters of `frame`'s run `run` placed in `rect`
    // may touch: each letter that shows ink, or only those at `only`.
    using LetterBoxes = std::function<void(const DrawFrame& frame, std::size_t run, const engine::Rect& rect,
                                           const std::vector<std::uint32_t>* only, std::vector<SDL_Rect>& out)>;

    // The damage of the list's last update on an output in `box`. The first
    // time, after invalidate() and when the letterbox changes, the whole
    // output is damaged.
    Damage update(const DrawList& list, const Letterbox& box, const LetterBoxes& letters);
    void invalidate() { valid_ = false; }

    // More rectangles than this are merged into their bounds; damage over
    // this share of the canvas is taken as the whole.
    static constexpr std::size_t kMaxRects = 6;
    static constexpr double kWholeShare = 0.6;

private:
    SDL_Rect bounds(const DrawFrame& frame, std::size_t group, const LetterBoxes& letters);

    Letterbox box_;
    bool valid_ = false;
    std::vector<SDL_Rect> boxes_;
};

// Merges overlapping and touching rectangles; beyond `max` of them, all
// into one.
void mergeRects(std::vector<SDL_Rect>& rects, std::size_t max);

}  // namespace frontends::sdl

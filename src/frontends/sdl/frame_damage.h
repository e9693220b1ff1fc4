#pragma once
// Where a frame's picture differs from the last one drawn, as rectangles of
// output pixels, so that a frame that looks like the last is not drawn at
// all and one where a letter or two changed redraws and presents only them.
//
// Per drawn object, in drawing order, it keeps the pixels the object may
// touch and everything that decides how it looks (its picture and drawn
// colour, slider state, a label's text, style and colour); a label also
// keeps the drawn alpha of each letter, so a line being revealed damages
// only the letters whose alpha changed. Colours count as drawn: clamped to
// 0..1 and in 8 bits, so a fade that runs on below 0 damages nothing.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/label.h"
#include "engine/object.h"
#include "frontends/drawing/letterbox.h"

namespace frontends::sdl {

struct Damage {
    bool any() const { return whole || !rects.empty(); }
    bool whole = false;           // the whole output
    std::vector<SDL_Rect> rects;  // else these, apart, inside the canvas
};

// A letter of a label as drawn: its raw position and the pixels it may touch.
struct LetterBox {
    std::size_t index;
    SDL_Rect box;
};

// What a layer over the scene draws now: its revision and the canvas area it
// covers (nullopt: nothing).
struct LayerState {
    std::uint64_t revision = 0;
    std::optional<engine::Rect> area;
};

class FrameDamage {
public:
    // The letters of a label at its world rectangle, in output pixels.
    using LetterGeometry =
        std::function<void(const engine::Label&, const engine::Rect&, std::vector<LetterBox>&)>;

    // Compares the objects about to be drawn (active, in drawing order) with
    // the frame last recorded, and records them. The first time, after
    // invalidate() and when the letterbox changes, the whole output is
    // damaged.
    Damage update(const std::vector<engine::Object*>& drawList, const Letterbox& box,
                  const std::vector<LayerState>& layers, const LetterGeometry& letters);
    void invalidate() { valid_ = false; }

    // More rectangles than this are merged into their bounds; damage over
    // this share of the canvas is taken as the whole.
    static constexpr std::size_t kMaxRects = 6;
    static constexpr double kWholeShare = 0.6;

private:
    struct Drawn {
        std::weak_ptr<const engine::Object> object;  // tells a reused address apart
        const engine::Object* raw = nullptr;
        SDL_Rect bounds{};
        std::uint64_t look = 0;
        bool hasLetters = false;
        std::vector<std::uint8_t> letterAlpha;
        std::vector<LetterBox> letters;
    };

    void record(engine::Object& o, Drawn& d, const Letterbox& box, const LetterGeometry& letters);

    std::vector<Drawn> last_, now_;
    std::vector<bool> matched_;
    std::vector<LayerState> layers_;
    Letterbox box_;
    bool valid_ = false;
};

// Merges overlapping and touching rectangles; beyond `max` of them, all
// into one.
void mergeRects(std::vector<SDL_Rect>& rects, std::size_t max);

}  // namespace frontends::sdl

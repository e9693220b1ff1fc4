#pragma once
// Tells a tap from a drag for the pointer of both front-ends (a mouse's left
// button, a finger), in canvas pixels. A press does nothing by itself; it is
// decided when let go: within the slop of where it went down (and never
// farther on the way) it is a tap at the press point, else a vertical drag
// from the press point by the distance it went down (negative: up). A
// downward swipe on the text box is such a drag. Deciding on release is what
// keeps a swipe from also tapping where it began. Only the first pointer
// counts while it is down; a cancelled press (the system took the touch)
// does nothing.

#include <optional>
#include <vector>

#include "engine/engine.h"
#include "frontends/layers/canvas_layer.h"

namespace frontends {

class Gesture {
public:
    // Less than this many canvas pixels from the press point is no drag.
    static constexpr float kSlop = 40.0f;

    struct Action {
        enum class Kind { Tap, Drag };
        Kind kind;
        float x, y;      // the press point
        float dy = 0;    // a drag's vertical distance
    };

    // A press at a canvas point; ignored while another is down.
    void press(int pointer, engine::Vec2 at);
    // The pointer moved (a front-end that hears no motion need not call it).
    void move(int pointer, engine::Vec2 at);
    // Let go: what the press was, if it was this pointer's.
    std::optional<Action> release(int pointer, engine::Vec2 at);
    void cancel(int pointer);
    bool down() const { return down_; }

private:
    bool beyondSlop(engine::Vec2 at) const;

    bool down_ = false;
    bool dragged_ = false;
    int pointer_ = 0;
    engine::Vec2 from_;
};

// Carries out a decided gesture as both front-ends do: a tap goes through
// deliverTap; a drag goes to the game's reader input unless a layer covers
// the scene. Returns whether a drag scrolled or opened something.
bool deliverGesture(engine::Engine& engine, const std::vector<CanvasLayer*>& layers,
                    const Gesture::Action& action);

}  // namespace frontends

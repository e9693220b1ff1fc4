// The recogniser both front-ends share: what a press, its moves and its
// release add up to.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "frontends/layers/gesture.h"

using frontends::Gesture;
using Kind = Gesture::Action::Kind;

namespace {

// One pointer event in canvas points. A cancel carries coordinates only to fill the struct; they
// are not passed on.
struct Step {
    enum class Op { Press, Move, Release, Cancel } op;
    int pointer;
    float x, y;
};
using Op = Step::Op;

// A case is judged by its last release alone, so results of earlier releases in the same case go
// unchecked.
struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<Gesture::Action> expected;  // of the last release; none: nothing
};

// The table pins the slop at 40 points: 39 away is still a tap, 40 is a drag. A drag's last number
// is the release's y minus the press's y, so 1500 - 1300 gives 200, and a purely sideways drag
// gives 0. Once a move has gone beyond the slop the press stays a drag, even when it is released
// only 10 points from where it began.
const Case kCases[] = {
    {"a still press and release taps where it went down",
     {{Op::Press, 0, 500, 1400}, {Op::Release, 0, 500, 1400}},
     Gesture::Action{Kind::Tap, 500, 1400}},
    {"a little wobble within the slop is still a tap, at the press point",
     {{Op::Press, 0, 500, 1400}, {Op::Move, 0, 520, 1420}, {Op::Release, 0, 510, 1430}},
     Gesture::Action{Kind::Tap, 500, 1400}},
    {"a downward swipe is a drag from the press point and never a tap",
     {{Op::Press, 0, 500, 1300}, {Op::Move, 0, 500, 1380}, {Op::Release, 0, 505, 1500}},
     Gesture::Action{Kind::Drag, 500, 1300, 200}},
    {"an upward drag has a negative distance",
     {{Op::Press, 0, 500, 1300}, {Op::Release, 0, 500, 1000}},
     Gesture::Action{Kind::Drag, 500, 1300, -300}},
    {"a drag beyond the slop that comes back is no tap",
     {{Op::Press, 0, 500, 1300}, {Op::Move, 0, 500, 1500}, {Op::Release, 0, 500, 1310}},
     Gesture::Action{Kind::Drag, 500, 1300, 10}},
    {"without moves (the window hears none) the release alone decides",
     {{Op::Press, 0, 500, 1300}, {Op::Release, 0, 500, 1339}},
     Gesture::Action{Kind::Tap, 500, 1300}},
    {"exactly the slop away is a drag",
     {{Op::Press, 0, 500, 1300}, {Op::Release, 0, 500, 1340}},
     Gesture::Action{Kind::Drag, 500, 1300, 40}},
    {"a sideways drag is no tap either",
     {{Op::Press, 0, 200, 1300}, {Op::Release, 0, 600, 1300}},
     Gesture::Action{Kind::Drag, 200, 1300, 0}},
    {"a release off the canvas (negative canvas points) ends the drag there",
     {{Op::Press, 0, 500, 100}, {Op::Release, 0, 500, -60}},
     Gesture::Action{Kind::Drag, 500, 100, -160}},
    {"a cancelled press does nothing when its pointer is let go",
     {{Op::Press, 3, 500, 1300}, {Op::Cancel, 3, 0, 0}, {Op::Release, 3, 500, 1300}},
     std::nullopt},
    {"a release of another pointer does nothing",
     {{Op::Press, 1, 500, 1300}, {Op::Release, 2, 500, 1300}},
     std::nullopt},
    {"a second finger neither moves nor ends the first one's press",
     {{Op::Press, 1, 500, 1300}, {Op::Press, 2, 100, 100}, {Op::Move, 2, 100, 900},
      {Op::Release, 2, 100, 900}, {Op::Release, 1, 500, 1300}},
     Gesture::Action{Kind::Tap, 500, 1300}},
    {"a cancel of another pointer leaves the press",
     {{Op::Press, 1, 500, 1300}, {Op::Cancel, 2, 0, 0}, {Op::Release, 1, 500, 1300}},
     Gesture::Action{Kind::Tap, 500, 1300}},
    {"a release with nothing pressed does nothing",
     {{Op::Release, 0, 500, 1300}},
     std::nullopt},
    {"after one gesture the next begins afresh",
     {{Op::Press, 0, 500, 1300}, {Op::Move, 0, 500, 1600}, {Op::Release, 0, 500, 1600},
      {Op::Press, 0, 300, 300}, {Op::Release, 0, 300, 300}},
     Gesture::Action{Kind::Tap, 300, 300}},
};

TEST(Gesture, TellsTapsFromDrags) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh recogniser for each case keeps a press left over from one row out of the next.
        Gesture g;
        std::optional<Gesture::Action> last;
        for (const Step& s : c.steps) {
            switch (s.op) {
                case Op::Press: g.press(s.pointer, {s.x, s.y}); break;
                case Op::Move: g.move(s.pointer, {s.x, s.y}); break;
                // Overwritten by every release, also with nothing. In the second-finger case the
                // release of pointer 2 yields nothing and that of pointer 1 then yields the tap.
                case Op::Release: last = g.release(s.pointer, {s.x, s.y}); break;
                case Op::Cancel: g.cancel(s.pointer); break;
            }
        }
        // Both sides must agree here before either is dereferenced below.
        ASSERT_EQ(last.has_value(), c.expected.has_value());
        if (!last) continue;
        EXPECT_EQ(last->kind, c.expected->kind);
        EXPECT_FLOAT_EQ(last->x, c.expected->x);
        EXPECT_FLOAT_EQ(last->y, c.expected->y);
        // Tap rows leave the distance out, so a tap must report the value it has by default, even
        // in the wobble row, where the release is 30 points lower than the press.
        EXPECT_FLOAT_EQ(last->dy, c.expected->dy);
        // A finished gesture leaves no pointer held, which is what lets the next press begin
        // afresh.
        EXPECT_FALSE(g.down());
    }
}

}  // namespace

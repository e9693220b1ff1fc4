// Where a frame differs from the last, as the draw list's changes placed on
// the output: nothing for an idle frame, the old and new place of whatever
// changed, a revealed letter's own box.
#include "frontends/sdl/frame_damage.h"

#include "frontends/drawing/draw_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "sdl/sdl_test_support.h"
#include "support/engine_fixture.h"

namespace {

namespace sdl = frontends::sdl;

// Every letter as wide as its size; the font as tall.
struct EvenMetrics final : frontends::FontMetrics {
    // The character is ignored, so layouts come out the same on any machine and need no font
    // installed.
    float advance(char32_t, int size) override { return static_cast<float>(size); }
    float height(int size) override { return static_cast<float>(size); }
};

// A strip over the scene: a flat fill of its area, while it has one.
struct Strip final : frontends::CanvasLayer {
    // The tests raise this whenever they change the area, and leave it alone to stand for a strip
    // that has not changed.
    std::uint64_t rev = 0;
    // Empty while the strip is not shown.
    std::optional<engine::Rect> at;
    std::uint64_t revision() const override { return rev; }
    std::optional<engine::Rect> area() const override { return at; }
    void draw(frontends::LayerCanvas& c) override {
        if (at) c.fillRect(*at, {0.2f, 0.2f, 0.2f, 1});
    }
};

// Letters 10 pixels apart along the top of the label's rectangle, by their
// position in the run (the letterbox is the canvas at 1:1).
void gridLetters(const frontends::DrawFrame&, std::size_t, const engine::Rect& rect,
                 const std::vector<std::uint32_t>* only, std::vector<SDL_Rect>& out,
                 std::size_t count) {
    // Position 2 of a label at x 40 gives 40 + 10 * 2 = 60, a box 10 pixels square.
    auto box = [&](std::size_t i) {
        return SDL_Rect{static_cast<int>(rect.x) + 10 * static_cast<int>(i), static_cast<int>(rect.y), 10, 10};
    };
    // A null list means the whole run; otherwise just the positions in it are placed.
    if (only)
        for (std::uint32_t k : *only) out.push_back(box(k));
    else
        for (std::size_t i = 0; i < count; ++i) out.push_back(box(i));
}

// Runs an engine through the draw list and the tracker as a frame would, with one strip as the
// layer. It shares its name with the result type, which is why that one is written sdl::Damage.
class Damage {
public:
    explicit Damage(engine::Engine& e) : engine_(e) {}
    // Each call stands for one frame drawn. It returns what changed since the call before and
    // records the new state, so a second call with nothing changed returns no damage. The defaults
    // are no strip and the canvas at 1:1.
    sdl::Damage update(std::uint64_t layerRevision = 0,
                       std::optional<engine::Rect> layerArea = std::nullopt,
                       const frontends::Letterbox& box = frontends::Letterbox::canvas()) {
        strip.rev = layerRevision;
        strip.at = layerArea;
        // The strip has to be set before this, since the list asks it for its revision and area
        // here. The tracker then works from the list's changes, so this order matters.
        list.update(engine_, {&strip}, metrics);
        return tracker.update(list, box,
                              [](const frontends::DrawFrame& frame, std::size_t run, const engine::Rect& rect,
                                 const std::vector<std::uint32_t>* only, std::vector<SDL_Rect>& out) {
                                  gridLetters(frame, run, rect, only, out, frame.runs[run].layout->letters.size());
                              });
    }
    EvenMetrics metrics;
    Strip strip;
    // The list and the tracker live as long as the test, because a frame is compared with the one
    // they recorded before.
    frontends::DrawList list;
    sdl::FrameDamage tracker;

private:
    // Held by reference: the engine must outlive this object, so the tests declare their fixture
    // first.
    engine::Engine& engine_;
};

engine::Object& find(engine::Engine& e, const char* name) {
    engine::Object* o = e.find(name);
    if (!o) ADD_FAILURE() << name;
    return *o;
}

// True when a single rectangle contains r, or the whole output is damaged. The parts are not added
// up: an r split between two rectangles counts as not covered.
bool covers(const sdl::Damage& d, const SDL_Rect& r) {
    if (d.whole) return true;
    for (const SDL_Rect& x : d.rects) {
        SDL_Rect both;
        if (SDL_IntersectRect(&x, &r, &both) && both.w == r.w && both.h == r.h) return true;
    }
    return false;
}

TEST(FrameDamage, AFrameThatLooksLikeTheLastDamagesNothing) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Overlay");
    Damage d(f.engine);
    EXPECT_TRUE(d.update().whole) << "the first frame is drawn whole";
    for (int i = 0; i < 3; ++i) {
        // The engine does run a frame here, so the test covers idle running and not merely asking
        // twice.
        f.engine.frame(1.0f / 60);
        EXPECT_FALSE(d.update().any()) << "idle frame " << i;
    }
    const sdl::Damage banner = d.update(1, engine::Rect{0, 1800, 1080, 120});
    ASSERT_EQ(banner.rects.size(), 1u) << "a layer that changed damages its area";
    EXPECT_TRUE(covers(banner, {0, 1800, 1080, 120}));
    EXPECT_FALSE(d.update(1, engine::Rect{0, 1800, 1080, 120}).any());
    EXPECT_TRUE(covers(d.update(2, std::nullopt), {0, 1800, 1080, 120}))
        << "and where it was when it goes";
    // The next call repeats the revision and the missing area, so a whole redraw can come only
    // from this.
    d.tracker.invalidate();
    EXPECT_TRUE(d.update(2).whole);
}

TEST(FrameDamage, EveryVisibleChangeDamagesWhereTheObjectWasAndIs) {
    struct Change {
        const char* what;
        std::function<void(engine::Engine&)> apply;
        // Each of these must be covered. Damage beyond them does not fail the test.
        std::vector<SDL_Rect> damaged;
    };
    // The second place is shared by two objects, Later and Kept, so it serves the cases for both.
    const SDL_Rect swatch{0, 1000, 100, 100}, kept{800, 1000, 100, 100};
    const Change changes[] = {
        {"image colour",
         [](engine::Engine& e) {
             find(e, "FadeOut").getComponent<engine::Image>()->setColor({0, 0, 0, 0.6f});
         },
         {{0, 0, 1080, 960}}},
        {"object switched off", [](engine::Engine& e) { find(e, "Later").setActive(false); }, {kept}},
        {"object switched on",
         [](engine::Engine& e) {
             // Not found by name while inactive: reach it through the scene.
             e.forEachObject([](engine::Object& o) {
                 if (o.name() == "Hidden") o.setActive(true);
             });
         },
         {{500, 1000, 100, 100}}},
        {"offset", [](engine::Engine& e) { find(e, "Swatch").setOffset({3, 0}); },
         {swatch, {3, 1000, 100, 100}}},
        {"picture disabled",
         [](engine::Engine& e) { find(e, "Swatch").getComponent<engine::Image>()->setEnabled(false); },
         {swatch}},
        {"slider value",
         [](engine::Engine& e) { find(e, "Progress").getComponent<engine::Slider>()->setValue(2); },
         {{0, 1200, 400, 40}}},
        {"a label added",
         [](engine::Engine& e) { find(e, "Swatch").addComponent<engine::Label>()->setText("あ"); },
         {swatch}},
        {"an object destroyed", [](engine::Engine& e) { e.destroy(find(e, "Kept")); }, {kept}},
    };
    // A new engine for each change, so that no case sees what an earlier one did.
    for (const Change& c : changes) {
        testsupport::EngineFixture f;
        sdltest::show(f.engine, "Overlay");
        Damage d(f.engine);
        // Takes up the first frame, which is damaged whole; without this each check on covered
        // places would pass for that reason alone.
        d.update();
        c.apply(f.engine);
        // For the offset case this must hold both places, x 0 to 100 and x 3 to 103: the old one
        // to clear the picture and the new one to draw it.
        const sdl::Damage damage = d.update();
        EXPECT_TRUE(damage.any()) << c.what;
        for (const SDL_Rect& r : c.damaged) EXPECT_TRUE(covers(damage, r)) << c.what;
        EXPECT_FALSE(d.update().any()) << c.what << ", once recorded";
    }
    // The same screen loaded afresh: every object is new, and draws as the
    // one before it did, so nothing needs drawing again.
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Overlay");
    Damage d(f.engine);
    d.update();
    f.engine.loadScreen("Overlay");
    f.engine.frame(1.0f / 60);
    // The objects differ but what they draw does not, so the comparison has to be of the drawing
    // and not of object identity.
    const sdl::Damage reloaded = d.update();
    EXPECT_FALSE(reloaded.whole);
    EXPECT_FALSE(reloaded.any()) << "the same screen loaded afresh";
}

TEST(FrameDamage, ARevealedLetterDamagesItsOwnBoxOnly) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Letters");
    Damage d(f.engine);
    auto& line = find(f.engine, "Line");  // letters at x 40, 50, 60, ... y 100
    auto* limiter = line.addComponent<engine::LetterLimiter>();
    // The limiter is in place before the first update, so the later damage comes from the count
    // alone.
    limiter->setCount(2);
    d.update();
    // Going from 2 to 3 reveals position 2, whose box starts at 40 + 10 * 2 = 60.
    limiter->setCount(3);
    sdl::Damage damage = d.update();
    ASSERT_FALSE(damage.whole);
    ASSERT_EQ(damage.rects.size(), 1u);
    EXPECT_EQ(damage.rects[0].x, 60);
    EXPECT_EQ(damage.rects[0].w, 10);
    limiter->setCount(3);
    EXPECT_FALSE(d.update().any()) << "the same count again";

    auto* fader = line.addComponent<engine::LetterFader>();
    // Position 1 was already shown and now changes opacity; its box starts at x 50. Adding the
    // fader must not damage the other letters.
    fader->set(1, 100);
    damage = d.update();
    ASSERT_EQ(damage.rects.size(), 1u) << "the fader's letter";
    EXPECT_EQ(damage.rects[0].x, 50);

    line.getComponent<engine::Label>()->setText("いいい");
    EXPECT_TRUE(covers(d.update(), {40, 100, 1000, 200})) << "new text: the whole label";
}

TEST(FrameDamage, AMovementDamagesUntilItEndsAndAFadePastZeroDamagesNothing) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Overlay");
    Damage d(f.engine);
    d.update();
    f.engine.tweens().shake(find(f.engine, "Swatch"), 20.0f, 20.0f, 0.05f);
    f.engine.frame(1.0f / 60);
    EXPECT_TRUE(covers(d.update(), {0, 1000, 100, 100})) << "a frame of the shake";
    // With the frame above this makes seven of 1/60, about 0.117 seconds, more than the 0.05 given
    // to the shake.
    for (int i = 0; i < 6; ++i) f.engine.frame(1.0f / 60);
    // Takes up the swatch's return to its place, so that the next call shows whether anything
    // still moves.
    d.update();
    EXPECT_FALSE(d.update().any()) << "after the shake";

    auto* fade = find(f.engine, "FadeOut").getComponent<engine::Image>();
    // Zero is recorded first. The negative values that follow are drawn as 0 too, so a fade that
    // runs on below zero costs no redraw.
    fade->setColor({0, 0, 0, 0});
    d.update();
    for (float a : {-0.1f, -0.5f, -3.0f}) {
        fade->setColor({0, 0, 0, a});
        EXPECT_FALSE(d.update().any()) << "alpha " << a << " draws as 0";
    }
}

TEST(FrameDamage, ObjectsDrawnInAnotherOrderOrAnotherLetterboxDamageTheWhole) {
    testsupport::EngineFixture f;
    sdltest::show(f.engine, "Overlay");
    Damage d(f.engine);
    d.update();
    EXPECT_FALSE(d.update().any());
    // Kept objects are drawn after the screen's: the swatch moves to the end.
    f.engine.keepAcrossLoads(find(f.engine, "Swatch"));
    // A new order can change which object is on top wherever two overlap, so the whole output is
    // drawn again.
    EXPECT_TRUE(d.update().whole);
    EXPECT_FALSE(d.update().any());
    // Nothing in the scene has changed, but at another scale each object lands elsewhere on the
    // output.
    EXPECT_TRUE(d.update(0, std::nullopt, frontends::Letterbox::fit(540, 960)).whole) << "another letterbox";
}

TEST(FrameDamage, RectanglesThatMeetAreMergedAndTooManyBecomeOne) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> in;
        // Compared index by index, so the order of the result matters as well as its contents.
        std::vector<SDL_Rect> out;
    };
    // Sharing an edge is enough to merge. In the chain the first two lie apart until the third, x
    // 9 to 31, joins them into x 0 to 40. Four separate ones exceed the limit of 3 and become
    // their bounding box, x 0 to 31.
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"side by side", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
        {"a chain", {{0, 0, 10, 10}, {30, 0, 10, 10}, {9, 0, 22, 5}}, {{0, 0, 40, 10}}},
        {"empty ones dropped", {{0, 0, 0, 10}, {5, 5, 10, 10}}, {{5, 5, 10, 10}}},
        {"too many",
         {{0, 0, 1, 1}, {10, 0, 1, 1}, {20, 0, 1, 1}, {30, 0, 1, 1}},
         {{0, 0, 31, 1}}},
    };
    for (const Case& c : cases) {
        // Merging works in place, so the case's input is copied.
        std::vector<SDL_Rect> rects = c.in;
        sdl::mergeRects(rects, 3);
        // Fatal, since the loop below indexes the expected list by the result's size.
        ASSERT_EQ(rects.size(), c.out.size()) << c.what;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].x, c.out[i].x) << c.what;
            EXPECT_EQ(rects[i].y, c.out[i].y) << c.what;
            EXPECT_EQ(rects[i].w, c.out[i].w) << c.what;
            EXPECT_EQ(rects[i].h, c.out[i].h) << c.what;
        }
    }
}

}  // namespace

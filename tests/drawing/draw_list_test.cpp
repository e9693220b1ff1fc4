// The scene walked into the draw list: which items each object and layer
// makes, and what each kind of change to the scene reports (nothing for an
// idle frame, one letter for a step of a reveal, a colour alone for a fade).
#include "frontends/drawing/draw_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/label.h"
#include "engine/letter_effects.h"
#include "engine/slider.h"
#include "support/engine_fixture.h"

namespace {

using frontends::DrawChange;
using frontends::DrawGroup;
using frontends::DrawItem;
using Kind = DrawItem::Kind;

// Every letter as wide as its size, the font as tall; counts what it is asked.
struct CountingMetrics final : frontends::FontMetrics {
    int asked = 0;
    float advance(char32_t, int size) override {
        ++asked;
        return static_cast<float>(size);
    }
    float height(int size) override { return static_cast<float>(size); }
};

// A strip over the scene: a fill and a line of text in its area, while it has one.
struct Strip final : frontends::CanvasLayer {
    std::uint64_t rev = 0;
    std::optional<engine::Rect> at = engine::Rect{0, 1800, 1080, 120};
    float alpha = 1;
    std::uint64_t revision() const override { return rev; }
    std::optional<engine::Rect> area() const override { return at; }
    void draw(frontends::LayerCanvas& c) override {
        c.fillRect(*at, {0.2f, 0.2f, 0.2f, alpha});
        c.drawText(u"広告", {at->x, at->y, 400, at->h}, 30, engine::Label::Align::Left, {1, 1, 1, 1});
    }
};

constexpr const char* kScene = R"({"objects": [
  {"name": "Back", "rect": [0, 0, 1080, 1920],
   "components": [{"type": "Image", "picture": "Haikei01", "color": [1, 1, 1, 1]}]},
  {"name": "Shade", "rect": [0, 0, 1080, 960], "components": [{"type": "Image", "color": [0, 0, 0, 1.7]}]},
  {"name": "Gone", "rect": [0, 0, 10, 10], "components": [{"type": "Image", "color": [1, 0, 0, -0.5]}]},
  {"name": "Progress", "rect": [0, 1200, 400, 40],
   "components": [{"type": "Slider", "min": 0, "max": 4, "value": 1, "color": [0, 1, 0, 1]}]},
  {"name": "Empty", "rect": [0, 1200, 400, 40],
   "components": [{"type": "Slider", "min": 0, "max": 4, "value": 0, "color": [0, 1, 0, 0.5]}]},
  {"name": "Hidden", "active": false, "rect": [500, 1000, 100, 100],
   "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
  {"name": "Button", "rect": [100, 1400, 300, 100]},
  {"name": "Line", "rect": [40, 1500, 1000, 200],
   "components": [{"type": "Label", "text": "あい うえおかきくけこ", "fontSize": 40, "color": [1, 1, 1, 1]},
                  {"type": "LetterLimiter"}, {"type": "LetterFader"}]}
]})";

struct DrawListTest : testsupport::EngineFixture, ::testing::Test {
    void SetUp() override {
        const auto faults = engine.layouts().loadText("Scene", kScene, "Scene.json", engine.registry());
        ASSERT_TRUE(faults.empty()) << faults.front();
        engine.boot("Scene");
        engine.frame(1.0f / 60);
        update();
    }
    void update() { list.update(engine, {&strip}, metrics); }
    engine::Object& object(const char* name) {
        engine::Object* o = engine.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The group drawn for an object in the last update, or null.
    const DrawGroup* groupOf(const char* name) {
        for (const DrawGroup& g : list.now().groups)
            if (g.source == engine.find(name)) return &g;
        return nullptr;
    }
    std::size_t indexOf(const char* name) {
        const DrawGroup* g = groupOf(name);
        return g ? static_cast<std::size_t>(g - list.now().groups.data()) : DrawGroup::kNone;
    }
    // Found inactive too.
    const engine::Object* named(const char* name) {
        const engine::Object* found = nullptr;
        engine.forEachObject([&](engine::Object& o) {
            if (o.name() == name) found = &o;
        });
        return found;
    }
    engine::LetterLimiter& limiter() { return *object("Line").getComponent<engine::LetterLimiter>(); }
    engine::LetterFader& fader() { return *object("Line").getComponent<engine::LetterFader>(); }
    // A reveal under way: the first `n` letters, the next one at `opacity`.
    void reveal(int n, int opacity) {
        limiter().setCount(n + 1);
        fader().set(n, static_cast<std::uint8_t>(opacity));
    }

    CountingMetrics metrics;
    Strip strip;
    frontends::DrawList list;
};

TEST_F(DrawListTest, EachActiveObjectAndLayerIsAGroupOfWhatItDrawsInDrawnColours) {
    struct Want {
        const char* object;  // null: the layer
        std::vector<Kind> items;
        std::vector<frontends::DrawnColour> colours;
    };
    const frontends::DrawnColour white{255, 255, 255, 255};
    const Want wants[] = {
        {"Back", {Kind::Picture}, {white}},
        {"Shade", {Kind::Picture}, {{0, 0, 0, 255}}},  // alpha above 1 draws opaque
        {"Gone", {Kind::Picture}, {{255, 0, 0, 0}}},   // below 0, not at all
        {"Progress", {Kind::Fill, Kind::Fill}, {{38, 38, 38, 153}, {0, 255, 0, 255}}},
        {"Empty", {Kind::Fill}, {{38, 38, 38, 77}}},  // no part filled: the track alone
        {"Button", {}, {}},
        {"Line", {Kind::Text}, {white}},
        {nullptr, {Kind::Fill, Kind::Text}, {{51, 51, 51, 255}, white}},
    };
    const auto& frame = list.now();
    ASSERT_EQ(frame.groups.size(), std::size(wants)) << "the inactive object draws nothing";
    for (std::size_t i = 0; i < std::size(wants); ++i) {
        const Want& w = wants[i];
        const DrawGroup& g = frame.groups[i];
        const std::string what = w.object ? w.object : "the layer";
        EXPECT_EQ(g.layer, w.object == nullptr) << what;
        if (w.object) {
            EXPECT_EQ(g.source, engine.find(w.object)) << what;
        }
        ASSERT_EQ(g.end - g.begin, w.items.size()) << what;
        for (std::size_t k = 0; k < w.items.size(); ++k) {
            EXPECT_EQ(frame.items[g.begin + k].kind, w.items[k]) << what << ", item " << k;
            EXPECT_EQ(frame.items[g.begin + k].colour, w.colours[k]) << what << ", item " << k;
        }
    }
    EXPECT_EQ(frame.items[groupOf("Back")->begin].picture, "Haikei01");
    EXPECT_EQ(frame.items[groupOf("Progress")->begin + 1].rect.w, 100) << "a quarter of the track";
    // The line's letters: the space shows no ink and is never drawn.
    const auto& run = frame.runs[groupOf("Line")->run];
    ASSERT_EQ(run.layout->letters.size(), 11u);
    EXPECT_EQ(run.alpha[2], 0);
    EXPECT_EQ(run.alpha[0], 255);
    EXPECT_EQ(run.layout->letters[3].x, 120) << "laid out with the metrics at its size";
}

TEST_F(DrawListTest, EachChangeOfTheSceneIsReportedAsWhatItIs) {
    struct Case {
        const char* what;
        std::function<void(DrawListTest&)> apply;
        // Expected: the kinds of the changes, and the objects they are of.
        std::vector<DrawChange::Kind> kinds;
        std::vector<const char*> of;  // null: the layer
        bool steady = true;            // apart from the line being revealed
    };
    using C = DrawChange::Kind;
    const Case cases[] = {
        {"an idle frame", [](DrawListTest&) {}, {}, {}},
        {"a picture's colour", [](DrawListTest& t) {
             t.object("Back").getComponent<engine::Image>()->setColor({0.5f, 0.5f, 0.5f, 1});
         }, {C::Changed}, {"Back"}, false},
        {"a colour that draws as before (alpha further below 0)", [](DrawListTest& t) {
             t.object("Gone").getComponent<engine::Image>()->setColor({1, 0, 0, -3});
         }, {}, {}},
        {"an object moved", [](DrawListTest& t) { t.object("Back").setOffset({3, 0}); },
         {C::Changed}, {"Back"}, false},
        {"a slider's value", [](DrawListTest& t) {
             t.object("Progress").getComponent<engine::Slider>()->setValue(2);
         }, {C::Changed}, {"Progress"}, false},
        {"an object switched off", [](DrawListTest& t) { t.object("Shade").setActive(false); },
         {C::Gone}, {"Shade"}, false},
        {"an object switched on", [](DrawListTest& t) {
             t.engine.forEachObject([](engine::Object& o) {
                 if (o.name() == "Hidden") o.setActive(true);
             });
         }, {C::Added}, {"Hidden"}, false},
        {"a layer's revision that draws as before", [](DrawListTest& t) { t.strip.rev = 5; }, {}, {}},
        {"a layer drawn otherwise", [](DrawListTest& t) {
             t.strip.rev = 6;
             t.strip.alpha = 0.5f;
         }, {C::Changed}, {nullptr}, false},
        {"the line's text", [](DrawListTest& t) {
             t.object("Line").getComponent<engine::Label>()->setText(u"さしすせそ");
         }, {C::Changed}, {"Line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(*this);
        update();
        const auto& changes = list.changes();
        EXPECT_FALSE(changes.whole);
        ASSERT_EQ(changes.list.size(), c.kinds.size());
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            const DrawChange& ch = changes.list[i];
            EXPECT_EQ(ch.kind, c.kinds[i]);
            const auto& frame = ch.kind == C::Gone ? list.last() : list.now();
            const DrawGroup& g = frame.groups[ch.kind == C::Gone ? ch.last : ch.now];
            if (c.of[i]) {
                EXPECT_EQ(g.source, named(c.of[i]));
            } else {
                EXPECT_TRUE(g.layer);
            }
        }
        EXPECT_EQ(list.steadyApartFromReveal(), c.steady);
        update();
        EXPECT_FALSE(list.changes().any()) << "once drawn";
    }
}

TEST_F(DrawListTest, AStepOfTheRevealChangesOnlyTheLettersWhoseAlphaChanged) {
    reveal(3, 100);
    update();
    const std::size_t line = indexOf("Line");
    const int laidOut = metrics.asked;
    struct Step {
        int n, opacity;
        std::vector<std::uint32_t> letters;
    };
    const Step steps[] = {
        {3, 180, {3}},     // the letter being revealed grows
        {4, 0, {3}},       // it is in whole, the next one begins unseen
        {4, 0, {}},        // a frame that changes nothing
        {5, 40, {4, 5}},   // the space (position 2) is never drawn, positions run on
        {10, 255, {5, 6, 7, 8, 9, 10}},  // the rest completed by a tap
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.n);
        reveal(s.n, s.opacity);
        update();
        const auto& changes = list.changes();
        ASSERT_FALSE(changes.whole);
        if (s.letters.empty()) {
            EXPECT_TRUE(changes.list.empty());
            continue;
        }
        ASSERT_EQ(changes.list.size(), 1u) << "nothing else changed";
        EXPECT_EQ(changes.list[0].kind, DrawChange::Kind::Letters);
        EXPECT_EQ(changes.list[0].now, line);
        EXPECT_EQ(changes.list[0].letters, s.letters);
        EXPECT_TRUE(list.steadyApartFromReveal());
        EXPECT_EQ(list.now().runs[list.now().groups[line].run].alpha[s.n], s.opacity);
    }
    EXPECT_EQ(metrics.asked, laidOut) << "the line was not laid out again";
    const std::uint64_t id = list.now().groups[line].id;
    EXPECT_EQ(list.now().groups[line].generation, 0u) << "its look never changed";
    object("Line").getComponent<engine::Label>()->setText(u"あい うえおかきくけこ");
    update();
    EXPECT_FALSE(list.changes().any()) << "the same text again";
    object("Line").getComponent<engine::Label>()->setText(u"さしすせそ");
    update();
    EXPECT_GT(metrics.asked, laidOut) << "a new text is laid out";
    EXPECT_EQ(list.now().groups[line].id, id);
    EXPECT_EQ(list.now().groups[line].generation, 1u);
}

TEST_F(DrawListTest, AFadeChangesOnlyTheAlpha) {
    // A picture fading: its one item changes colour, nothing else of it.
    auto* back = object("Back").getComponent<engine::Image>();
    const std::size_t g = indexOf("Back");
    for (const float a : {0.75f, 0.5f, 0.25f}) {
        SCOPED_TRACE(a);
        back->setColor({1, 1, 1, a});
        update();
        ASSERT_EQ(list.changes().list.size(), 1u);
        const DrawChange& c = list.changes().list[0];
        ASSERT_EQ(c.kind, DrawChange::Kind::Changed);
        const DrawItem& before = list.last().items[list.last().groups[c.last].begin];
        const DrawItem& after = list.now().items[list.now().groups[c.now].begin];
        EXPECT_EQ(c.now, g);
        EXPECT_EQ(after.picture, before.picture);
        EXPECT_EQ(after.rect.x, before.rect.x);
        EXPECT_EQ(after.rect.w, before.rect.w);
        EXPECT_EQ((frontends::DrawnColour{after.colour.r, after.colour.g, after.colour.b, before.colour.a}),
                  before.colour);
        EXPECT_EQ(after.colour.a, frontends::drawnByte(a));
        EXPECT_FALSE(list.steadyApartFromReveal());
    }
    // A label fading: every letter's alpha, the layout kept.
    const int laidOut = metrics.asked;
    object("Line").getComponent<engine::Label>()->setColor({1, 1, 1, 0.5f});
    update();
    ASSERT_EQ(list.changes().list.size(), 1u);
    const DrawChange& c = list.changes().list[0];
    EXPECT_EQ(c.kind, DrawChange::Kind::Letters);
    EXPECT_EQ(c.letters.size(), 10u) << "the ten letters with ink";
    EXPECT_EQ(metrics.asked, laidOut);
}

TEST_F(DrawListTest, AScreenLoadedAgainChangesOnlyWhatDrawsOtherwise) {
    // The next page: the screen made anew from its layout, every object a new
    // one; only the line reads otherwise (the picture, the shade, the sliders
    // and the layer draw as before, and are not drawn again).
    const auto reload = [&] {
        engine.loadScreen("Scene");
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);  // the new objects started
    };
    reload();
    object("Line").getComponent<engine::Label>()->setText(u"さしすせそ");
    update();
    const auto& changes = list.changes();
    EXPECT_FALSE(changes.whole);
    ASSERT_EQ(changes.list.size(), 2u);
    EXPECT_EQ(changes.list[0].kind, DrawChange::Kind::Added);
    EXPECT_EQ(list.now().groups[changes.list[0].now].source, named("Line"));
    EXPECT_EQ(changes.list[1].kind, DrawChange::Kind::Gone);
    EXPECT_NE(list.last().groups[changes.list[1].last].run, DrawGroup::kNone) << "the line before";
}

TEST_F(DrawListTest, ObjectsInAnotherOrderOrAnInvalidatedListChangeEverything) {
    engine.keepAcrossLoads(object("Back"));  // kept objects are drawn after the screen's
    update();
    EXPECT_TRUE(list.changes().whole);
    update();
    EXPECT_FALSE(list.changes().any());
    list.invalidate();
    update();
    EXPECT_TRUE(list.changes().whole);
    const int laidOut = metrics.asked;
    list.fontChanged();
    update();
    EXPECT_TRUE(list.changes().whole);
    EXPECT_GT(metrics.asked, laidOut) << "the texts laid out again with the new font";
}

}  // namespace

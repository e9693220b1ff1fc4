// Reading layouts: every fault of a file reported in one pass, with its place.
#include <gtest/gtest.h>

#include <optional>

#include "engine/image.h"
#include "engine/label.h"
#include "support/engine_fixture.h"

using testsupport::EngineFixture;
using testsupport::Probe;

namespace {

struct LayoutTest : EngineFixture, ::testing::Test {
    std::vector<std::string> load(const std::string& json) {
        return engine.layouts().loadText("X", json, "X.json", engine.registry());
    }
};

TEST_F(LayoutTest, ReportsEachFaultWithFileAndPath) {
    struct Case {
        const char* json;
        const char* expected;  // a part of the single message
    } cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "X.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "B"}]}]})",
         "X.json: /objects/0/components/0/other: no object named \"B\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Image", "colour": "#fff"}]}]})",
         "/objects/0/components/0/colour: unknown setting for Image"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Image", "color": "red"}]}]})",
         "/objects/0/components/0/color: expected a colour"},
        {R"({"objects": [{"name": "A", "rect": [0, 0, 10]}]})", "/objects/0/rect: expected [x, y"},
        {R"({"objects": [{"name": "A", "rect": [0, 0, -1, 5]}]})",
         "/objects/0/rect: width and height must not be negative"},
        {R"({"objects": [{"name": "A", "rect": [0, 0, 5, -1]}]})",
         "/objects/0/rect: width and height must not be negative"},
        {R"({"objects": [{"name": "A", "visible": true}]})",
         "/objects/0/visible: unknown property"},
        {R"({"objects": [{"rect": [0, 0, 1, 1]}]})", "/objects/0/name: every object needs"},
        {R"({"objects": [{"name": "T"}, {"name": "T"},
            {"name": "A", "components": [{"type": "Probe", "other": "T"}]}]})",
         "\"T\" names 2 objects of this screen"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B",
            "components": [{"type": "Label", "fontSize": "big"}]}]}]})",
         "/objects/0/children/0/components/0/fontSize: expected a number"},
        {R"({"screens": []})", "X.json: /: a layout is"},
        {"{\"objects\": [\n{\"name\": \"A\"},\n{\"name\": }\n]}", "X.json:3: not valid JSON"},
        // A number no double holds is no layout either (it once ended the app).
        {R"({"objects": [{"name": "A", "rect": [0, 0, 1e999, 5]}]})",
         "X.json: not valid JSON: number overflow"},
    };
    for (auto& c : cases) {
        auto faults = load(c.json);
        ASSERT_EQ(faults.size(), 1u) << c.json;
        EXPECT_NE(faults[0].find(c.expected), std::string::npos) << faults[0];
        EXPECT_EQ(engine.layouts().find("X"), nullptr);
    }
}

TEST_F(LayoutTest, ReportsEveryFaultOfAFileInOnePass) {
    auto faults = load(R"({"objects": [
      {"name": "A", "components": [{"type": "Nope"}, {"type": "Probe", "other": "Z"}]},
      {"name": "B", "active": "yes"}]})");
    EXPECT_EQ(faults.size(), 3u);
}

TEST_F(LayoutTest, AGoodLayoutBuildsObjectsAsItDescribesThem) {
    auto faults = load(R"({"objects": [
      {"name": "Pic", "active": false, "rect": [1, 2, 3, 4],
       "components": [{"type": "Image", "picture": "bg", "color": "#ff000080"}]},
      {"name": "Text", "components": [{"type": "Label", "text": "日本語", "align": "center"},
                                      {"type": "Probe", "other": "Pic"}]}]})");
    ASSERT_TRUE(faults.empty()) << faults[0];
    engine.boot("X");
    auto* text = engine.find("Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getComponent<engine::Label>()->text(), u"日本語");
    EXPECT_EQ(engine.find("Pic"), nullptr);  // off
    auto* probe = text->getComponent<Probe>();
    ASSERT_TRUE(probe->other);
    // The reference points at this screen's object, not the prototype.
    EXPECT_EQ(probe->other.get(), engine.screenRoots()[0].get());
    EXPECT_FLOAT_EQ(probe->other->getComponent<engine::Image>()->color().a, 128.0f / 255);
    EXPECT_EQ(probe->other->rect().w, 3);
}

TEST_F(LayoutTest, TheFixtureLayoutsLoad) {
    auto faults = engine.layouts().loadDirectory(LUMITERA_TEST_FIXTURES "/layouts", engine.registry());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
    EXPECT_NE(engine.layouts().find("Demo"), nullptr);
}

// An object repeated per day: its copies named, numbered and laid out in
// the area the layout gives them.
struct RepeatTest : LayoutTest {
    void days(int n) {
        engine.registry().setCount("day", [n]() -> std::optional<int> { return n; });
    }
    // The Result screen's day buttons as the committed layout gives them.
    static std::string buttons(const std::string& repeat) {
        return R"({"objects": [{"name": "Day{n}", "rect": [90, 1060, 420, 130], "repeat": )" + repeat +
               R"(, "components": [{"type": "Label", "text": "{n}日目", "fontSize": "{n}"}],
               "children": [{"name": "Day{n}Label", "rect": [100, 1100, 400, 56]}]}]})";
    }
    static constexpr const char* kRoom =
        R"({"per": "day", "area": [90, 1060, 900, 300], "gap": [60, 40], "minWidth": 200, "shownFirst": 1})";

    struct Placed {
        std::string name;
        engine::Rect rect;
        bool active;
    };
    std::vector<Placed> placed() {
        std::vector<Placed> out;
        for (const engine::Object* o : engine.layouts().find("X")->objects())
            out.push_back({o->name(), o->rect(), o->activeSelf()});
        return out;
    }
};

TEST_F(RepeatTest, FourDaysLieWhereTheFourButtonsWereWritten) {
    days(4);
    const auto faults = load(buttons(kRoom));
    ASSERT_TRUE(faults.empty()) << faults[0];
    const auto got = placed();
    const std::vector<Placed> want = {
        {"Day1", {90, 1060, 420, 130}, true},    {"Day1Label", {100, 1100, 400, 56}, true},
        {"Day2", {570, 1060, 420, 130}, false},  {"Day2Label", {580, 1100, 400, 56}, true},
        {"Day3", {90, 1230, 420, 130}, false},   {"Day3Label", {100, 1270, 400, 56}, true},
        {"Day4", {570, 1230, 420, 130}, false},  {"Day4Label", {580, 1270, 400, 56}, true},
    };
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].rect.x, want[i].rect.x);
        EXPECT_EQ(got[i].rect.y, want[i].rect.y);
        EXPECT_EQ(got[i].rect.w, want[i].rect.w);
        EXPECT_EQ(got[i].rect.h, want[i].rect.h);
        EXPECT_EQ(got[i].active, want[i].active);
    }
    // "{n}" in a text is the number in it; alone, the number itself.
    const engine::Object* day3 = engine.layouts().find("X")->objects()[4];
    EXPECT_EQ(day3->getComponent<engine::Label>()->text(), u"3日目");
    EXPECT_EQ(day3->getComponent<engine::Label>()->fontSize(), 3.0f);
}

TEST_F(RepeatTest, MoreDaysShareTheRowsNarrowerAndStayInTheArea) {
    days(5);
    const auto faults = load(buttons(kRoom));
    ASSERT_TRUE(faults.empty()) << faults[0];
    const auto got = placed();
    ASSERT_EQ(got.size(), 10u);
    // Three to a row of 900: (900 - 2 * 60) / 3 = 260 wide; the label keeps its margins.
    const float xs[] = {90, 410, 730, 90, 410};
    const float ys[] = {1060, 1060, 1060, 1230, 1230};
    for (int d = 0; d < 5; ++d) {
        SCOPED_TRACE(d + 1);
        const engine::Rect& r = got[static_cast<std::size_t>(2 * d)].rect;
        const engine::Rect& label = got[static_cast<std::size_t>(2 * d + 1)].rect;
        EXPECT_EQ(got[static_cast<std::size_t>(2 * d)].name, "Day" + std::to_string(d + 1));
        EXPECT_FLOAT_EQ(r.x, xs[d]);
        EXPECT_FLOAT_EQ(r.y, ys[d]);
        EXPECT_FLOAT_EQ(r.w, 260);
        EXPECT_FLOAT_EQ(label.x, xs[d] + 10);
        EXPECT_FLOAT_EQ(label.w, 240);
        EXPECT_LE(r.x + r.w, 990.0f);
        EXPECT_LE(r.y + r.h, 1360.0f);
    }
    // One day: its button alone.
    days(1);
    ASSERT_TRUE(load(buttons(kRoom)).empty());
    EXPECT_EQ(placed().size(), 2u);
}

TEST_F(RepeatTest, DaysThatDoNotFitAndBadRepeatsAreRefusedNamingTheObject) {
    struct Case {
        int days;
        std::string repeat;
        const char* expected;
    } cases[] = {
        // Six fit (three of at least 200 to a row, two rows); seven do not.
        {7, kRoom,
         "X.json: /objects/0/repeat: \"Day{n}\" repeated for each day: 7 copies do not fit in its area "
         "(it holds 6 at the least width 200)"},
        // Without minWidth the copies keep their width: two rows of two.
        {5, R"({"per": "day", "area": [90, 1060, 900, 300], "gap": [60, 40]})",
         "5 copies do not fit in its area (it holds 4 at the least width 420)"},
        {4, R"({"per": "week", "area": [90, 1060, 900, 300]})",
         "/objects/0/repeat/per: nothing called \"week\" to repeat \"Day{n}\" for"},
        {4, R"({"per": "day"})", "/objects/0/repeat/area: expected [x, y, width, height]"},
        {4, R"({"per": "day", "area": [0, 0, 900, 300]})",
         "/objects/0/rect: the first copy's rect must start at its area's corner"},
        {4, R"({"per": "day", "area": [90, 1060, 900, 100]})",
         "/objects/0/rect: the first copy's rect must start at its area's corner and fit in it"},
        {4, R"({"per": "day", "area": [90, 1060, 900, 300], "gap": [-1, 0]})", "/objects/0/repeat/gap: expected"},
        {4, R"({"per": "day", "area": [90, 1060, 900, 300], "minWidth": 500})",
         "/objects/0/repeat/minWidth: expected a width above 0 and at most the rect's"},
        {4, R"({"per": "day", "area": [90, 1060, 900, 300], "rows": 2})",
         "/objects/0/repeat/rows: unknown property"},
        {4, R"("day")", "/objects/0/repeat: expected {\"per\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        days(c.days);
        const auto faults = load(buttons(c.repeat));
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "no fault" : faults[0]);
        EXPECT_NE(faults[0].find(c.expected), std::string::npos) << faults[0];
        EXPECT_EQ(engine.layouts().find("X"), nullptr);
    }
    // A count not known yet (the story not read) is said, not guessed.
    engine.registry().setCount("day", []() -> std::optional<int> { return std::nullopt; });
    const auto faults = load(buttons(kRoom));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("is not known yet"), std::string::npos) << faults[0];
}

}  // namespace

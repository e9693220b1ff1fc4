// Reading layouts: every fault of a file reported in one pass, with its place.
#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/label.h"
#include "support/engine_fixture.h"

using testsupport::EngineFixture;
using testsupport::Probe;

namespace {

// Feeds JSON texts to the engine's layout loader and checks the fault messages it returns, or the
// objects built from the layout it stored. load() gives each text the same layout name, so a test
// looks up or boots "X" afterwards, and the messages carry the file name X.json. An empty result
// means the text was accepted, and only then does a test go on to boot it. The last test reads a
// directory of layout files instead.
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
        // Stops the test here on a wrong count, because faults[0] below needs an element.
        ASSERT_EQ(faults.size(), 1u) << c.json;
        EXPECT_NE(faults[0].find(c.expected), std::string::npos) << faults[0];
        // A text with a fault must leave no layout under its name. The cases share one engine, so
        // a layout stored by one would also fail those after it.
        EXPECT_EQ(engine.layouts().find("X"), nullptr);
    }
}

TEST_F(LayoutTest, ReportsEveryFaultOfAFileInOnePass) {
    auto faults = load(R"({"objects": [
      {"name": "A", "components": [{"type": "Nope"}, {"type": "Probe", "other": "Z"}]},
      {"name": "B", "active": "yes"}]})");
    // The three are the unknown type Nope, the reference to a missing Z, and the string given for
    // active. The second shows that a bad component does not stop the check of the one beside it.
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
    // find passes over inactive objects, so the checks on Pic below go through the probe's
    // reference.
    EXPECT_EQ(engine.find("Pic"), nullptr);  // off
    auto* probe = text->getComponent<Probe>();
    ASSERT_TRUE(probe->other);
    // The reference points at this screen's object, not the prototype.
    EXPECT_EQ(probe->other.get(), engine.screenRoots()[0].get());
    // The last pair of #ff000080 is the alpha: hex 80 is 128, so 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(probe->other->getComponent<engine::Image>()->color().a, 128.0f / 255);
    EXPECT_EQ(probe->other->rect().w, 3);
}

TEST_F(LayoutTest, TheFixtureLayoutsLoad) {
    auto faults = engine.layouts().loadDirectory(LUMITERA_TEST_FIXTURES "/layouts", engine.registry());
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);
    // An empty fault list alone would not show that a file had been read.
    EXPECT_NE(engine.layouts().find("Demo"), nullptr);
}

}  // namespace

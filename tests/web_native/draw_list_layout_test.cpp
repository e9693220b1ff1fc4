// The browser's drawing lays a label's text out by the window's rules: a
// label that keeps its phrases whole and centres its lines in its height
// breaks and stands where the window puts it.
#include <gtest/gtest.h>

#include <string>

#include "engine/label.h"
#include "frontends/drawing/text_layout.h"
#include "frontends/web/draw_list.h"
#include "support/engine_fixture.h"

namespace {

using frontends::web::DrawList;

struct DrawListLayout : testsupport::EngineFixture, ::testing::Test {};

TEST_F(DrawListLayout, LabelsAreLaidOutAsTheWindowLaysThemOut) {
    // Every letter 40 units wide at 40, the font 58 tall: the width holds 13.
    const auto advance = [](char32_t, int size) { return static_cast<float>(size); };
    const auto fontHeight = [](int size) { return static_cast<float>(size) * 1.45f; };
    DrawList list(advance, fontHeight, [](const std::string&) { return 1; });
    const char* kText = "ここで引き返すべきだろうか、それとも進むべきだろうか？";
    struct Case {
        const char* settings;
        bool phrases, middle;
    } cases[] = {
        {R"("lineBreaking": true)", false, false},
        {R"("lineBreaking": true, "phraseBreaking": true)", true, false},
        {R"("lineBreaking": true, "phraseBreaking": true, "valign": "middle")", true, true},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"objects": [{"name": "Q", "rect": [0, 0, 520, 300],
            "components": [{"type": "Label", "fontSize": 40, "text": ")") + kText + "\", " + c.settings + "}]}]}";
        const auto faults = engine.layouts().loadText("Q", json, "Q.json", engine.registry());
        ASSERT_TRUE(faults.empty()) << faults.front();
        engine.boot("Q");
        const engine::Label* label = engine.find("Q")->getComponent<engine::Label>();
        ASSERT_NE(label, nullptr);
        frontends::TextStyle style{40, label->lineSpacing(), label->align(), true, 520, c.phrases, c.middle,
                             c.middle ? 300.0f : 0.0f, c.middle ? 58.0f : 0.0f};
        const auto want = frontends::layoutText(label->text(), style, [](char32_t) { return 40.0f; });
        const auto& got = list.layoutOf(*label, 520, 300);
        ASSERT_EQ(got.size(), want.size()) << c.settings;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << c.settings << ", letter " << i;
            EXPECT_EQ(got[i].y, want[i].y) << c.settings << ", letter " << i;
        }
    }
}

}  // namespace

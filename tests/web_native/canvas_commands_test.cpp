// The browser's drawing commands: a label's text laid out by the window's
// rules (a label that keeps its phrases whole and centres its lines in its
// height breaks and stands where the window puts it), and a frame of a
// reveal sending the letter that changed, not the line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/letter_effects.h"
#include "frontends/drawing/text_layout.h"
#include "frontends/web/canvas_commands.h"
#include "support/engine_fixture.h"

namespace {

using frontends::web::CanvasCommands;

struct CanvasCommandsLayout : testsupport::EngineFixture, ::testing::Test {};

TEST_F(CanvasCommandsLayout, LabelsAreLaidOutAsTheWindowLaysThemOut) {
    // Every letter 40 units wide at 40, the font 58 tall: the width holds 13.
    const auto advance = [](char32_t, int size) { return static_cast<float>(size); };
    const auto fontHeight = [](int size) { return static_cast<float>(size) * 1.45f; };
    CanvasCommands list(advance, fontHeight, [](const std::string&) { return 1; });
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

// The commands of one update, read back.
struct Sent {
    int clears = 0, clips = 0, pictures = 0;
    std::array<float, 4> clip{};  // the last: x y w h
    std::vector<float> letterXs;  // every letter sent, by its x
};
Sent read(const std::vector<float>& c) {
    Sent s;
    for (std::size_t i = 0; i < c.size();) {
        switch (static_cast<int>(c[i])) {
            case frontends::web::kClear: ++s.clears; i += 3; break;
            case frontends::web::kFill: i += 9; break;
            case frontends::web::kPicture: ++s.pictures; i += 10; break;
            case frontends::web::kText: {
                const auto n = static_cast<std::size_t>(c[i + 5]);
                for (std::size_t k = 0; k < n; ++k) s.letterXs.push_back(c[i + 6 + 4 * k + 1]);
                i += 6 + 4 * n;
                break;
            }
            case frontends::web::kClip: ++s.clips; s.clip = {c[i + 1], c[i + 2], c[i + 3], c[i + 4]}; i += 5; break;
            case frontends::web::kUnclip: i += 1; break;
            case frontends::web::kQuad: i += 13; break;
            default: ADD_FAILURE() << "command " << c[i] << " at " << i; return s;
        }
    }
    return s;
}

TEST_F(CanvasCommandsLayout, AFrameOfARevealSendsTheLetterThatChangedAndItsNeighboursOnly) {
    const auto faults = engine.layouts().loadText("R", R"({"objects": [
        {"name": "Back", "rect": [0, 0, 1080, 1920], "components": [{"type": "Image", "picture": "Haikei01"}]},
        {"name": "Line", "rect": [40, 1500, 1000, 200], "components": [
            {"type": "Label", "fontSize": 40, "text": "あいうえおかきくけこさしすせそたちつてと"},
            {"type": "LetterLimiter"}, {"type": "LetterFader"}]}]})", "R.json", engine.registry());
    ASSERT_TRUE(faults.empty()) << faults.front();
    engine.boot("R");
    engine.find("Line")->getComponent<engine::LetterLimiter>()->setCount(0);
    CanvasCommands list([](char32_t, int size) { return static_cast<float>(size); },
                        [](int size) { return static_cast<float>(size) * 1.45f; },
                        [](const std::string&) { return 1; });
    list.setOutput(frontends::Letterbox::canvas(), 1080, 1920);
    Sent first = read(list.update(engine));
    EXPECT_EQ(first.clears, 1) << "the first frame is drawn whole";
    EXPECT_TRUE(list.update(engine).empty()) << "a frame that changes nothing sends nothing";

    engine::Object& line = *engine.find("Line");
    auto* limiter = line.getComponent<engine::LetterLimiter>();
    auto* fader = line.getComponent<engine::LetterFader>();
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        limiter->setCount(k + 1);
        fader->set(k, 128);
        const Sent s = read(list.update(engine));
        EXPECT_EQ(s.clears, 0);
        ASSERT_EQ(s.clips, 1);
        // The letter's cell (40 wide) with a quarter of a letter around it,
        // the one before it (in whole now) with it.
        EXPECT_LE(s.clip[2], 2 * 40 + 2 * 10);
        EXPECT_EQ(s.pictures, 1) << "what lies under it, inside the clip";
        ASSERT_FALSE(s.letterXs.empty());
        // And the one before those, whose room around it reaches in.
        EXPECT_LE(s.letterXs.size(), 3u) << "of the line's " << k + 1 << " letters shown";
        for (const float x : s.letterXs) EXPECT_GE(x, 40 + 40 * (k - 2));
        EXPECT_EQ(s.letterXs.back(), 40 + 40 * k);
    }
}

}  // namespace

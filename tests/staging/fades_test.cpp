// Overlay and picture fades: the alpha they write, frame by frame.
#include <gtest/gtest.h>

#include "engine/image.h"
#include "staging/fade.h"
#include "staging/fade_out.h"
#include "staging/k_fade_k.h"
#include "staging/k_fade_s.h"
#include "story/state/story_state.h"
#include "support/engine_fixture.h"

using testsupport::EngineFixture;

namespace {

struct FadeTest : EngineFixture, ::testing::Test {
    story::StoryState game;  // the flags the picture fades read
    FadeTest() {
        engine.registry().add<staging::Fade>("Fade");
        engine.registry().add<staging::FadeOut>("FadeOut");
        engine.registry().add<staging::KFadeS>("KFadeS", game);
        engine.registry().add<staging::KFadeK>("KFadeK", game);
    }
    // One object "O" with an Image of colour `color` and the given fade.
    engine::Image& make(const std::string& component, const std::string& color = "#ffffff") {
        layout("F", R"({"objects": [{"name": "O", "active": false, "components": [
            {"type": "Image", "color": ")" + color + R"("}, )" + component + "]}]}");
        engine.boot("F");
        // Switched on by a cue some seconds into the run: each fade times
        // itself from its own start, not from the clock's zero.
        engine.frame(5.0f);
        engine.screenRoots()[0]->setActive(true);
        engine.frame(0.0f);  // its start runs
        return *engine.screenRoots()[0]->getComponent<engine::Image>();
    }
};

TEST_F(FadeTest, FadeInOverlayGoesFromOpaqueThroughClearAndOnBelowZero) {
    auto& img = make(R"({"type": "Fade", "fadeObj": "O", "fadeTime": 2})");
    const float expected[] = {0.5f, 0.0f, -0.5f};
    for (float e : expected) {
        engine.frame(1.0f);
        EXPECT_FLOAT_EQ(img.color().a, e) << "the fade-in overlay's alpha";
        EXPECT_EQ(img.color().r, 0.0f) << "the fade-in overlay is black";
    }
}

TEST_F(FadeTest, FadeToBlackStopsWritingOnceItReachesOne) {
    auto& img = make(R"({"type": "FadeOut", "fadeObj": "O", "fadeTime": 1.5})", "#ff0000");
    EXPECT_FLOAT_EQ(img.color().a, 0.0f) << "the fade to black did not begin clear";
    engine.frame(1.0f);
    EXPECT_NEAR(img.color().a, 0.667f, 0.001f) << "the fade to black after 1 s of 1.5";
    engine.frame(0.6f);
    const float last = img.color().a;
    EXPECT_GE(last, 1.0f) << "the fade to black is not black after its time";
    auto* f = engine.screenRoots()[0]->getComponent<staging::FadeOut>();
    EXPECT_GE(f->alpha.a, 1.0f);
    img.setColor({0, 0, 0, 0.25f});
    engine.frame(1.0f);
    EXPECT_FLOAT_EQ(img.color().a, 0.25f) << "the fade to black still writes once black";
}

TEST_F(FadeTest, PictureFadesFollowTheirLayersFlags) {
    struct Case {
        bool fadeIn, fadeStart;
        float afterHalf;  // alpha after half the fade time; -1: untouched
    } cases[] = {{true, false, 0.5f}, {false, true, 0.5f}, {true, true, 0.5f}, {false, false, -1}};
    for (auto c : cases) {
        game.kFadeS.FadeIn = c.fadeIn;
        game.kFadeS.FadeStart = c.fadeStart;
        auto& img = make(R"({"type": "KFadeS", "fadeObj": "O", "fadeTime": 1})", "#80808080");
        engine.frame(0.5f);
        if (c.afterHalf < 0) {
            EXPECT_EQ(img.color(), (engine::Color{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f}));
            continue;
        }
        const char* which = c.fadeStart ? "the picture's fade-out" : "the picture's fade-in";
        EXPECT_FLOAT_EQ(img.color().a, c.afterHalf) << which << " after half its time";
        EXPECT_EQ(img.color().r, 1.0f) << which << " is white: the picture keeps its colours";
        engine.frame(1.0f);
        // A fade-in stops after its first write of 1 or more; a fade-out goes
        // on below 0 (and wins when both flags are set).
        EXPECT_FLOAT_EQ(img.color().a, c.fadeStart ? -0.5f : 1.5f) << which;
        engine.frame(1.0f);
        EXPECT_FLOAT_EQ(img.color().a, c.fadeStart ? -1.5f : 1.5f) << which;
    }
}

// The flags are the game's as the cues leave them when a picture starts, not
// as they were when its layout was read.
TEST_F(FadeTest, APictureFadeReadsTheFlagsAsTheyAreWhenItStarts) {
    auto& before = make(R"({"type": "KFadeS", "fadeObj": "O", "fadeTime": 1})");
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(before.color().a, 1.0f) << "no flag set: the picture is left alone";
    game.kFadeS.FadeIn = true;  // a later page's cue
    engine.loadScreen("F");
    engine.frame(0.0f);
    engine.screenRoots()[0]->setActive(true);
    engine.frame(0.0f);  // its start runs
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(engine.screenRoots()[0]->getComponent<engine::Image>()->color().a, 0.5f)
        << "the picture did not fade in on the flag set after its layout was read";
}

TEST_F(FadeTest, TheKLayerReadsOnlyItsOwnFlags) {
    game.kFadeS.FadeIn = true;
    auto& img = make(R"({"type": "KFadeK", "fadeObj": "O", "fadeTime": 1})");
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(img.color().a, 1.0f);  // the layout's colour, untouched
}

}  // namespace

// The typewriter reveal, step by step.
#include <gtest/gtest.h>

#include "staging/text_fader.h"
#include "staging/text_fader_e.h"
#include "support/engine_fixture.h"

using staging::LetterReveal;
using testsupport::EngineFixture;

namespace {

struct RevealTest : EngineFixture, ::testing::Test {
    RevealTest() {
        engine.registry().add<staging::TextFader>("TextFader");
        engine.registry().add<staging::TextFaderE>("TextFaderE");
    }
    // A screen with one label carrying `type` with the given settings.
    LetterReveal& make(const std::string& type, const std::u16string& text,
                       const std::string& settings = "") {
        layout("R", R"({"objects": [{"name": "L", "components": [
            {"type": "Label", "lineBreaking": true}, {"type": ")" + type + "\"" +
                        (settings.empty() ? "" : ", " + settings) + "}]}]}");
        engine.boot("R");
        label = engine.find("L")->getComponent<engine::Label>();
        label->setText(text);
        auto* r = engine.find("L")->getComponent<LetterReveal>();
        return *r;
    }
    // Frames until the reveal stops (or `max`); returns the frame count.
    int framesUntilStopped(LetterReveal& r, float dt, int max = 1000) {
        int n = 0;
        while (r.enabled() && n < max) engine.frame(dt), ++n;
        return n;
    }
    engine::Label* label = nullptr;
};

TEST_F(RevealTest, ATenLetterLineStopsInTheFrameItsTenthLetterBecomesOpaque) {
    auto& r = make("TextFader", u"あいうえおかきくけこ");
    const float dt = 1.0f / 60;
    int frames = framesUntilStopped(r, dt);
    // Six frames a letter at 1/60 s (the sixth reaches 0.1 s, give or take
    // float rounding): about 1.0 s.
    EXPECT_NEAR(static_cast<float>(frames) * dt, 1.0, 0.1);
    EXPECT_EQ(r.currentLetterIndex, 10);
    EXPECT_FALSE(r.letterLimiter->enabled());
    EXPECT_FALSE(r.letterFader->enabled());
    auto reveals = trace.named("reveal");
    ASSERT_EQ(reveals.size(), 2u);
    EXPECT_EQ(reveals[0].fields["running"], true);
    EXPECT_EQ(reveals[1].fields["running"], false);
}

TEST_F(RevealTest, CompletionLimitsOfThePageVariant) {
    struct Case {
        std::size_t length;
        bool ignoreSpaces;
        int steps;  // frames of a full letter each until it stops; -1: never
    } cases[] = {
        {20, true, 20}, {20, false, 20}, {21, false, 22}, {21, true, -1}, {0, false, 1}, {0, true, -1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " letters, IgnoreWhiteSpaces " << c.ignoreSpaces);
        auto& r = make("TextFader", std::u16string(c.length, u'字'),
                       std::string("\"IgnoreWhiteSpaces\": ") + (c.ignoreSpaces ? "true" : "false"));
        int frames = framesUntilStopped(r, 0.1f, 40);
        if (c.steps < 0) {
            EXPECT_TRUE(r.enabled());
            EXPECT_EQ(r.currentLetterIndex, static_cast<int>(c.length));
        } else {
            EXPECT_EQ(frames, c.steps);
        }
        if (c.length == 21 && !c.ignoreSpaces) {
            EXPECT_EQ(r.letterFader->index(), 21);  // the step past the raw text
        }
    }
}

TEST_F(RevealTest, ThePlainVariantStopsAtTheTextsEnd) {
    auto& r = make("TextFaderE", u"", "\"IgnoreWhiteSpaces\": false");
    label->setText(u"一二三四五六七八九十一二三四五六七八九十一");  // 21
    EXPECT_EQ(framesUntilStopped(r, 0.1f), 21);
}

TEST_F(RevealTest, AFrameLongerThanALetterCompletesExactlyOneLetter) {
    auto& r = make("TextFader", u"あいう");
    engine.frame(0.35f);
    EXPECT_EQ(r.currentLetterIndex, 1);
    EXPECT_EQ(r.currentCharFadeTime, 0.0f);  // the rest is dropped
    EXPECT_EQ(r.letterFader->index(), 0);
    EXPECT_EQ(r.letterFader->opacity(), 255);
    // The next letter shows from the next frame, with that frame's opacity.
    engine.frame(0.05f);
    EXPECT_EQ(r.letterLimiter->count(), 2);
    EXPECT_EQ(r.letterFader->index(), 1);
    EXPECT_EQ(r.letterFader->opacity(), 127);  // 0.5 * 255 truncated
}

TEST_F(RevealTest, DisablingMidLetterShowsEverythingAndKeepsItsPlace) {
    auto& r = make("TextFader", u"あいうえお");
    engine.frame(0.1f);
    engine.frame(0.04f);
    r.setEnabled(false);
    EXPECT_FALSE(r.letterLimiter->enabled());
    EXPECT_FALSE(r.letterFader->enabled());
    EXPECT_EQ(r.currentLetterIndex, 1);
    EXPECT_FLOAT_EQ(r.currentCharFadeTime, 0.04f);
    engine.frame(0.1f);
    EXPECT_EQ(r.currentLetterIndex, 1);  // no step while disabled
    // Enabled again, it starts over (StartOnEnable).
    r.setEnabled(true);
    EXPECT_EQ(r.currentLetterIndex, 0);
}

TEST_F(RevealTest, SpacesAreSkippedOnlyWhenAskedAndOnlyAsciiSpaces) {
    auto& r = make("TextFader", u"a　 b");  // ideographic space, then U+0020
    engine.frame(0.1f);                     // a
    engine.frame(0.1f);                     // the ideographic space fades like a letter
    EXPECT_EQ(r.currentLetterIndex, 2);
    engine.frame(0.05f);  // skips the ASCII space: its limit covers it
    EXPECT_EQ(r.letterFader->index(), 3);
    EXPECT_EQ(r.letterLimiter->count(), 4);
}

TEST_F(RevealTest, AnEmptyTextWithSpacesIgnoredNeverSetsTheLimiter) {
    auto& r = make("TextFader", u"");
    for (int i = 0; i < 10; ++i) engine.frame(0.1f);
    EXPECT_TRUE(r.enabled());
    EXPECT_EQ(r.letterLimiter->count(), -1);  // every letter drawn
}

TEST_F(RevealTest, ATextChangedMidRunGoesOnFromTheCurrentLetter) {
    auto& r = make("TextFaderE", u"あいう");
    engine.frame(0.1f);
    engine.frame(0.1f);
    label->setText(u"かきくけこ");
    engine.frame(0.1f);
    EXPECT_EQ(r.currentLetterIndex, 3);
    EXPECT_TRUE(r.enabled());
    EXPECT_EQ(framesUntilStopped(r, 0.1f), 2);
}

TEST_F(RevealTest, AZeroFadeDurationIsALayoutFault) {
    auto faults = engine.layouts().loadText(
        "Z", R"({"objects": [{"name": "L", "components": [{"type": "Label"},
               {"type": "TextFader", "CharFadeDuration": 0}]}]})",
        "Z.json", engine.registry());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("CharFadeDuration"), std::string::npos);
}

}  // namespace

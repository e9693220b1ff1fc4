// Volume tween (ease-in cubic) and position shake.
#include <gtest/gtest.h>

#include "engine/sound_player.h"
#include "engine/tweens.h"
#include "support/engine_fixture.h"

using engine::Object;
using engine::SoundPlayer;
using engine::Tweens;
using testsupport::EngineFixture;

namespace {

// The last two cases lie at and past the one-second duration: at 1.7 s the cubic would have
// overshot, so the value has to stop at the target. At 0.75 s the fraction is 0.421875, which is
// 0.75 cubed.
TEST(EaseInCubic, FollowsTheCurveAndIsExactlyTheTargetFromTheEnd) {
    struct Case {
        float t;
        float expected;
    } cases[] = {
        {0.0f, 0.2f},
        {0.5f, 0.2f + 0.8f * 0.125f},  // (1/2)^3
        {0.75f, 0.2f + 0.8f * 0.421875f},
        {1.0f, 1.0f},
        {1.7f, 1.0f},
    };
    for (auto c : cases) EXPECT_FLOAT_EQ(Tweens::easeInCubic(0.2f, 1.0f, c.t, 1.0f), c.expected) << c.t;
    // Downwards too, and a zero duration jumps to the target.
    EXPECT_FLOAT_EQ(Tweens::easeInCubic(1.0f, 0.0f, 0.5f, 1.0f), 0.875f);
    EXPECT_FLOAT_EQ(Tweens::easeInCubic(1.0f, 0.0f, 0.0f, 0.0f), 0.0f);
}

// The player starts at volume 0, so a tween to 1 reads as the bare curve. The raw pointer stays
// good only while its object lives; a test that loads a screen has to keep "Music" first.
struct TweenTest : EngineFixture, ::testing::Test {
    TweenTest() {
        layout("S", R"({"objects": [
          {"name": "Music", "children": [{"name": "BGM", "components": [
             {"type": "SoundPlayer", "clip": "x", "volume": 0}]}]},
          {"name": "Blood", "rect": [10, 20, 100, 100]}]})");
        engine.boot("S");
        player = engine.find("BGM")->getComponent<SoundPlayer>();
    }
    SoundPlayer* player = nullptr;
};

TEST_F(TweenTest, VolumeAdvancesOncePerFrameByTheFrameTime) {
    engine.tweens().volume(*player, 1.0f, 1.0f);
    engine.frame(0.5f);
    // One step of 0.5 s gives 0.5 cubed. A second step in the same frame would already have
    // reached 1.
    EXPECT_FLOAT_EQ(player->volume(), 0.125f);
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    EXPECT_EQ(engine.tweens().running(), 0u);
}

TEST_F(TweenTest, ANewerVolumeTweenReplacesTheRunningOneFromThePresentVolume) {
    engine.tweens().volume(*player, 1.0f, 1.0f);
    engine.frame(0.5f);
    engine.tweens().volume(*player, 0.0f, 1.0f);
    EXPECT_EQ(engine.tweens().running(), 1u);
    engine.frame(0.5f);
    // The new tween starts from 0.125, not from 0 or 1, and has covered an eighth of the way down:
    // 0.109375.
    EXPECT_FLOAT_EQ(player->volume(), 0.125f - 0.125f * 0.125f);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsWithoutEffect) {
    engine.tweens().volume(*player, 1.0f, 1.0f);
    engine.tweens().shake(*engine.find("Blood"), 30, 30, 0.5f);
    engine.destroy(*engine.find("Music"));
    engine.destroy(*engine.find("Blood"));
    engine.frame(0.1f);  // would touch freed objects if the tweens went on
    EXPECT_EQ(engine.tweens().running(), 0u);
}

TEST_F(TweenTest, ATweenOnAKeptObjectGoesOnAcrossLoads) {
    // Keeping the parent keeps the child "BGM", so the player pointer outlives the load. The frame
    // that carries out the load also counts its 0.5 s; without it the volume would end at 0.125.
    engine.keepAcrossLoads(*engine.find("Music"));
    engine.tweens().volume(*player, 1.0f, 1.0f);
    engine.loadScreen("S");
    engine.frame(0.5f);
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
}

TEST_F(TweenTest, AShakeStaysWithinItsAmplitudeAndComesBackToRest) {
    Object* blood = engine.find("Blood");
    engine.tweens().shake(*blood, 30, 20, 0.5f);
    bool moved = false;
    // Twenty frames are a third of a second, inside the 0.5 s shake; the twenty after them pass
    // its end.
    for (int i = 0; i < 20; ++i) {
        engine.frame(1.0f / 60);
        auto off = blood->offset();
        EXPECT_LE(std::abs(off.x), 30.0f);
        EXPECT_LE(std::abs(off.y), 20.0f);
        moved = moved || off.x != 0 || off.y != 0;
    }
    // Without this, a shake that never moved would pass the amplitude checks.
    EXPECT_TRUE(moved);
    for (int i = 0; i < 20; ++i) engine.frame(1.0f / 60);
    EXPECT_EQ(blood->offset().x, 0.0f);
    EXPECT_EQ(blood->offset().y, 0.0f);
    EXPECT_EQ(blood->worldRect().x, 10.0f);
}

}  // namespace

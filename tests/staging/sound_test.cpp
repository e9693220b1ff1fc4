// The music keeper: one kept track across loads, duplicates removed, fade and end.
#include <gtest/gtest.h>

#include "engine/sound_player.h"
#include "staging/sound.h"
#include "support/engine_fixture.h"

using staging::Sound;
using testsupport::EngineFixture;

namespace {

// Every object built here has a child with the same name, BGM, so a search for that name can meet
// several players, while the root's own name tells the tracks apart. The object starts inactive,
// which leaves switching it on as the cue, and the player starts at volume 0 so that a rise can be
// measured from nothing.
std::string musicObject(const std::string& name, const std::string& clip) {
    return R"({"name": ")" + name + R"(", "active": false, "components": [{"type": "Sound"}],
       "children": [{"name": "BGM", "components": [{"type": "SoundPlayer", "clip": ")" + clip +
           R"(", "volume": 0, "loop": true}]}]})";
}

struct SoundTest : EngineFixture, ::testing::Test {
    staging::MusicKeeper keeper;  // the game's: a new one for every test
    SoundTest() {
        engine.registry().add<Sound>("Sound", keeper);
        layout("Page", R"({"objects": [)" + musicObject("BGM02", "bgm02") + "," +
                           musicObject("BGM03", "bgm03") + "]}");
        engine.boot("Page");
    }
    engine::Object* root(const std::string& name) {
        for (auto& o : engine.screenRoots())
            if (o->name() == name) return o.get();
        return nullptr;
    }
    void nextPage() {
        engine.loadScreen("Page");
        engine.frame(1.0f / 60);
    }
    int count(const std::string& call) {
        int n = 0;
        for (auto& c : platform.calls) n += c == call;
        return n;
    }
};

TEST_F(SoundTest, TheFirstMusicCueBecomesTheKeptTrackAndRisesToFullVolume) {
    root("BGM03")->setActive(true);
    ASSERT_NE(keeper.Instance(), nullptr);
    auto* player = engine.find("BGM")->getComponent<engine::SoundPlayer>();
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(player->volume(), 0.125f);  // ease-in cubic
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    nextPage();
    nextPage();
    EXPECT_EQ(engine.find("BGM"), &player->object());  // still the same, playing
    EXPECT_EQ(count("play BGM"), 1);
    EXPECT_EQ(count("stop BGM"), 0);
}

TEST_F(SoundTest, ACueWhileATrackIsKeptRemovesItselfAndTheKeptTrackPlaysOn) {
    root("BGM03")->setActive(true);
    Sound* kept = keeper.Instance();
    nextPage();
    root("BGM02")->setActive(true);  // another track's cue
    EXPECT_EQ(keeper.Instance(), kept);
    EXPECT_EQ(root("BGM02"), nullptr);  // removed
    auto music = trace.named("music");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[0].fields["event"], "keep");
    EXPECT_EQ(music[1].fields["event"], "duplicate-removed");
    EXPECT_EQ(music[1].fields["name"], "BGM02");
    // The duplicate's rise went to the kept track, found first by name.
    EXPECT_EQ(trace.named("volume").back().fields["name"], "BGM03");
}

TEST_F(SoundTest, FadeThenEndOnTheNextPage) {
    root("BGM03")->setActive(true);
    engine.frame(1.0f);
    auto* player = engine.find("BGM")->getComponent<engine::SoundPlayer>();
    keeper.BGMFade();
    engine.frame(0.5f);
    EXPECT_FLOAT_EQ(player->volume(), 0.875f);
    nextPage();  // the page turn cuts the fade short: the end comes now
    keeper.DeleteInstance();
    EXPECT_EQ(keeper.Instance(), nullptr);
    EXPECT_EQ(count("stop BGM"), 1);
    EXPECT_EQ(engine.find("BGM"), nullptr);
    engine.frame(0.5f);  // the fade's tween ends without touching the player
    // A new cue now takes over.
    root("BGM02")->setActive(true);
    EXPECT_NE(keeper.Instance(), nullptr);
}

TEST_F(SoundTest, FadeAndEndWithoutAKeptTrackDoNothing) {
    keeper.BGMFade();
    keeper.DeleteInstance();
    EXPECT_TRUE(trace.named("music").empty());
    EXPECT_TRUE(platform.calls.empty());
}

}  // namespace

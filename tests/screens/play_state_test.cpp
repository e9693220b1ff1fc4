// The game's state belongs to the game composed, not to the process: a game
// composed after another in the same process starts exactly as the first did,
// whatever the first left behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_harness.h"
#include "services/ads_stand_in.h"

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;
using Json = AppHarness::Json;

void turnPages(AppHarness& app, int pages) {
    for (int i = 0; i < pages; ++i) app.run("frames 13\ntap NextPage\ntap NextPage");
}

void turnToChoice(AppHarness& app) {
    for (int i = 0; i < 200 && app.lastPage()["choice"].is_null(); ++i) turnPages(app, 1);
    ASSERT_FALSE(app.lastPage()["choice"].is_null());
}

// Progress of an earlier run: a place kept some pages past day 1's first
// choice, with music playing, so that the start offers it.
std::map<std::string, std::int32_t> placeKept() {
    AppHarness app;
    turnToChoice(app);
    app.run("wait 0.75\ntap Sentaku2\nframes 1");
    turnPages(app, 6);
    app.run("wait 0.6");
    return app.store().values();
}

AppConfig game(const std::map<std::string, std::int32_t>& saved) {
    AppConfig c;
    c.saved = saved;
    std::string error;
    c.ads = services::AdsSettings::parse("latency=0.2,close=1", error);
    EXPECT_TRUE(c.ads) << error;
    return c;
}

// The opening every game plays: the offer taken, pages, the backlog, auto,
// the menu, then the next choice answered wrong, to the result screen.
void playOpening(AppHarness& app) {
    app.run("frames 2\ntap ResumeButton\nframes 1");
    turnPages(app, 3);
    app.run("key wheel-up\nframes 5\nkey escape\nframes 2");
    app.run("key a\nuntil page max 10\nkey a\nframes 2");
    app.run("key escape\nframes 3\nkey escape\nframes 2");
    turnToChoice(app);
    app.run("wait 0.75\ntap Sentaku1\nframes 1");
    for (int i = 0; i < 100 && app.lastPage()["GameEndF"] != true; ++i) turnPages(app, 1);
    app.run("until result max 3\nframes 2");
}

// Everything a game can leave set: a retry left pending by a day button, the
// reader's settings changed, a skip held, the menu open, the endings opened,
// the music and ads of a new day.
void leaveEverythingSet(AppHarness& app) {
    app.run("wait 2\ntap Yarinaoshi\nframes 1\ntap Day1\nuntil page max 2");
    turnPages(app, 2);
    app.run("tap MenuButton\nframes 1\ntap SettingsButton\nframes 1");
    app.run("tap MusicVolumeDown\ntap TextSpeedUp\ntap SkipUnreadUp\ntap SettingsClose\nframes 1");
    app.run("key ctrl-down\nframes 30");
    app.run("tap MenuButton\nframes 1\ntap EndingsMenuButton\nuntil endings max 2\nframes 1");
    app.run("tap EndingsBack\nuntil page max 2\nkey escape\nframes 1");
}

TEST(PlayState, AGameComposedAfterAnotherInOneProcessStartsAsTheFirstDid) {
    const auto saved = placeKept();
    std::vector<Json> first;
    {
        AppHarness app(game(saved));
        playOpening(app);
        first = app.events();
        ASSERT_EQ(app.since(0, "resume").size(), 1u) << "the first game was not offered its place";
        ASSERT_EQ(app.since(0, "result").size(), 1u) << "the first game did not reach the result";
        leaveEverythingSet(app);
        // What it leaves is really set, so that the second game has it to leak.
        const screens::PlayState& left = app.game();
        EXPECT_TRUE(left.story.result.ResultF);
        EXPECT_TRUE(left.story.resume.offerMade);
        EXPECT_FALSE(left.comforts.backlog.empty());
        EXPECT_TRUE(left.comforts.settingsLoaded);
        EXPECT_TRUE(left.comforts.menuOpen);
        EXPECT_FALSE(left.endingsOpenedFrom.empty());
        EXPECT_NE(left.ads.bannerView1, nullptr);
        EXPECT_NE(left.music.Instance(), nullptr);
    }
    AppHarness app(game(saved));
    playOpening(app);
    const std::vector<Json>& second = app.events();
    for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i)
        ASSERT_EQ(second[i], first[i]) << "the second game's event " << i << " differs";
    EXPECT_EQ(second.size(), first.size());
}

}  // namespace

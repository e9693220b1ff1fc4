// Each page switches on what its line's cues name, in the day's order, and the
// music keeper carries the track across pages.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/image.h"
#include "story/state/k_fade_k_state.h"
#include "story/state/k_fade_s_state.h"
#include "story/state/main_state.h"

namespace {

using testsupport::AppHarness;
using Json = AppHarness::Json;
using Names = std::vector<std::string>;

Names onList(const Json& page) { return page["on"].get<Names>(); }

std::vector<std::string> music(const AppHarness& app, std::size_t from) {
    std::vector<std::string> out;
    for (auto& e : app.since(from, "music")) out.push_back(e["event"].get<std::string>() + " " + e["name"].get<std::string>());
    return out;
}

// Goes to `line` of the current day as a page turn would.
void jump(AppHarness& app, int line) {
    app.game().story.main.I = line;
    app.engine().loadScreen("Main");
    app.run("frames 1");
}

TEST(Staging, APageSwitchesOnWhatItsLineIsCuedWith) {
    struct Case {
        int day, line;
        Names on;
    } cases[] = {
        {1, 0, {"Haikei01", "FadeStart", "BGM14"}},
        {1, 8, {}},  // no background on 8..13: the bare screen
        {1, 34, {"Haikei02", "S03", "BGM15"}},
        {1, 247, {"Haikei03", "S13", "ChiShibuki", "ChiOto"}},
        {1, 248, {"Haikei03", "S13", "ChiShibuki"}},
        {1, 401, {"Haikei03", "S10", "ChiShibuki", "SE02"}},
        {2, 48, {"K14", "ChiShibuki", "ChiOto"}},
        {2, 312, {"Haikei01", "SE02"}},  // a sound alone, no blood
    };
    for (const auto& c : cases) {
        AppHarness app(c.day, c.line);
        const auto pages = app.since(0, "page");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(onList(pages[0]), c.on) << "day " << c.day << " line " << c.line;
        const bool shakes = (c.day == 1 && (c.line == 247 || c.line == 401)) || (c.day == 2 && c.line == 48);
        auto shake = app.since(0, "shake");
        EXPECT_EQ(shake.size(), shakes ? 1u : 0u) << c.day << ":" << c.line;
        if (!shake.empty()) {
            EXPECT_EQ(shake[0]["name"], "ChiShibuki");
            EXPECT_FLOAT_EQ(shake[0]["x"].get<float>(), 0.3f);
            EXPECT_FLOAT_EQ(shake[0]["y"].get<float>(), 0.3f);
            EXPECT_FLOAT_EQ(shake[0]["duration"].get<float>(), 0.5f);
        }
    }
}

TEST(Staging, PictureFadeFlagsLastUntilThePageTurnControlClearsThem) {
    AppHarness app(1, 34);
    Json flags = app.lastPage()["fadeFlags"];
    EXPECT_EQ(flags["KFadeS.FadeIn"], true);
    EXPECT_EQ(flags["KFadeS.FadeStart"], false);
    // A page turn clears them; line 35 shows S03 at once.
    app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1");
    EXPECT_EQ(app.lastPage()["line"], 35);
    EXPECT_EQ(app.lastPage()["fadeFlags"]["KFadeS.FadeIn"], false);
    // Day 4 line 505: one layer fades out while the other fades in.
    AppHarness four(4, 505);
    flags = four.lastPage()["fadeFlags"];
    EXPECT_EQ(flags["KFadeS.FadeIn"], true);
    EXPECT_EQ(flags["KFadeK.FadeStart"], true);
    const Names on = onList(four.lastPage());
    EXPECT_NE(std::find(on.begin(), on.end(), "S07"), on.end());
    EXPECT_NE(std::find(on.begin(), on.end(), "K07"), on.end());
}

// The page builder's flags reach the pictures the same page switches on.
TEST(Staging, APageWhoseCuesSetAFadeFlagFadesItsPictureIn) {
    AppHarness app(4, 505);  // S07 fades in while K07 fades out
    const auto alpha = [&](const char* name) {
        engine::Object* o = app.shown(name);
        const engine::Image* img = o ? o->getComponent<engine::Image>() : nullptr;
        return img ? img->color().a : -1.0f;
    };
    app.run("wait 0.4");
    EXPECT_GT(alpha("S07"), 0.0f);
    EXPECT_LT(alpha("S07"), 1.0f) << "S07 is not fading in";
    EXPECT_GT(alpha("K07"), 0.0f);
    EXPECT_LT(alpha("K07"), 1.0f) << "K07 is not fading out";
    app.run("wait 1");
    EXPECT_GE(alpha("S07"), 1.0f);
    EXPECT_LE(alpha("K07"), 0.0f);
}

TEST(Staging, ARunEndsFlagIsCarriedIntoTheRetry) {
    AppHarness app(2, 149);  // a run end whose cues set KFadeK.FadeIn
    EXPECT_TRUE(app.game().story.kFadeK.FadeIn);
    app.run("until result max 3\ntap Yarinaoshi\nuntil page line=139 max 3");
    EXPECT_EQ(app.lastPage()["fadeFlags"]["KFadeK.FadeIn"], true);
}

TEST(Staging, TheKeptTrackPlaysOnFadesAndEnds) {
    AppHarness app(1, 0);
    EXPECT_EQ(music(app, 0), (std::vector<std::string>{"keep BGM14"}));
    // 13 fades it out; 14 ends it.
    std::size_t from = app.mark();
    jump(app, 13);
    EXPECT_EQ(music(app, from), (std::vector<std::string>{"fade BGM14"}));
    auto volume = app.since(from, "volume");
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_EQ(volume[0]["name"], "BGM14");
    EXPECT_EQ(volume[0]["to"], 0.0);
    from = app.mark();
    jump(app, 14);
    EXPECT_EQ(music(app, from), (std::vector<std::string>{"end BGM14"}));
    // Line 46 (marker "2") while BGM15 is kept: the cue's object removes itself.
    jump(app, 34);
    from = app.mark();
    jump(app, 46);
    EXPECT_EQ(music(app, from), (std::vector<std::string>{"duplicate-removed BGM15"}));
}

TEST(Staging, TheResultScreenEndsTheMusicBeforeItReports) {
    AppHarness app(1, 0);
    jump(app, 25);  // a run end, BGM14 still kept
    const std::size_t from = app.mark();
    app.run("until result max 3");
    std::vector<std::string> order;
    for (std::size_t i = from; i < app.events().size(); ++i) {
        const std::string ev = app.events()[i]["ev"];
        if (ev == "music" || ev == "result") order.push_back(ev);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"music", "result"}));
    EXPECT_EQ(app.since(from, "music").at(0)["event"], "end");
}

TEST(Staging, AMergeLineAppliesItsTargetsLaterCuesOnTheScreenBeingLeft) {
    // Day 1: pictures, flags and music come after the jump: line 100 shows its
    // own Haikei02, then line 115's S04, KFadeS.FadeStart and fade out.
    AppHarness one(1, 100);
    auto pages = one.since(0, "page");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(onList(pages[0]), (Names{"Haikei02", "S04"}));
    EXPECT_EQ(pages[0]["fadeFlags"]["KFadeS.FadeStart"], true);
    EXPECT_EQ(pages[1]["line"], 115);
    // Day 3: only music and sound effects come after the jump: line 78 shows
    // its own overlay and starts line 126's BGM14; 126 then meets it kept.
    AppHarness three(3, 78);
    pages = three.since(0, "page");
    ASSERT_EQ(pages.size(), 2u);
    const Names on78 = onList(pages[0]);
    EXPECT_NE(std::find(on78.begin(), on78.end(), "FadeStart"), on78.end());
    EXPECT_EQ(on78.back(), "BGM14");
    EXPECT_EQ(music(three, 0), (std::vector<std::string>{"keep BGM14", "duplicate-removed BGM14"}));
}

}  // namespace

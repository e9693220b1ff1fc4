// The reader's place: kept at every page, offered on the next start, and
// taken back to the page as the taps had built it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/progress_store.h"
#include "staging/sound.h"
#include "story/model/all_novel.h"
#include "story/model/line_identity.h"
#include "story/state/kept_place.h"
#include "story/state/progress.h"
#include "support/app_run.h"

namespace {

std::optional<story::Place> placeIn(const std::filesystem::path& file) {
    engine::FileProgressStore store(file);
    return story::KeptPlace(store).read();
}

using testsupport::AppConfig;
using testsupport::AppHarness;
using Json = AppHarness::Json;


void turnPages(AppHarness& app, int pages) {
    for (int i = 0; i < pages; ++i) app.run("frames 13\ntap NextPage\ntap NextPage");
}

void tapToChoice(AppHarness& app) {
    for (int i = 0; i < 200 && app.lastPage()["choice"].is_null(); ++i) turnPages(app, 1);
    ASSERT_FALSE(app.lastPage()["choice"].is_null());
}

std::string keptMusic(AppHarness& app) {
    staging::Sound* keeper = app.game().music.Instance();
    return keeper ? keeper->object().name() : "";
}

bool offerShown(AppHarness& app) { return app.engine().find("ResumeOffer") != nullptr; }

// A reader on day 1: through the first choice by its second answer, then on
// past the music's change to a page some way into the new scene.
struct Reading {
    std::map<std::string, std::int32_t> saved;
    Json page;  // the last page, as the taps built it
    std::string music;
    Json firstPage;
};

Reading readIntoDayOne() {
    Reading r;
    AppHarness app;
    r.firstPage = AppHarness::storyOf(app.lastPage());
    tapToChoice(app);
    app.run("wait 0.75\ntap Sentaku2\nframes 1");
    turnPages(app, 12);
    app.run("wait 0.6");
    r.page = AppHarness::storyOf(app.lastPage());
    r.music = keptMusic(app);
    r.saved = app.store().values();
    return r;
}

TEST(KeptPlace, ARestartOffersThePlaceAndResumeBuildsThatPageAgain) {
    const Reading r = readIntoDayOne();
    ASSERT_GT(r.page["line"].get<int>(), 20) << r.page;
    ASSERT_FALSE(r.music.empty()) << "the place should be a page with music playing";

    AppConfig again;
    again.saved = r.saved;
    AppHarness app(again);
    app.run("frames 2");
    ASSERT_TRUE(offerShown(app));
    EXPECT_TRUE(app.since(0, "page").empty()) << "the day began before the reader answered";
    EXPECT_EQ(app.labelText("ResumeButtonTxt"), "続きから");
    EXPECT_EQ(app.labelText("FromStartButtonTxt"), "最初から");

    const std::size_t at = app.mark();
    app.run("tap ResumeButton\nframes 1");
    const Json resume = app.firstSince(at, "resume");
    EXPECT_EQ(resume["day"], 1);
    EXPECT_EQ(resume["line"], r.page["line"]);
    const auto pages = app.pagesSince(at);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), r.page);
    EXPECT_EQ(keptMusic(app), r.music);
    EXPECT_FALSE(offerShown(app));
}

// What earlier pages handed the kept one (a picture-fade flag an answer
// carried over, music faded to silence) comes back with it.
TEST(KeptPlace, ResumeHandsThePageWhatThePagesBeforeItLeft) {
    constexpr std::int32_t kLine = 40;  // day 1: no fade flag, music or choice of its own
    story::Place p;
    p.day = 1;
    p.sFadeIn = true;
    p.kFadeStart = true;
    p.music = 15;
    p.musicFaded = true;
    engine::MemoryProgressStore kept;
    {
        AppHarness loadsTheStory;
        p.line = story::storyLineIdentities().of(1, kLine);
        ASSERT_TRUE(story::KeptPlace(kept).keep(p));
    }
    AppConfig again;
    again.saved = kept.values();
    AppHarness app(again);
    app.run("frames 2\ntap ResumeButton\nframes 1");
    const Json page = app.lastPage();
    EXPECT_EQ(page["line"], kLine);
    EXPECT_EQ(page["fadeFlags"]["KFadeS.FadeIn"], true);
    EXPECT_EQ(page["fadeFlags"]["KFadeK.FadeStart"], true);
    EXPECT_EQ(page["fadeFlags"]["KFadeS.FadeStart"], false);
    EXPECT_EQ(keptMusic(app), "BGM15");
    EXPECT_EQ(app.game().music.musicLevel(), 0.0f);
}

TEST(KeptPlace, FromStartBeginsTheDayAtItsFirstLineAsAFreshStartDoes) {
    const Reading r = readIntoDayOne();
    AppConfig again;
    again.saved = r.saved;
    AppHarness app(again);
    app.run("frames 2");
    ASSERT_TRUE(offerShown(app));
    app.run("tap FromStartButton\nframes 1");
    const auto pages = app.pagesSince(0);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), r.firstPage);
    EXPECT_TRUE(app.since(0, "resume").empty());
    EXPECT_EQ(keptMusic(app), "BGM14");
}

TEST(KeptPlace, NoOfferWithoutAPlaceOnTheStoryNow) {
    const Reading r = readIntoDayOne();
    // The kept line's text was edited (or the line removed) since: its
    // identity is nowhere in the day.
    std::map<std::string, std::int32_t> gone = r.saved;
    {
        engine::MemoryProgressStore edited;
        story::Place p;
        p.day = 1;
        p.line = story::LineIdentities::identityOf(u"もう物語にない行", 0);
        ASSERT_TRUE(story::KeptPlace(edited).keep(p));
        for (const auto& [k, v] : edited.values()) gone[k] = v;
    }
    struct Case {
        const char* name;
        std::map<std::string, std::int32_t> saved;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"a fresh store", {}, nullptr},
        {"a place whose line is gone", gone, "no longer in the story"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig config;
        config.saved = c.saved;
        AppHarness app(config);
        app.run("frames 2");
        EXPECT_FALSE(offerShown(app));
        const auto pages = app.pagesSince(0);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.front(), r.firstPage);
        if (c.log) {
            bool said = false;
            for (const Json& l : app.since(0, "log"))
                said = said || l["msg"].get<std::string>().find(c.log) != std::string::npos;
            EXPECT_TRUE(said);
        }
    }
}

TEST(KeptPlace, ARunsEndClearsIt) {
    std::int32_t runEnd = 1;
    {
        AppHarness loadsTheStory;
        while (runEnd < 500 && !story::AllNovel::branches().isRunEnd(1, runEnd)) ++runEnd;
    }
    AppHarness app(1, runEnd);
    app.run("frames 1");
    ASSERT_EQ(app.lastPage()["GameEndF"], true) << runEnd;
    EXPECT_TRUE(story::KeptPlace(app.store()).read().has_value());
    app.run("wait 2.2\nframes 2");
    EXPECT_FALSE(story::KeptPlace(app.store()).read().has_value());

    AppConfig again;
    again.saved = app.store().values();
    AppHarness next(again);
    next.run("frames 2");
    EXPECT_FALSE(offerShown(next));
}

// Two instances on one progress file: the place saved last is the one kept,
// whole, never one instance's line with the other's music.
TEST(KeptPlace, TwoInstancesKeepTheWholePlaceSavedLast) {
    const std::filesystem::path dir = testsupport::scratchDir("kept-place");
    const std::filesystem::path file = dir / "progress.dat";
    engine::FileProgressStore a(file), b(file);
    a.setMergeRules(&story::Progress::mergeRule);
    b.setMergeRules(&story::Progress::mergeRule);
    story::Place pa{1, story::LineIdentities::identityOf(u"あ", 0), true, false, false, true, 14, false};
    story::Place pb{3, story::LineIdentities::identityOf(u"い", 2), false, true, false, false, 2, true};

    ASSERT_TRUE(story::KeptPlace(a).keep(pa));
    a.save();
    ASSERT_TRUE(story::KeptPlace(b).keep(pb));
    b.save();
    // A saves again with other news: B's place stays whole.
    a.setInt("Seen1.0000000000000000", 1);
    a.save();
    EXPECT_EQ(placeIn(file), pb);

    ASSERT_TRUE(story::KeptPlace(a).keep(pa));
    a.save();
    EXPECT_EQ(placeIn(file), pa);
    story::KeptPlace(b).clear();
    b.save();
    EXPECT_FALSE(placeIn(file).has_value());
    std::filesystem::remove_all(dir);
}

}  // namespace

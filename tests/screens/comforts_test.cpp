// The reader's comforts, driven as a reader drives them: the menu's controls
// tapped by name through the hit test, keys through the front-end's key
// lines. None of them may change the story's own course.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_harness.h"
#include "screens/comforts.h"
#include "story/read_lines.h"

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;
using Json = AppHarness::Json;

// A page event without its clock: what the story did, not when.
Json storyOf(Json page) {
    page.erase("t");
    page.erase("frame");
    return page;
}

std::vector<Json> pagesSince(const AppHarness& app, std::size_t from) {
    std::vector<Json> out;
    for (auto& p : app.since(from, "page")) out.push_back(storyOf(p));
    return out;
}

bool atChoiceOrEnd(const AppHarness& app) {
    const Json p = app.lastPage();
    return !p.is_null() && (!p["choice"].is_null() || p["GameEndF"] == true);
}

// Taps through pages as a reader does (one tap completes the line, the next
// turns it) until a choice or a run end is on screen.
void tapToChoice(AppHarness& app) {
    for (int i = 0; i < 2000 && !atChoiceOrEnd(app); ++i)
        app.run("frames 13\ntap NextPage\ntap NextPage");
    ASSERT_TRUE(atChoiceOrEnd(app));
}

std::uint64_t frameOf(const Json& ev) { return ev["frame"].get<std::uint64_t>(); }

std::vector<Json> skipEvents(const AppHarness& app, std::size_t from) { return app.since(from, "skip"); }

}  // namespace

// ---------------------------------------------------------------------------
// Read lines and skip
// ---------------------------------------------------------------------------

TEST(Skip, AReplayedDayTurnsTheSamePagesInFarFewerFramesAndStopsAtTheFirstUnreadLine) {
    // First reading, by taps: to the first choice, answer 2, to the next stop.
    std::vector<Json> firstLeg, secondLeg;
    std::uint64_t tapFrames = 0;
    std::map<std::string, std::int32_t> saved;
    {
        AppHarness app;
        tapToChoice(app);
        firstLeg = pagesSince(app, 0);
        tapFrames = app.engine().frameCount();
        const std::size_t at = app.mark();
        app.run("wait 0.75\ntap Sentaku2\nframes 1");
        tapToChoice(app);
        secondLeg = pagesSince(app, at);
        saved = app.store().values();
        EXPECT_TRUE(skipEvents(app, 0).empty());
    }
    ASSERT_GT(firstLeg.size(), 3u);
    ASSERT_GT(secondLeg.size(), 3u);

    // A restart with the saved store, then skip from the menu.
    AppConfig again;
    again.saved = saved;
    AppHarness app(again);
    const std::uint64_t bootFrames = app.engine().frameCount();
    app.run("frames 1\ntap MenuButton\ntap SkipButton\nuntil skip on=false max 20");
    EXPECT_EQ(pagesSince(app, 0), firstLeg);
    auto skips = skipEvents(app, 0);
    ASSERT_EQ(skips.size(), 2u);
    EXPECT_EQ(skips[0]["on"], true);
    EXPECT_EQ(skips[1]["reason"], app.lastPage()["choice"].is_null() ? "run-end" : "choice");
    const std::uint64_t skipFrames = frameOf(skips[1]) - bootFrames;
    EXPECT_LT(skipFrames * 5, tapFrames) << skipFrames << " frames skipping, " << tapFrames << " tapping";
    // 20 pages a second or faster: a page every three frames at the most.
    EXPECT_LE(skipFrames, 3 * firstLeg.size());
    EXPECT_TRUE(app.since(0, "haptic").size() >= firstLeg.size() - 2);  // turned as a tap turns

    // After the same answer, Ctrl held skips the second leg, and stops at the
    // first line beyond it, which was never shown.
    std::size_t at = app.mark();
    app.run("wait 0.75\ntap Sentaku2\nframes 1\nkey ctrl-down\nuntil skip on=false max 20");
    const auto replayed = pagesSince(app, at);
    skips = skipEvents(app, at);
    ASSERT_EQ(skips.size(), 2u);
    const std::string reason = skips[1]["reason"];
    if (reason == "choice" || reason == "run-end") {
        EXPECT_EQ(replayed, secondLeg);
    } else {
        ADD_FAILURE() << "the second leg stopped early: " << reason;
    }
    // Past the last choice of the first reading: the answer not taken then.
    at = app.mark();
    app.run("wait 0.75\ntap Sentaku1\nframes 1\nkey ctrl-down\nframes 30");
    skips = skipEvents(app, at);
    ASSERT_EQ(skips.size(), 2u);
    EXPECT_EQ(skips[1]["reason"], "unread");
    EXPECT_EQ(app.since(at, "page").size(), 1u);  // stopped on the unread page itself
}

TEST(Skip, StopsOnATapWithoutTurningThePageAndPassesUnreadLinesOnlyWhenSet) {
    AppHarness app;
    app.run("frames 1\ntap MenuButton\ntap SkipButton\nframes 5");
    auto skips = skipEvents(app, 0);
    ASSERT_EQ(skips.size(), 2u);
    EXPECT_EQ(skips[1]["reason"], "unread");  // nothing read in a fresh store

    // With "skip unread lines" on, skip runs to the first choice; a tap on
    // the way stops it without turning that page.
    app.run("tap MenuButton\ntap SettingsButton\ntap SkipUnreadUp\ntap SettingsClose");
    EXPECT_EQ(app.store().getInt("SetSkipUnread", 0), 1);
    std::size_t at = app.mark();
    app.run("key ctrl-down\nframes 2\ntap 540 600\nframes 3");
    skips = skipEvents(app, at);
    ASSERT_EQ(skips.size(), 2u);
    EXPECT_EQ(skips[1]["reason"], "tap");
    const std::size_t pagesWhileSkipping = app.since(at, "page").size();
    EXPECT_GE(pagesWhileSkipping, 1u);
    app.run("frames 10");
    EXPECT_EQ(app.since(at, "page").size(), pagesWhileSkipping);  // the tap turned nothing

    at = app.mark();
    app.run("key ctrl-down\nuntil skip on=false max 10");
    skips = skipEvents(app, at);
    ASSERT_EQ(skips.size(), 2u);
    EXPECT_EQ(skips[1]["reason"], "choice");
}

TEST(ReadLines, OneBitALineUnderKeysOfTheirOwnAndAStoreWithoutThemReadsNothing) {
    engine::MemoryProgressStore store;
    story::ReadLines read(store);
    EXPECT_FALSE(read.isRead(1, 0));
    EXPECT_TRUE(read.markRead(1, 0));
    EXPECT_FALSE(read.markRead(1, 0));
    for (std::int32_t line : {30, 31, 464}) EXPECT_TRUE(read.markRead(2, line));
    EXPECT_TRUE(read.isRead(2, 30));
    EXPECT_TRUE(read.isRead(2, 31));
    EXPECT_FALSE(read.isRead(2, 32));
    EXPECT_FALSE(read.isRead(1, 31));  // another day's line
    EXPECT_FALSE(read.isRead(3, 0));
    EXPECT_EQ(store.values().at("Read2.0"), 1 << 30);
    EXPECT_EQ(store.values().at("Read2.1"), 1);
    for (auto& [key, value] : store.values()) {
        EXPECT_TRUE(story::ReadLines::isReadKey(key)) << key;
        EXPECT_GE(value, 0) << key;  // 31 bits: never the sign bit
    }
    for (const char* other : {"NowDAYS", "DAYS", "Read", "Read1", "Read1.", "Read.1", "ReadX.1", "SetTextSpeed"})
        EXPECT_FALSE(story::ReadLines::isReadKey(other)) << other;
}

// ---------------------------------------------------------------------------
// Auto
// ---------------------------------------------------------------------------

TEST(Auto, RunsDayOneToItsFirstChoiceWithNoTapWaitingTheSetPauseAfterEachLine) {
    AppHarness app;
    app.run("frames 1\ntap MenuButton\ntap AutoButton");
    const std::size_t from = app.mark();
    app.run("until auto on=false max 200");
    ASSERT_FALSE(app.lastPage()["choice"].is_null());
    EXPECT_TRUE(app.since(from, "tap").empty());

    // Between the end of each line's reveal and the next page: the pause.
    const auto& ev = app.events();
    int checked = 0;
    for (std::size_t i = from; i < ev.size(); ++i) {
        if (ev[i]["ev"] != "reveal" || ev[i]["running"] != false) continue;
        const Json page = [&] {
            for (std::size_t j = i; j-- > 0;)
                if (ev[j]["ev"] == "page") return ev[j];
            return Json();
        }();
        if (page.is_null() || !page["choice"].is_null()) continue;
        std::size_t next = i + 1;
        while (next < ev.size() && ev[next]["ev"] != "page") ++next;
        ASSERT_LT(next, ev.size());
        const auto letters = engine::utf8ToUtf16Lossy(page["text"].get<std::string>()).size();
        const double pause = 1.3 + 0.06 * static_cast<double>(letters);
        const double waited = ev[next]["t"].get<double>() - ev[i]["t"].get<double>();
        EXPECT_NEAR(waited, pause, 1.0 / 60 + 1e-3) << "line " << page["line"];
        ++checked;
    }
    EXPECT_GE(checked, 5);

    // Stopped at the choice, which it never answers.
    const std::size_t pages = app.since(0, "page").size();
    app.run("wait 5");
    EXPECT_EQ(app.since(0, "page").size(), pages);
}

TEST(Auto, PausesWhileThePanelIsUpAndStopsOnTheMenuOrEscape) {
    AppHarness app;
    app.run("frames 1\nkey a\nuntil page line=1 max 10\nuntil reveal running=false max 10\nkey wheel-up");
    const std::size_t pages = app.since(0, "page").size();
    app.run("wait 8");
    EXPECT_EQ(app.since(0, "page").size(), pages);  // the backlog is up: no page turns
    app.run("key escape\nuntil page line=2 max 10");
    EXPECT_EQ(app.lastPage()["line"], 2);

    // A tap on the page turns it as usual; auto goes on.
    app.run("frames 20\ntap NextPage\ntap NextPage\nframes 1");
    EXPECT_EQ(app.lastPage()["line"], 3);
    EXPECT_TRUE(screens::Comforts::autoOn());

    const std::size_t at = app.mark();
    app.run("key escape");  // opens the menu and stops auto
    EXPECT_FALSE(screens::Comforts::autoOn());
    ASSERT_EQ(app.since(at, "auto").size(), 1u);
    ASSERT_EQ(app.since(at, "menu").size(), 1u);
    app.run("tap MenuClose\nwait 8");
    EXPECT_EQ(app.lastPage()["line"], 3);
}

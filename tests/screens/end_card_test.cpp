// A bad end's page as the reader sees it: the script's line stays the page's
// text (and the trace's), but the card shows the title alone, set apart; the
// backlog holds it once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/label.h"
#include "story/model/all_novel.h"
#include "story/state/reached_endings.h"

namespace {

using testsupport::AppHarness;
using Json = AppHarness::Json;

const engine::Label& label(AppHarness& app, const char* name) {
    return *app.engine().find(name)->getComponent<engine::Label>();
}

bool cardShown(AppHarness& app) {
    const engine::Object* panel = app.engine().find("EndCardPanel");
    return panel && panel->activeSelf();
}

TEST(EndCard, EveryBadEndShowsItsTitleAloneOnBothItsPagesAndKeepsTheScriptsLine) {
    { AppHarness loads; }  // the story, read once for the process
    int seen = 0;
    for (int day = 1; day <= 4; ++day) {
        for (const story::StoryEnding& e : story::storyEndings().day(day)) {
            if (e.clear) continue;
            for (const std::int32_t line : {e.firstLine, e.line}) {
                SCOPED_TRACE("day " + std::to_string(day) + " line " + std::to_string(line));
                AppHarness app(day, line);
                app.run("frames 2");
                const Json page = app.lastPage();
                ASSERT_EQ(page["line"], line);
                const std::string raw = engine::utf16ToUtf8(story::AllNovel::line(day, line));
                const std::string title = engine::utf16ToUtf8(e.title);
                EXPECT_EQ(raw, "BADEND「" + title + "」");
                EXPECT_EQ(page["text"], raw);  // the page's text is the script's
                EXPECT_EQ(page["GameEndF"], line == e.line);
                ASSERT_TRUE(cardShown(app));
                EXPECT_EQ(label(app, "EndCardTitle").textUtf8(), title);
                EXPECT_EQ(label(app, "qLabel").color().a, 0.0f);  // the raw line is not drawn
                for (const char* shown : {"EndCardTitle", "EndCardMark"})
                    EXPECT_EQ(label(app, shown).textUtf8().find("BADEND"), std::string::npos);
                const auto cards = app.since(0, "endcard");
                ASSERT_EQ(cards.size(), 1u);
                EXPECT_EQ(cards[0]["title"], title);
                EXPECT_EQ(cards[0]["line"], line);
                ++seen;
            }
        }
    }
    EXPECT_EQ(seen, 80);
}

TEST(EndCard, OtherPagesShowTheirLineAsEver) {
    struct Case {
        int day;
        std::int32_t line;
        const char* what;
    };
    const Case cases[] = {
        {1, 0, "the first line"},    {1, 23, "the line before a bad end"},
        {1, 7, "a marker line"},     {1, 446, "the line before the clear"},
        {1, 447, "the clear line"},  {2, 31, "a page that moves on by itself"},
        {4, 648, "the last clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness app(c.day, c.line);
        app.run("frames 2");
        EXPECT_FALSE(cardShown(app));
        EXPECT_EQ(label(app, "qLabel").color().a, 1.0f);
        EXPECT_TRUE(app.since(0, "endcard").empty());
    }
}

TEST(EndCard, FadesInAsTheLineIsRevealedAndTheTapThatCompletesTheLineShowsItWhole) {
    AppHarness app(1, 24);  // a bad end's first page, revealed letter by letter
    app.run("frames 20");
    const float early = label(app, "EndCardTitle").color().a;
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 1.0f);
    app.run("frames 20");
    EXPECT_GT(label(app, "EndCardTitle").color().a, early);
    const std::size_t pages = app.since(0, "page").size();
    app.run("frames 13\ntap NextPage\nframes 1");  // completes the line, turns nothing
    EXPECT_EQ(app.since(0, "page").size(), pages);
    EXPECT_EQ(label(app, "EndCardTitle").color().a, 1.0f);
    app.run("tap NextPage\nframes 1");  // the run-end page: the card again, whole
    EXPECT_EQ(app.lastPage()["line"], 25);
    EXPECT_TRUE(cardShown(app));
    EXPECT_EQ(label(app, "EndCardTitle").color().a, 1.0f);
}

// The backlog as it stands on the page `until` is built, having read from `from`.
std::vector<std::string> backlogReadFrom(int day, std::int32_t from, std::int32_t until) {
    AppHarness app(day, from);
    for (int i = 0; i < 40 && app.lastPage()["line"] != until; ++i) {
        if (app.lastPage()["SceneNextF"] == true)
            app.run("until page max 2");
        else
            app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1");
    }
    EXPECT_EQ(app.lastPage()["line"], until);
    const std::size_t at = app.mark();
    app.run("key wheel-up");
    const auto opened = app.since(at, "backlog");
    if (opened.size() != 1u) return {};
    return opened[0]["lines"].get<std::vector<std::string>>();
}

std::string text(int day, std::int32_t line) {
    return engine::utf16ToUtf8(story::AllNovel::line(day, line));
}

TEST(Backlog, HoldsABadEndOnceByItsTitleAndAPageThatRepeatsTheOneBeforeItOnce) {
    // Day 1: 22 and 23, then the bad end's two pages (24, and the run end 25).
    const auto badEnd = backlogReadFrom(1, 22, 25);
    const std::string title = engine::utf16ToUtf8(story::storyEndings().at(1, 25)->title);
    EXPECT_EQ(badEnd, (std::vector<std::string>{text(1, 22), text(1, 23), "「" + title + "」"}));
    // Day 2: 31 repeats 30 and moves on by itself to 32.
    const auto repeated = backlogReadFrom(2, 29, 32);
    EXPECT_EQ(repeated, (std::vector<std::string>{text(2, 29), text(2, 30), text(2, 32)}));
}

}  // namespace

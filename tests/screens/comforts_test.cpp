// The reader's comforts, driven as a reader drives them: the menu's controls
// tapped by name through the hit test, keys through the front-end's key
// lines. None of them may change the story's own course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/sound_player.h"
#include "screens/comforts.h"
#include "staging/sound.h"
#include "story/state/progress.h"
#include "story/state/read_lines.h"
#include "story/checks/route_walker.h"

#include <map>
#include <set>

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;
using Json = AppHarness::Json;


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
        firstLeg = app.pagesSince(0);
        tapFrames = app.engine().frameCount();
        const std::size_t at = app.mark();
        app.run("wait 0.75\ntap Sentaku2\nframes 1");
        tapToChoice(app);
        secondLeg = app.pagesSince(at);
        saved = app.store().values();
        EXPECT_TRUE(skipEvents(app, 0).empty());
    }
    ASSERT_GT(firstLeg.size(), 3u);
    ASSERT_GT(secondLeg.size(), 3u);

    // A restart with the saved store, the day from its first line (the
    // reader's place is offered), then skip from the menu.
    AppConfig again;
    again.saved = saved;
    AppHarness app(again);
    const std::uint64_t bootFrames = app.engine().frameCount();
    app.run("tap FromStartButton\nframes 1\ntap MenuButton\ntap SkipButton\nuntil skip on=false max 20");
    EXPECT_EQ(app.pagesSince(0), firstLeg);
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
    const auto replayed = app.pagesSince(at);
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

TEST(ReadLines, OneKeyALineByItsIdentityAndAStoreWithoutThemReadsNothing) {
    AppHarness app;  // the story built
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
    EXPECT_FALSE(read.markRead(2, 100000)) << "no line there, nothing kept";
    const auto& ids = story::storyLineIdentities();
    EXPECT_EQ(store.values().at("Seen2." + ids.of(2, 30)), 1);
    EXPECT_EQ(store.values().size(), 4u);
    for (auto& [key, value] : store.values()) {
        EXPECT_TRUE(story::ReadLines::isReadKey(key)) << key;
        EXPECT_EQ(story::Progress::mergeRule(key), engine::MergeRule::kHighest) << key;
    }
    // An earlier release's key: bits by index, merged as bits.
    EXPECT_TRUE(story::ReadLines::isReadKey("Read2.1"));
    EXPECT_EQ(story::Progress::mergeRule("Read2.1"), engine::MergeRule::kUnion);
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

    // A tap on the page turns it as usual; auto goes on, its mark on the new page.
    app.run("frames 20\ntap NextPage\ntap NextPage\nframes 1");
    EXPECT_EQ(app.lastPage()["line"], 3);
    EXPECT_TRUE(app.game().comforts.autoOn);
    EXPECT_NE(app.engine().find("AutoMark"), nullptr) << "no mark while auto runs";

    const std::size_t at = app.mark();
    app.run("key escape");  // opens the menu and stops auto
    EXPECT_FALSE(app.game().comforts.autoOn);
    EXPECT_EQ(app.engine().find("AutoMark"), nullptr) << "the mark stayed after auto stopped";
    ASSERT_EQ(app.since(at, "auto").size(), 1u);
    ASSERT_EQ(app.since(at, "menu").size(), 1u);
    app.run("tap MenuClose\nwait 8");
    EXPECT_EQ(app.lastPage()["line"], 3);
}

// ---------------------------------------------------------------------------
// Backlog
// ---------------------------------------------------------------------------

namespace {

// The answer that leads on at each marker of the day, from its clearing route.
std::map<std::string, int> clearingAnswers(int day) {
    const auto& branches = story::AllNovel::branches();
    story::RouteWalker walker(story::AllNovel::Bun(day), *branches.day(day));
    std::map<std::string, int> out;
    for (auto& e : walker.walkAll().endings)
        if (e.line == branches.clearLine(day))
            for (auto& a : e.answers) out[a.marker] = a.answer;
    return out;
}

}  // namespace

// The backlog's rows shown now, top to bottom: text and rectangle.
struct ShownRow {
    std::string text;
    engine::Rect r;
};
std::vector<ShownRow> shownBacklog(AppHarness& app) {
    std::vector<ShownRow> out;
    for (int i = 1; i <= screens::Comforts::kBacklogRows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "BacklogRow%02d", i);
        const engine::Object* o = app.shown(name);
        if (!o || app.labelText(name).empty()) continue;
        out.push_back({app.labelText(name), o->rect()});
    }
    std::sort(out.begin(), out.end(), [](const ShownRow& a, const ShownRow& b) { return a.r.y < b.r.y; });
    return out;
}

// In the layout's column (the rows' 36-pixel letters at 1.4 lines), each
// row as tall as a whole number of lines, 30 pixels between rows.
void expectEvenlySpaced(const std::vector<ShownRow>& rows) {
    constexpr float kTop = 250, kBottom = 1740, kLine = 36 * 1.4f, kGap = 30;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::Rect& r = rows[i].r;
        EXPECT_GE(r.y, kTop - 0.01f) << rows[i].text;
        EXPECT_LE(r.y + r.h, kBottom + 0.01f) << rows[i].text;
        const float lines = r.h / kLine;
        EXPECT_NEAR(lines, std::round(lines), 0.01) << rows[i].text;
        EXPECT_GE(lines, 0.99f) << rows[i].text;
        if (i > 0) {
            EXPECT_NEAR(r.y - (rows[i - 1].r.y + rows[i - 1].r.h), kGap, 0.01) << rows[i].text;
        }
    }
}

TEST(Backlog, HoldsTheLinesShownAcrossABadEndARetryMergeJumpsAndADayChangeAsTheReaderSawThem) {
    AppHarness app;
    std::vector<std::string> shown;  // what the reader saw, in order
    auto answered = [&](const Json& page, int answer) {
        shown.push_back(page["choice"]["q"]);
        shown.push_back("→ " + page["choice"][answer == 1 ? "a1" : "a2"].get<std::string>());
    };
    auto play = [&](int day, bool wrongFirst) {
        const auto right = clearingAnswers(day);
        ASSERT_EQ(right.size(), 10u);
        bool wrongDone = !wrongFirst;
        for (int guard = 0; guard < 100; ++guard) {
            tapToChoice(app);
            const Json page = app.lastPage();
            if (page["GameEndF"] == true) {
                app.run("until result max 3");
                if (app.lastPage()["line"] == story::AllNovel::branches().clearLine(day)) return;
                app.run("wait 0.5\ntap Yarinaoshi\nuntil page max 3");  // back to the choice
                continue;
            }
            const std::string marker = page["choice"]["marker"];
            int answer = right.at(marker);
            if (!wrongDone) answer = 3 - answer, wrongDone = true;
            answered(page, answer);
            app.run("wait 0.75\ntap Sentaku" + std::to_string(answer) + "\nframes 1");
        }
        ADD_FAILURE() << "day " << day << " never cleared";
    };
    const std::size_t from = app.mark();
    play(1, true);
    app.run("wait 1.5\ntap Day2\nframes 1");
    tapToChoice(app);
    ASSERT_EQ(app.lastPage()["day"], 2);

    // What the pages showed, in order: a merge line's page is never seen (its
    // target's page replaces it), an empty page shows nothing, a choice shows
    // its question, followed by the answer taken, a bad end its title on its
    // card, and a page that repeats the line of the page before it (a run's
    // end, a page that moves on by itself) adds nothing.
    std::vector<std::string> expected;
    std::size_t next = 0;
    int merges = 0, retries = 0, repeats = 0, badEnds = 0;
    std::set<std::int32_t> seenMarkers;
    Json before = nullptr;
    for (auto& p : app.since(from, "page")) {
        if (p["line"] != p["i"]) {
            ++merges;
            continue;
        }
        const Json last = before;
        before = p;
        if (!last.is_null() && last["day"] == p["day"] && last["line"].get<int>() + 1 == p["line"] &&
            last["text"] == p["text"]) {
            ++repeats;
            continue;
        }
        const std::string text = p["text"];
        if (text.rfind("BADEND「", 0) == 0) {
            ++badEnds;
            expected.push_back(text.substr(std::string("BADEND").size()));
            continue;
        }
        if (!p["choice"].is_null()) {
            if (!seenMarkers.insert(p["line"].get<std::int32_t>() + 1000 * p["day"].get<int>()).second) ++retries;
            expected.push_back(p["choice"]["q"]);
            if (next < shown.size() && shown[next] == expected.back()) {
                if (next + 1 < shown.size()) expected.push_back(shown[next + 1]);
                next += 2;
            }
            continue;
        }
        if (!p["text"].get<std::string>().empty()) expected.push_back(p["text"]);
    }
    EXPECT_GE(merges, 1);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(badEnds, 1);
    EXPECT_GE(repeats, 2);  // the bad end's run end and the clear
    ASSERT_GT(expected.size(), 200u);
    expected.erase(expected.begin(), expected.end() - 200);

    const std::size_t at = app.mark();
    app.run("key wheel-up");
    auto opened = app.since(at, "backlog");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["lines"].get<std::vector<std::string>>(), expected);
    auto row = [&](const char* name) { return app.labelText(name); };
    EXPECT_EQ(row("BacklogRow10"), expected.back());  // opened at its newest line
    app.run("key wheel-up");
    EXPECT_EQ(row("BacklogRow10"), expected[expected.size() - 4]);
    app.run("drag 540 900 300");  // pulled down two rows: older still
    EXPECT_EQ(row("BacklogRow10"), expected[expected.size() - 6]);
    app.run("key pagedown\nkey pagedown");
    EXPECT_EQ(row("BacklogRow10"), expected.back());

    // Back to the oldest line, a wheel's turn at a time: every view's rows
    // evenly spaced, each as tall as its lines, in the panel's column; and
    // every line shown in one view or another.
    std::set<std::string> seen;
    std::vector<std::string> last;
    for (int turns = 0; turns < 200; ++turns) {
        const auto view = shownBacklog(app);
        SCOPED_TRACE("view " + std::to_string(turns) + " from \"" + (view.empty() ? "" : view[0].text) + "\"");
        expectEvenlySpaced(view);
        std::vector<std::string> texts;
        for (const auto& v : view) texts.push_back(v.text);
        if (texts == last) break;
        last = texts;
        seen.insert(texts.begin(), texts.end());
        app.run("key wheel-up");
    }
    EXPECT_EQ(last.front(), expected.front()) << "the oldest line is not reached";
    for (const std::string& line : expected) EXPECT_TRUE(seen.count(line)) << "never shown: " << line;
    for (int turns = 0; turns < 200 && row("BacklogRow10") != expected.back(); ++turns) app.run("key pagedown");
    EXPECT_EQ(row("BacklogRow10"), expected.back());
    app.run("key wheel-down");  // past its end: closed
    EXPECT_EQ(app.lastSince(at, "backlog")["open"], false);
}

TEST(Backlog, IsReadOnlyAndClosesOnEscapeOrATapOutsideIt) {
    AppHarness app;
    app.run("frames 13\ntap NextPage\ntap NextPage\nframes 30");
    for (const char* open : {"tap MenuButton\ntap BacklogButton", "key pageup", "drag 540 1400 200"}) {
        for (const char* close : {"key escape", "tap 20 20"}) {
            const std::size_t at = app.mark();
            app.run(std::string(open) + "\ntap 540 900\ntap NextPage\nframes 30");
            EXPECT_TRUE(app.since(at, "page").empty()) << open;  // taps on it turn nothing
            app.run(close);
            auto ev = app.since(at, "backlog");
            ASSERT_EQ(ev.size(), 2u) << open << " / " << close;
            EXPECT_EQ(ev[0]["lines"].size(), 2u);
            EXPECT_EQ(ev[1]["open"], false);
        }
    }
    app.run("tap NextPage\ntap NextPage\nframes 1");
    EXPECT_EQ(app.lastPage()["line"], 2);  // the page goes on as before
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

namespace {

// Seconds from the page's build to the end of its line's reveal.
double revealSeconds(AppHarness& app) {
    auto stopped = [&] {
        for (auto& r : app.since(0, "reveal"))
            if (r["running"] == false) return r;
        return Json();
    };
    if (stopped().is_null()) app.run("until reveal running=false max 30");
    const Json stop = stopped();
    EXPECT_FALSE(stop.is_null());
    return stop.is_null() ? -1 : stop["t"].get<double>() - app.lastPage()["t"].get<double>();
}

}  // namespace

// The arrows go the way they point: ▶ the text faster (to the whole line at
// once), ◀ slower, each stopping at its end.
TEST(Settings, TheTextSpeedArrowsGoTheWayTheyPoint) {
    AppHarness app;
    app.run("frames 1\ntap MenuButton\ntap SettingsButton");
    const auto speedAfter = [&](const char* tap) {
        const std::size_t at = app.mark();
        app.run(std::string("tap ") + tap);
        const auto changes = app.since(at, "settings");
        return changes.empty() ? std::string("unchanged") : changes.back()["textSpeed"].get<std::string>();
    };
    EXPECT_EQ(speedAfter("TextSpeedUp"), "fast");
    EXPECT_EQ(speedAfter("TextSpeedUp"), "instant");
    EXPECT_EQ(speedAfter("TextSpeedUp"), "unchanged");
    for (const char* slower : {"fast", "normal", "slow", "unchanged"}) EXPECT_EQ(speedAfter("TextSpeedDown"), slower);
}

TEST(Settings, SurviveARestartAndAreTracedAtStartWhenNotAtTheirDefaultsAndOnEveryChange) {
    std::map<std::string, std::int32_t> saved;
    {
        AppHarness app;
        app.run("frames 1\ntap MenuButton\ntap SettingsButton");
        EXPECT_TRUE(app.since(0, "settings").empty());  // defaults: nothing said at start
        const std::size_t opened = app.mark();
        app.run("tap TextSpeedDown\ntap AutoPauseUp\ntap AutoPauseUp\ntap MusicVolumeDown\n"
                "tap EffectsVolumeDown\ntap EffectsVolumeDown\ntap TextSizeUp\ntap SkipUnreadUp\n"
                "tap SettingsClose");
        auto changes = app.since(0, "settings");
        ASSERT_EQ(changes.size(), 8u);
        const Json last = changes.back();
        EXPECT_EQ(last["textSpeed"], "slow");
        EXPECT_NEAR(last["autoPause"].get<double>(), 1.5, 1e-6);
        EXPECT_EQ(last["musicVolume"], 90);
        EXPECT_EQ(last["effectsVolume"], 80);
        EXPECT_EQ(last["textSize"], "large");
        EXPECT_EQ(last["skipUnread"], true);
        // Saved at once, each under a key of its own.
        EXPECT_EQ(app.since(opened, "save").size(), 8u);
        saved = app.store().values();
        // Stepping past an end changes nothing.
        const std::size_t at = app.mark();
        app.run("tap MenuButton\ntap SettingsButton\ntap TextSpeedDown\ntap TextSizeUp\ntap SkipUnreadUp");
        EXPECT_TRUE(app.since(at, "settings").empty());
    }
    AppConfig again;
    again.saved = saved;
    AppHarness app(again);
    auto atStart = app.since(0, "settings");
    ASSERT_EQ(atStart.size(), 1u);
    EXPECT_EQ(AppHarness::storyOf(atStart[0]).dump(),
              R"({"ev":"settings","textSpeed":"slow","autoPause":1.5,"musicVolume":90,"effectsVolume":80,"textSize":"large","skipUnread":true})");
    app.run("frames 1\ntap MenuButton\ntap SettingsButton");
    EXPECT_EQ(app.labelText("SettingTextSpeed"), "文字の速さ　遅い");
    const engine::Object* q = app.shown("qLabel");
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->getComponent<engine::Label>(), nullptr);
    EXPECT_EQ(q->getComponent<engine::Label>()->fontSize(), 56.0f);
}

// The canvas shown small (a phone turned sideways shows it at 411/1920
// points a pixel): the page line grows, in the taller box, so as to be
// drawn at 14 points or more, and goes back when the canvas is shown larger.
TEST(Settings, ThePageLineStaysReadableWhereTheCanvasIsShownSmall) {
    struct Case {
        const char* what;
        float pointsPerPixel;
        bool large;
        float fontSize;
        bool readingBox;
    };
    const Case cases[] = {
        {"headless: not seen", 0.0f, false, 46.0f, false},
        {"phone upright, 411 points wide", 411.0f / 1080.0f, false, 46.0f, false},
        {"phone upright, large text", 411.0f / 1080.0f, true, 56.0f, false},
        {"phone sideways, 411 points tall", 411.0f / 1920.0f, false, 66.0f, true},
        {"phone sideways, large text", 411.0f / 1920.0f, true, 66.0f, true},
        {"smaller still: the largest size", 300.0f / 1920.0f, false, 70.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig config;
        if (c.large) config.saved["SetLargeText"] = 1;
        AppHarness app(config);
        app.engine().setViewScale(c.pointsPerPixel);
        app.run("frames 2");
        const engine::Object* q = app.shown("qLabel");
        const engine::Object* box = app.shown("TextBox");
        ASSERT_NE(q, nullptr);
        ASSERT_NE(box, nullptr);
        const auto* label = q->getComponent<engine::Label>();
        EXPECT_EQ(label->fontSize(), c.fontSize);
        EXPECT_EQ(q->rect().y, c.readingBox ? 1222.0f : 1296.0f);
        EXPECT_EQ(box->rect().h, c.readingBox ? 508.0f : 470.0f);
        EXPECT_EQ(label->lineSpacing(), c.readingBox ? 1.25f : 1.4f);
        // Turned upright again: the layout's own box and the setting's size.
        app.engine().setViewScale(411.0f / 1080.0f);
        app.run("frames 1");
        EXPECT_EQ(label->fontSize(), c.large ? 56.0f : 46.0f);
        EXPECT_EQ(q->rect().y, 1296.0f);
        EXPECT_EQ(box->rect().h, 470.0f);
    }
}

TEST(Settings, TextSpeedSetsTheRevealsLength) {
    std::map<std::int32_t, double> seconds;
    for (std::int32_t speed : {0, 1, 2, 3}) {
        AppConfig c;
        c.saved["SetTextSpeed"] = speed;
        AppHarness app(c);
        seconds[speed] = revealSeconds(app);
    }
    const double letters = static_cast<double>(
        engine::utf8ToUtf16Lossy(AppHarness().lastPage()["text"].get<std::string>()).size() + 1);
    EXPECT_NEAR(seconds[2], letters * 0.1, letters / 60 + 0.02);  // as without the setting
    EXPECT_NEAR(seconds[1] / seconds[2], 0.5, 0.1);
    EXPECT_NEAR(seconds[3] / seconds[2], 2.0, 0.1);
    EXPECT_EQ(seconds[0], 0.0);  // the whole line at once
}

TEST(Settings, HalfVolumeHalvesWhatTheMusicKeeperAndTheSoundEffectsSet) {
    for (int music : {100, 50}) {
        AppConfig c;
        if (music != 100) c.saved["SetMusicVolume"] = music;
        AppHarness app(c);
        auto v = app.since(0, "volume");
        ASSERT_FALSE(v.empty());
        EXPECT_NEAR(v[0]["to"].get<double>(), music / 100.0, 1e-6);
        app.run("wait 1.1");
        auto* player = staging::Sound::findMusicPlayer(app.engine());
        ASSERT_NE(player, nullptr);
        EXPECT_NEAR(player->volume(), music / 100.0, 1e-6);
        if (music == 50) {  // lowered while it plays: at once
            app.run("tap MenuButton\ntap SettingsButton\ntap MusicVolumeDown");
            EXPECT_NEAR(player->volume(), 0.4, 1e-6);
        }
    }
    {  // From silence up again: the music that plays rises with it.
        AppConfig c;
        c.saved["SetMusicVolume"] = 0;
        AppHarness app(c);
        app.run("wait 1.1\ntap MenuButton\ntap SettingsButton\ntap MusicVolumeUp");
        auto* player = staging::Sound::findMusicPlayer(app.engine());
        ASSERT_NE(player, nullptr);
        EXPECT_NEAR(player->volume(), 0.1, 1e-6);
        // Music the cues faded out (day 1's line 13) stays silent.
        app.run("tap MusicVolumeDown\ntap SettingsClose");  // back to silence
        for (int i = 0; i < 40 && app.lastPage()["line"] != 13; ++i)
            app.run(app.lastPage()["choice"].is_null() ? "frames 13\ntap NextPage\ntap NextPage"
                                                       : "wait 0.75\ntap Sentaku1");  // on to line 8
        ASSERT_EQ(app.lastPage()["line"], 13);
        app.run("wait 1.1\ntap MenuButton\ntap SettingsButton\ntap MusicVolumeUp\ntap MusicVolumeUp");
        EXPECT_EQ(player->volume(), 0.0f);
    }
    // The sound effect of day 1's line 221, at half its layout volume.
    for (int effects : {100, 50}) {
        AppConfig c = AppHarness::at(1, 221);
        if (effects != 100) c.saved["SetEffectsVolume"] = effects;
        AppHarness app(c);
        engine::Object* se = app.engine().find("SE04");
        ASSERT_NE(se, nullptr);
        EXPECT_NEAR(se->getComponent<engine::SoundPlayer>()->volume(), effects / 100.0, 1e-6);
    }
    {  // The effects' volume leaves the music as it is, on its first page and after.
        AppConfig c;
        c.saved["SetEffectsVolume"] = 50;
        AppHarness app(c);
        app.run("wait 1.1");
        auto* player = staging::Sound::findMusicPlayer(app.engine());
        ASSERT_NE(player, nullptr);
        EXPECT_NEAR(player->volume(), 1.0, 1e-6) << "the effects volume turned the music down";
        for (int page = 1; page <= 3; ++page) {
            app.run("frames 13\ntap NextPage\ntap NextPage\nwait 1.1");
            ASSERT_EQ(app.lastPage()["line"], page);
            player = staging::Sound::findMusicPlayer(app.engine());
            ASSERT_NE(player, nullptr);
            EXPECT_NEAR(player->volume(), 1.0, 1e-6)
                << "the effects volume turned the music down on page " << page;
        }
    }
}

// ---------------------------------------------------------------------------
// Hiding the text box
// ---------------------------------------------------------------------------

TEST(HideBox, ShowsThePictureAndAnyTapBringsTheBoxBackWithoutTurningThePage) {
    AppHarness app;
    app.run("frames 13\ntap NextPage\nframes 20");  // line 0 whole, the tap mark shown
    // Where an object is drawn; off the canvas when it is not shown at all.
    auto rectOf = [&](const char* name) {
        const engine::Object* o = app.engine().find(name);
        return o ? o->worldRect() : engine::Rect{0, 99999, 0, 0};
    };
    const engine::Rect box = rectOf("TextBox");
    const engine::Rect menu = rectOf("MenuButton");
    auto onCanvas = [](const engine::Rect& r) { return r.y < 1920 && r.y + r.h > 0; };
    ASSERT_TRUE(onCanvas(box) && onCanvas(menu)) << "the page shows no text box or menu control";
    for (const char* hide : {"tap MenuButton\ntap HideButton", "key h"}) {
        app.run(hide);
        for (const char* name : {"TextBox", "qLabel", "Usa", "MenuButton"})
            EXPECT_FALSE(onCanvas(rectOf(name))) << name << " after " << hide;
        EXPECT_TRUE(onCanvas(rectOf("Haikei01"))) << "the picture after " << hide;
        const std::size_t at = app.mark();
        app.run("tap " + std::to_string(box.x + 50) + " " + std::to_string(box.y + 50) + "\nframes 30");
        EXPECT_TRUE(app.since(at, "page").empty()) << "the tap that shows the box turned the page";
        EXPECT_EQ(rectOf("TextBox").y, box.y) << "the text box is not back after " << hide;
        EXPECT_EQ(rectOf("MenuButton").y, menu.y) << "the menu control is not back after " << hide;
    }
    app.run("tap NextPage\nframes 1");
    EXPECT_EQ(app.lastPage()["line"], 1);
}

TEST(Skip, ARunEndKeepsItsOwnTimerAndStopsTheSkip) {
    AppConfig c = AppHarness::at(1, 8);  // the line after the first choice's first answer
    c.saved["Read1.0"] = 0x7fffffff;     // lines 0-30 of day 1 read
    AppHarness app(c);
    app.run("frames 1\nkey ctrl-down\nuntil skip on=false max 10");
    const Json end = app.lastPage();
    EXPECT_EQ(end["GameEndF"], true);
    ASSERT_FALSE(skipEvents(app, 0).empty()) << "no skip";
    EXPECT_EQ(skipEvents(app, 0).back()["reason"], "run-end");
    const double at = skipEvents(app, 0).back()["t"];
    app.run("until screen name=Result max 3");
    // The run end's two seconds, from its own page, as without skip.
    EXPECT_NEAR(app.lastSince(0, "screen")["t"].get<double>() - end["t"].get<double>(), 2.0,
                1.0 / 60 + 1e-3);
    EXPECT_LE(at - app.firstSince(0, "page")["t"].get<double>(), 0.5);
}

TEST(Skip, StopsWhenTheInterstitialOfACheckpointShowsAndAutoWaitsForIt) {
    // Day 1's line 115 is a checkpoint (the merge target of line 100); the
    // first seed whose draw there shows the interstitial.
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        std::string error;
        AppConfig c = AppHarness::at(1, 90);
        c.ads = services::AdsSettings::parse("latency=0", error);
        c.seed = seed;
        for (int key = 2; key <= 4; ++key) c.saved["Read1." + std::to_string(key)] = 0x7fffffff;
        AppHarness app(c);
        app.run("frames 2\nkey ctrl-down\nuntil skip on=false max 10");
        Json checkpoint;
        for (auto& p : app.since(0, "page"))
            if (p["line"] == 115) checkpoint = p;
        ASSERT_FALSE(checkpoint.is_null()) << "skip never reached the checkpoint";
        if (checkpoint["inter"] != 2) continue;
        EXPECT_EQ(app.lastSince(0, "skip")["reason"], "ad");
        EXPECT_EQ(app.lastPage()["line"], 115);
        EXPECT_FALSE(app.since(0, "ad").empty());

        // Auto holds while it is up: no page turns until it is closed.
        app.run("key a\nwait 10");
        EXPECT_EQ(app.lastPage()["line"], 115);
        return;
    }
    ADD_FAILURE() << "no seed drew the interstitial at the checkpoint";
}

TEST(Backlog, APanelOpenAtARunEndClosesWithTheRun) {
    AppHarness app(1, 25);  // a run-end page: the result screen follows in 2 s
    app.run("frames 1\nkey pageup");
    ASSERT_EQ(app.since(0, "backlog").size(), 1u);
    app.run("until screen name=Result max 3\nwait 1.5\ntap Day1\nframes 2");
    EXPECT_EQ(app.lastPage()["line"], 0);
    auto ev = app.since(0, "backlog");
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1]["open"], false);
    EXPECT_EQ(app.engine().find("Backlog"), nullptr);  // not shown on the new page
}

TEST(ReadLines, AreSavedAMomentIntoThePageNotInTheFrameThatTurnsIt) {
    AppHarness app;
    app.run("frames 1");
    const int before = app.store().saveCount();
    EXPECT_EQ(app.store().saveCount(), before);  // none in the page's first frames
    app.run("frames 40");
    EXPECT_EQ(app.store().saveCount(), before + 1);  // line 0, saved once
    app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1");
    EXPECT_EQ(app.store().saveCount(), before + 1);
    EXPECT_TRUE(story::ReadLines(app.store()).isRead(1, 1));  // already in the values
    app.run("wait 0.5");
    EXPECT_EQ(app.store().saveCount(), before + 2);
}

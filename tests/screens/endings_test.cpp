// The reader's endings: which were reached is kept in the progress store and
// survives a restart; the result screen names the ending beside its fixed
// text; the endings screen shows what the store holds; a replay from it
// reaches the same choice page as the result screen's retry; the staff roll
// after the last day's clear.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "app_harness.h"
#include "engine/label.h"
#include "engine/utf.h"
#include "screens/credits_roll.h"
#include "story/model/all_novel.h"
#include "story/model/endings.h"

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;
using Json = AppHarness::Json;

// The title a bad end's script line gives ("BADEND「…」"), read off the data.
std::string titleAt(int day, int line) {
    // Expected titles are also built before a test has created its harness, as in the case table
    // of the result screen test, so the story is loaded here when nothing has built it yet.
    if (!story::AllNovel::isBuilt()) {
        auto loaded = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
        if (loaded.story) story::AllNovel::build(std::move(*loaded.story));
    }
    // The sizes used for the cut are UTF-8 byte counts: the head is 9 bytes (six letters and a
    // three-byte bracket) and the tail 3, so a line of 30 bytes gives a title of 18. The check on
    // the head reports a line that is no bad end, by day and number.
    const std::string raw = engine::utf16ToUtf8(story::AllNovel::line(day, line));
    const std::string head = "BADEND「", tail = "」";
    EXPECT_EQ(raw.rfind(head, 0), 0u) << "day " << day << " line " << line << ": " << raw;
    return raw.substr(head.size(), raw.size() - head.size() - tail.size());
}

// The title a day's clear shows ("1日目クリア「…」"), read off the data.
std::string clearOf(int day) {
    // The static keeps one loaded story for all calls. It is separate from the one titleAt moves
    // into AllNovel, so neither function depends on the other having run first.
    static const auto loaded = story::loadStory(std::filesystem::path(LUMITERA_DATA_DIR));
    EXPECT_TRUE(loaded.story);
    // The expectation above records a failure but does not leave the function, so this return
    // keeps the empty story from being dereferenced below.
    if (!loaded.story) return {};
    // The clear is taken as the last of the day's endings, which agrees with the tests that save
    // it as bit 10 of a day's eleven.
    return engine::utf16ToUtf8(story::Endings(*loaded.story).day(day).back().title);
}

// A missing object or label comes back as a readable text instead of a null dereference, so the
// comparison in the calling test fails with a message saying what was absent.
std::string labelText(AppHarness& app, const std::string& name) {
    engine::Object* o = app.engine().find(name);
    if (!o) return "(" + name + " not shown)";
    auto* label = o->getComponentInChildren<engine::Label>();
    return label ? label->textUtf8() : "(no label)";
}

// Existence is the whole test: activeSelf is not consulted, so an object that find returns counts
// as shown even if it is switched off.
bool shown(AppHarness& app, const std::string& name) { return app.engine().find(name) != nullptr; }

// Numbers are padded to two digits, so row(4, "Title") is "Row04Title". An empty part names the
// row object itself: row(1, "") is "Row01".
std::string row(int n, const char* part) {
    char name[32];
    std::snprintf(name, sizeof name, "Row%02d%s", n, part);
    return name;
}

// Plays on from the page showing: answers each choice with `answer(line)`,
// turns every other page, and waits for the result screen; returns its event.
template <typename Answer>
Json playToResult(AppHarness& app, Answer answer) {
    // The bound turns a story that keeps going round into a test failure rather than a hang.
    for (int pages = 0; pages < 2000; ++pages) {
        const Json page = app.lastPage();
        // A choice is looked for first, because such a page needs an answer button and not a page
        // turn. The answer is the button's number: 2 taps Sentaku2.
        if (!page["choice"].is_null()) {
            app.run("wait 0.75\ntap Sentaku" + std::to_string(answer(int(page["line"]))) +
                    "\nframes 1");
        } else if (page["GameEndF"] == true) {
            // The mark is set before waiting, so a result left by an earlier run in the same app
            // cannot be returned for this one. The restart test plays three runs in one harness
            // and relies on this.
            const std::size_t from = app.mark();
            app.run("until result max 3");
            auto results = app.since(from, "result");
            if (results.empty()) break;
            return results.back();
        } else if (page["SceneNextF"] == true) {
            // This page moves on by itself, so it is waited for; a tap here could land on the page
            // after it.
            app.run("until page max 2");
        } else {
            // While letters are still appearing, a tap completes the line without turning the
            // page, so a second tap is sent to turn it.
            app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1");
        }
    }
    // The failure is recorded and a null value returned. Callers assert that the result is not
    // null before they read its fields.
    ADD_FAILURE() << "no run end";
    return nullptr;
}

// The event is taken by value, so the keys are erased from a copy and the caller's event stays
// whole.
Json without(Json event, std::initializer_list<const char*> keys) {
    for (const char* k : keys) event.erase(k);
    return event;
}

// Two bad ends and a clear, reached by play, then the app started again on
// the same progress file: the endings screen lists exactly those three.
TEST(Endings, TwoBadEndsAndAClearAreKeptExactlyAcrossARestart) {
    // The process id keeps test processes that run at the same time out of each other's progress
    // file.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("lumitera-endings-" + std::to_string(getpid()));
    // A failed ASSERT returns before the clean-up at the end, so a directory left under the same
    // process id is cleared first. Old progress in it would add to the counts expected below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "progress.dat";
    {
        AppConfig config = AppHarness::at(1, 7);  // marker "1"
        // The store is a real file here because a second process reads it later. The enclosing
        // block destroys the harness before that process starts.
        config.storeFile = file;
        AppHarness app(config);
        // Answer 1 at marker "1" ends at line 25.
        Json r = playToResult(app, [](int) { return 1; });
        ASSERT_FALSE(r.is_null());
        EXPECT_EQ(r["ending"]["title"], titleAt(1, 25));
        // Retry, answer right, then answer 1 at marker "2": line 64.
        app.run("tap Yarinaoshi\nuntil page max 3");
        r = playToResult(app, [](int line) { return line == 7 ? 2 : 1; });
        ASSERT_FALSE(r.is_null());
        EXPECT_EQ(r["ending"]["title"], titleAt(1, 64));
        EXPECT_EQ(r["ending"]["reached"], 2);
        // From marker "10", answer 1 clears the day.
        app.game().story.main.I = 437;
        // Setting the line and loading this screen enters the story at marker "10" without playing
        // up to it. It is the same way in that a retry takes: StartAdmob, then Main.
        app.engine().loadScreen("StartAdmob");
        // These frames let the set-up screen go on to the page. Without them lastPage would still
        // be the bad end's page, and playToResult would wait for a result that had already come.
        app.run("frames 2");
        r = playToResult(app, [](int) { return 1; });
        ASSERT_FALSE(r.is_null());
        EXPECT_EQ(r["text"], "1日目\nゲームクリア");
        EXPECT_EQ(r["ending"]["title"], clearOf(1));
        EXPECT_EQ(r["ending"]["reached"], 3);
    }
    // A new process on the same file opens the endings screen.
    const auto script = dir / "script.txt", trace = dir / "trace.jsonl";
    // The stream is a temporary, closed at the end of this statement, so the script is completely
    // written before the command below reads it.
    std::ofstream(script) << "frames 1\nquit\n";  // the screen is up from the start
    const std::string cmd = std::string(LUMITERA_BINARY) + " --headless --screen Endings --store " +
                            file.string() + " --script " + script.string() + " --trace " +
                            trace.string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    Json endings;
    // The trace holds one JSON object per line. If there were several endings events, the last
    // would be kept.
    for (std::string line; std::getline(in, line);) {
        Json ev = Json::parse(line);
        if (ev["ev"] == "endings") endings = ev;
    }
    ASSERT_FALSE(endings.is_null()) << "no endings event";
    // Day 1 has its three endings in story order. Day 2 is open though nothing in it was reached,
    // since the clear of day 1 unlocks it; days 3 and 4 stay locked. Comparing the whole array
    // also catches an extra or missing field.
    Json expected = Json::array();
    expected.push_back({{"day", 1},
                        {"reached", {titleAt(1, 25), titleAt(1, 64), clearOf(1)}},
                        {"total", 11},
                        {"locked", false}});
    expected.push_back({{"day", 2}, {"reached", Json::array()}, {"total", 11}, {"locked", false}});
    for (int d = 3; d <= 4; ++d)
        expected.push_back({{"day", d}, {"reached", Json::array()}, {"total", 11}, {"locked", true}});
    EXPECT_EQ(endings["days"], expected);
    std::filesystem::remove_all(dir);
}

TEST(ResultScreen, TheEndingLineNamesTitleAndCountWhileTheFixedTextStays) {
    struct Case {
        const char* name;
        int day, line;
        // Each EndingsDayN value has one bit per ending of that day, in story order: bit 0 is the
        // first bad end, bit 10 the clear. So 0b111 for day 1 means three endings, and a new one
        // on day 2 makes the expected count 4.
        std::map<std::string, std::int32_t> saved;
        const char* text;
        bool retry;
        std::string title;  // what EndingTitle shows
        // True when this run reached the ending for the first time; the expected label then starts
        // with "NEW ".
        bool first;
        int reached;
        bool credits;
    } cases[] = {
        {"a first bad end on a fresh store", 1, 25, {}, "1日目\nゲームオーバー", true,
         "NEW 「" + titleAt(1, 25) + "」", true, 1, false},
        {"a bad end reached before", 1, 25, {{"EndingsDay1", 1}}, "1日目\nゲームオーバー", true,
         "「" + titleAt(1, 25) + "」", false, 1, false},
        {"another day's endings count too", 2, 435, {{"DAYS", 2}, {"EndingsDay1", 0b111}},
         "2日目\nゲームオーバー", true, "NEW 「" + titleAt(2, 435) + "」", true, 4, false},
        {"a first clear", 1, 447, {{"EndingsDay2", 1}}, "1日目\nゲームクリア", false,
         "NEW " + clearOf(1), true, 2, false},
        {"the last day's clear offers the staff roll", 4, 648,
         {{"DAYS", 4}, {"EndingsDay4", 1 << 10}}, "4日目\nゲームクリア", false, clearOf(4),
         false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig config = AppHarness::at(c.day, c.line);
        config.saved = c.saved;
        AppHarness app(config);
        app.run("until result max 3");
        auto results = app.since(0, "result");
        // Exactly one event, so a result screen that was built twice would fail here.
        ASSERT_EQ(results.size(), 1u);
        const Json& r = results[0];
        EXPECT_EQ(r["text"], c.text);
        EXPECT_EQ(labelText(app, "ImaTxt"), c.text);
        EXPECT_EQ(r["retry"], c.retry);
        EXPECT_EQ(labelText(app, "EndingTitle"), c.title);
        EXPECT_EQ(labelText(app, "EndingCount"), "エンディング " + std::to_string(c.reached) + " / 44");
        // The event carries the bare title, while the label adds "NEW " and, for a bad end, the
        // brackets. A clear's title already contains its own brackets, so the label does not wrap
        // it again.
        const std::string plain = c.line == 447 || c.line == 648
                                      ? clearOf(c.day)
                                      : titleAt(c.day, c.line);
        EXPECT_EQ(r["ending"], Json({{"day", c.day},
                                     {"title", plain},
                                     {"first", c.first},
                                     {"reached", c.reached},
                                     {"total", 44}}));
        EXPECT_EQ(shown(app, "Credits"), c.credits);
        EXPECT_TRUE(shown(app, "EndingsButton"));
    }
}

TEST(ResultScreen, NoEndingLineForALineThatEndsNoRun) {
    AppHarness app(1, 30);
    app.game().story.main.I = 30;  // the result screen reached some other way
    app.engine().loadScreen("Result");
    app.run("frames 1");
    auto results = app.since(0, "result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]["ending"].is_null());
    EXPECT_FALSE(shown(app, "EndingTitle"));
    EXPECT_FALSE(shown(app, "EndingCount"));
    EXPECT_EQ(results[0]["text"], "1日目\nゲームオーバー");
}

TEST(EndingsScreen, ListsReachedTitlesAndSilhouettesAsTheStoreSays) {
    AppConfig config = AppHarness::at(2, 435);  // marker "19"'s bad end, the 9th of day 2
    // Day 1's bits 0, 3 and 10 are its endings 1, 4 and 11. Day 2's bit 9 is its tenth ending; the
    // ninth is not saved but added by the run itself, so two are expected there.
    config.saved = {{"DAYS", 2}, {"EndingsDay1", (1 << 0) | (1 << 3) | (1 << 10)},
                    {"EndingsDay2", 1 << 9}};
    AppHarness app(config);
    app.run("until result max 3\ntap EndingsButton\nuntil endings max 1");
    auto listed = app.since(0, "endings");
    ASSERT_EQ(listed.size(), 1u);
    const Json& days = listed[0]["days"];
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0]["reached"], Json({titleAt(1, 25), titleAt(1, 148), clearOf(1)}));
    EXPECT_EQ(days[1]["reached"], Json({titleAt(2, 435), titleAt(2, 508)}));
    EXPECT_EQ(days[2]["reached"], Json::array());
    EXPECT_EQ(days[2]["locked"], true);
    EXPECT_EQ(days[1]["locked"], false);

    // The run's day shows first, its first eight endings in the screen's
    // eight rows; the rest after a scroll to the last, ending n then in row n - 3.
    EXPECT_EQ(labelText(app, "DayTitle"), "2日目　2 / 11");
    const std::string silhouette = "└ 「？？？」";
    // Checks endings first to last of day 2, with ending n expected in row n - shift. A reached
    // ending has a title and a replay button; one not reached has a silhouette in place of both.
    const auto checkDay2 = [&](int first, int last, int shift) {
        for (int n = first; n <= last; ++n) {
            SCOPED_TRACE("day 2 ending " + std::to_string(n));
            const int r = n - shift;
            const bool reached = n == 9 || n == 10;
            EXPECT_EQ(shown(app, row(r, "Title")), reached);
            EXPECT_EQ(shown(app, row(r, "Silhouette")), !reached);
            EXPECT_EQ(shown(app, row(r, "Replay")), reached);
            if (!reached) {
                EXPECT_EQ(labelText(app, row(r, "Silhouette")), silhouette);
            }
        }
    };
    checkDay2(1, 8, 0);
    // Eleven endings in eight rows leave three to scroll, so these keys must bring ending 4 to row
    // 1 and ending 11 to row 8.
    const char* const toTheLast = "key wheel-down\nframes 1\nkey down\nframes 1";
    app.run(toTheLast);
    checkDay2(4, 11, 3);
    // Ending 9 is in row 9 - 3 = 6 after the scroll.
    EXPECT_EQ(labelText(app, row(6, "Title")), "└ 「" + titleAt(2, 435) + "」");
    // Row 8 holds the clear, which belongs to no choice, so a fixed text stands where the question
    // would be.
    EXPECT_EQ(labelText(app, row(8, "Question")), "2日目の結末");
    // Each choice row carries its question, in story order.
    const auto* c = story::AllNovel::choices().find(u"20");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(labelText(app, row(7, "Question")), "10　" + engine::utf16ToUtf8(c->question));

    app.run("tap Tab1\nframes 1");
    EXPECT_EQ(labelText(app, "DayTitle"), "1日目　3 / 11");
    // Ending 4 in row 4 also shows that changing the tab starts the list at its top again, though
    // day 2 had been scrolled.
    EXPECT_EQ(labelText(app, row(4, "Title")), "└ 「" + titleAt(1, 148) + "」");
    EXPECT_TRUE(shown(app, row(1, "Replay")));
    EXPECT_FALSE(shown(app, row(2, "Title")));
    app.run(toTheLast);
    EXPECT_EQ(labelText(app, row(8, "Title")), "└ " + clearOf(1));
    EXPECT_FALSE(shown(app, row(8, "Replay"))) << "a clear is no choice to play again";

    app.run("tap Tab3\nframes 1");
    EXPECT_TRUE(shown(app, "Locked"));
    // A locked day has no rows at all, and its heading goes without the count.
    EXPECT_FALSE(shown(app, row(1, "")));
    EXPECT_EQ(labelText(app, "DayTitle"), "3日目");

    const std::size_t before = app.mark();
    app.run("tap EndingsBack\nuntil result max 1");
    EXPECT_EQ(app.firstSince(before, "screen")["name"], "Result");
}

TEST(EndingsScreen, AStoreWithoutEndingsListsNone) {
    AppConfig config = AppHarness::at(1, 0);
    // None of the EndingsDayN keys is present, which must read as no endings reached and not as an
    // error.
    config.saved = {{"DAYS", 3}, {"NowDAYS", 1}, {"PushF", 1}};  // an older store
    AppHarness app(config);
    app.engine().loadScreen("Endings");
    app.run("until endings max 1");
    const auto listed = app.since(0, "endings");
    ASSERT_EQ(listed.size(), 1u);
    const Json days = listed[0]["days"];
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(days[d]["reached"], Json::array());
        // DAYS is 3, so days 1 to 3 are open and index 3, day 4, is the locked one.
        EXPECT_EQ(days[d]["locked"], d == 3);
    }
}

// The page's menu opens the endings too; "戻る" comes back to the page.
TEST(EndingsScreen, TheMenuOpensItAndBackReturnsToThePage) {
    AppConfig config = AppHarness::at(1, 30);
    config.saved = {{"EndingsDay1", 1}};
    AppHarness app(config);
    app.run("frames 20\ntap MenuButton\nframes 1\ntap EndingsMenuButton\nuntil endings max 1");
    auto listed = app.since(0, "endings");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["days"][0]["reached"], Json({titleAt(1, 25)}));
    const std::size_t from = app.mark();
    app.run("tap EndingsBack\nuntil page max 1\nwait 0.3");
    EXPECT_EQ(app.firstSince(from, "screen")["name"], "Main");
    EXPECT_EQ(app.lastPage()["line"], 30);
    // With the menu closed: a tap mid-canvas turns the page, as on any page.
    EXPECT_EQ(app.engine().find("Menu"), nullptr) << "the menu came back open";
    EXPECT_NE(app.engine().find("NextPage"), nullptr);
}

// The retry and a replay from the endings screen, each from the same bad end.
TEST(EndingsScreen, AReplayReachesTheSameChoicePageAsTheRetry) {
    Json retried, replayed;
    std::vector<std::string> retryScreens, replayScreens;
    auto screensSince = [](AppHarness& app, std::size_t from) {
        std::vector<std::string> names;
        for (auto& e : app.since(from, "screen")) names.push_back(e["name"]);
        return names;
    };
    {
        // Both routes start in a harness of their own at the same line, so the pages they reach
        // can be compared as a whole.
        AppHarness app(1, 64);  // marker "2" (line 46) answered wrong
        app.run("until result max 3");
        const std::size_t from = app.mark();
        app.run("tap Yarinaoshi\nuntil page max 3");
        retried = app.lastPage();
        retryScreens = screensSince(app, from);
    }
    {
        AppHarness app(1, 64);
        app.run("until result max 3\ntap EndingsButton\nuntil endings max 1");
        const std::size_t from = app.mark();
        // Marker "2" is the day's second choice, so its bad end is in row 2.
        app.run("tap Row02Replay\nuntil page max 3");
        replayed = app.lastPage();
        replayScreens = screensSince(app, from);
    }
    EXPECT_EQ(retried["line"], 46);
    EXPECT_FALSE(retried["choice"].is_null());
    // Clock and frame are left out because the way through the endings screen takes longer; the
    // rest of the page event must be equal.
    EXPECT_EQ(without(replayed, {"t", "frame"}), without(retried, {"t", "frame"}));
    EXPECT_EQ(retryScreens, (std::vector<std::string>{"StartAdmob", "Main"}));
    EXPECT_EQ(replayScreens, retryScreens);

    // Another day's bad end: the day to play becomes that day.
    AppConfig config = AppHarness::at(1, 25);
    // Bit 4 is the fifth ending of day 3, hence Row05Replay below. DAYS is 3 so that the tab is
    // not locked.
    config.saved = {{"DAYS", 3}, {"EndingsDay3", 1 << 4}};  // marker "25", line 282
    AppHarness app(config);
    app.run("until result max 3\ntap EndingsButton\nuntil endings max 1\ntap Tab3\nframes 1");
    const std::size_t from = app.mark();
    app.run("tap Row05Replay\nuntil page max 3");
    EXPECT_EQ(screensSince(app, from), (std::vector<std::string>{"StartAdmob", "Main"}));
    EXPECT_EQ(app.lastPage()["day"], 3);
    EXPECT_EQ(app.lastPage()["line"], 282);
    EXPECT_FALSE(app.lastPage()["choice"].is_null());
    // The run began on day 1, so a stored 3 shows that the replay changed the day and saved it.
    EXPECT_EQ(app.store().getInt("NowDAYS", 1), 3);
}

TEST(Credits, TheStaffRollRisesByItselfStopsAndCloses) {
    AppConfig config = AppHarness::at(4, 648);
    config.saved = {{"DAYS", 4}};
    AppHarness app(config);
    app.run("until result max 3\ntap Credits\nuntil credits event=start max 1");
    engine::Object* roll = app.engine().find("Roll");
    ASSERT_NE(roll, nullptr);
    const float top = roll->worldRect().y;
    app.run("wait 1");
    // y falls as the roll rises, so the distance is the old value minus the new. The limits are
    // wide: they show that it moves at a readable pace, and the next test checks the exact step.
    const float risen = top - roll->worldRect().y;
    EXPECT_GT(risen, 30.0f);
    EXPECT_LT(risen, 200.0f);
    app.run("until credits event=end max 120");
    const float stopped = roll->worldRect().y;
    app.run("wait 1");
    EXPECT_EQ(roll->worldRect().y, stopped) << "the roll stays where it stopped";
    std::string text;  // every label the roll carries
    // The text is joined from the labels on the roll's direct children, so the names below are
    // found whichever label holds them.
    for (auto& part : roll->children())
        if (auto* label = part->getComponent<engine::Label>()) text += label->textUtf8() + "\n";
    for (const char* what : {"lumitera-assetgen", "SDL2", "Noto Sans CJK JP", "SIL Open Font License"})
        EXPECT_NE(text.find(what), std::string::npos) << what;
    const std::size_t before = app.mark();
    app.run("tap CreditsClose\nuntil result max 1");
    EXPECT_EQ(app.firstSince(before, "screen")["name"], "Result");
}

TEST(Credits, TheRollStopsOnTheFrameItsTopReachesTheStopLine) {
    AppConfig config = AppHarness::at(4, 648);
    config.saved = {{"DAYS", 4}};
    AppHarness app(config);
    app.run("until result max 3\ntap Credits\nuntil credits event=start max 1");
    engine::Object* roll = app.engine().find("Roll");
    ASSERT_NE(roll, nullptr);
    const auto* rises = roll->getComponent<screens::CreditsRoll>();
    ASSERT_NE(rises, nullptr);
    // The speed is per second and the harness runs sixty frames to the second.
    const float perFrame = rises->speed / 60.0f;
    // On in bulk to a few frames before the line, then frame by frame.
    const float distance = roll->worldRect().y - rises->stopAt;
    // The division is cut to a whole number before 5 is taken off. With 100.3 to go at 0.5 a
    // frame, 200.6 becomes 195 frames, which leaves 2.8, or six frames with the last one short.
    // The ten passes below are enough for that.
    app.run("frames " + std::to_string(static_cast<long>(distance / perFrame) - 5));
    const std::size_t from = app.mark();
    float before = roll->worldRect().y;
    ASSERT_GT(before, rises->stopAt) << "the staff roll stopped before its time";
    for (int i = 0; i < 10; ++i) {
        app.run("frames 1");
        const float y = roll->worldRect().y;
        const auto ended = app.since(from, "credits");
        ASSERT_GE(y, rises->stopAt) << "the staff roll rose past its stop line, to " << y;
        // True while a full step from the last position still ends above the line. Such a frame
        // must move by that step and send no end event.
        if (before - perFrame > rises->stopAt) {
            EXPECT_NEAR(before - y, perFrame, 0.01f)
                << "the staff roll's frame " << i << " before its stop line";
            EXPECT_TRUE(ended.empty()) << "the staff roll ended above its stop line";
            // The next step is measured from the position read, so rounding does not add up over
            // the frames.
            before = y;
            continue;
        }
        // This frame's rise reaches the line: it stops on it, now.
        EXPECT_EQ(y, rises->stopAt) << "the staff roll did not stop on its line";
        ASSERT_EQ(ended.size(), 1u) << "the staff roll's end came a frame late";
        EXPECT_EQ(ended[0]["event"], "end");
        // Stopping on the line is the one way to pass; leaving the loop without it is reported as
        // a failure.
        return;
    }
    ADD_FAILURE() << "the staff roll never reached its stop line";
}

}  // namespace

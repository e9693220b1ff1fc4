// The result screen's unlock rule: only a clear of the highest unlocked day
// unlocks the next one; a bad end, an earlier day cleared again and day 4
// cleared unlock nothing.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "story/state/main_state.h"

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;

// Finds each button by its object name on the current screen. Day 1's button is left out, and the
// ascending loop lets callers compare the result with a plain list such as {2, 3}.
std::vector<int> dayButtonsShown(AppHarness& app) {
    std::vector<int> shown;
    for (int n = 2; n <= 4; ++n)
        if (app.engine().find("Day" + std::to_string(n))) shown.push_back(n);
    return shown;
}

// Counts from event 0, so writes made on earlier screens of the same app are included; each match
// adds 1.
int writesOf(const AppHarness& app, const std::string& key) {
    int n = 0;
    for (auto& e : app.since(0, "store")) n += e["key"] == key;
    return n;
}

TEST(ResultScreen, OnlyAClearOfTheHighestUnlockedDayUnlocksTheNext) {
    struct Case {
        const char* name;
        int day, line, daysBefore, daysAfter;
        bool retry;
        std::vector<int> shown;
        const char* text;
    } cases[] = {
        {"bad end of day 1", 1, 25, 1, 1, true, {}, "1日目\nゲームオーバー"},
        {"bad end of the highest day", 2, 54, 2, 2, true, {2}, "2日目\nゲームオーバー"},
        {"first clear of day 1", 1, 447, 1, 2, false, {2}, "1日目\nゲームクリア"},
        {"first clear of day 3", 3, 546, 3, 4, false, {2, 3, 4}, "3日目\nゲームクリア"},
        {"day 1 cleared again", 1, 447, 3, 3, false, {2, 3}, "1日目\nゲームクリア"},
        {"day 4 cleared", 4, 648, 4, 4, false, {2, 3, 4}, "4日目\nゲームクリア"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig config = AppHarness::at(c.day, c.line);
        // Replaces the whole saved map, and must come before the harness is built from this
        // config.
        config.saved = {{"DAYS", c.daysBefore}};
        AppHarness app(config);
        app.run("until result max 3");
        auto results = app.since(0, "result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["text"], c.text);
        EXPECT_EQ(results[0]["retry"], c.retry);
        EXPECT_EQ(app.store().getInt("DAYS", 1), c.daysAfter) << "the unlocked days";
        // The value alone would not reveal a rewrite of the same number: day 1 cleared with 3 days
        // unlocked must leave 3 and log 0 writes, while 1 to 2 logs exactly one.
        EXPECT_EQ(writesOf(app, "DAYS"), c.daysAfter != c.daysBefore ? 1 : 0)
            << "writes of the unlocked days";
        EXPECT_EQ(dayButtonsShown(app), c.shown) << "the day buttons shown";
    }
}

TEST(ResultScreen, ADayClearedTwiceUnlocksTheNextOnce) {
    AppHarness app(1, 447);
    app.run("until result max 3");
    ASSERT_EQ(app.store().getInt("DAYS", 1), 2);
    app.game().story.main.I = 447;  // the clear line again, as a retry of the last page would
    app.engine().loadScreen("StartAdmob");
    app.run("frames 1\nuntil result max 3");
    // Proves the second clear reached its own result screen; without it the checks below could
    // pass on the first clear alone.
    ASSERT_EQ(app.since(0, "result").size(), 2u);
    EXPECT_EQ(app.store().getInt("DAYS", 1), 2);
    EXPECT_EQ(writesOf(app, "DAYS"), 1);
    EXPECT_EQ(dayButtonsShown(app), std::vector<int>{2});
}

}  // namespace

// The endings model is read off the story it is given: a bad end per marker
// (its run-end line and the title of its bad-end line) in story order, then
// the day's clear.
#include <gtest/gtest.h>

#include <set>

#include "engine/utf.h"
#include "story/model/endings.h"
#include "story/state/progress.h"
#include "story_test_support.h"

namespace story {
namespace {

TEST(EndingsModel, EveryMarkersBadEndThenTheClearOnEachDay) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const Endings endings(*story);
    EXPECT_EQ(endings.total(), 44);
    std::set<std::u16string> titles;
    ASSERT_EQ(story->dayCount(), 4);
    for (int d = 1; d <= story->dayCount(); ++d) {
        SCOPED_TRACE("day " + std::to_string(d));
        const DayBranches& table = *story->branches().day(d);
        const auto& list = endings.day(d);
        ASSERT_EQ(list.size(), table.markers.size() + 1);
        for (std::size_t k = 0; k < table.markers.size(); ++k) {
            const StoryEnding& e = list[k];
            EXPECT_FALSE(e.clear);
            EXPECT_EQ(e.place, static_cast<int>(k));
            EXPECT_EQ(e.identity, "M" + engine::utf16ToUtf8(table.markers[k].text));
            EXPECT_EQ(e.line, table.markers[k].badEndSecond);
            EXPECT_EQ(e.marker, table.markers[k].line);
            EXPECT_EQ(u"BADEND「" + e.title + u"」", story->line(d, e.line));
            EXPECT_TRUE(titles.insert(e.title).second) << "a title twice";
            EXPECT_EQ(endings.at(d, e.line), &e);
        }
        const StoryEnding& clear = list.back();
        EXPECT_TRUE(clear.clear);
        EXPECT_EQ(clear.line, table.clearLine);
        EXPECT_EQ(clear.title, Endings::clearTitle(d, table.clearTitle));
        // Each of the committed days names its clear.
        EXPECT_FALSE(table.clearTitle.empty());
        EXPECT_EQ(engine::utf16ToUtf8(clear.title),
                  std::to_string(d) + "日目クリア「" + engine::utf16ToUtf8(table.clearTitle) + "」");
        EXPECT_EQ(clear.identity, "D" + std::to_string(d));
        EXPECT_EQ(endings.at(d, table.clearLine - 1), nullptr) << "a line that ends no run";
    }
    EXPECT_TRUE(endings.day(0).empty());
    EXPECT_TRUE(endings.day(5).empty());
}

TEST(EndingsModel, TitlesAndCountsFollowTheStoryGiven) {
    const Story* committed = testing::committedStory();
    ASSERT_NE(committed, nullptr);
    std::vector<Story::Lines> days;
    std::vector<CueSheet> cues;
    std::vector<DayBranches> tables;
    for (int d = 1; d <= committed->dayCount(); ++d) {
        days.push_back(committed->day(d));
        cues.push_back(*committed->cues(d));
        tables.push_back(*committed->branches().day(d));
    }
    days[0][24] = days[0][25] = u"BADEND「書き換えた題」";
    tables[1].markers.pop_back();  // a day with one choice fewer
    tables[2].clearTitle = u"灯の帰る夜";  // a clear with a title of another
    tables[3].clearTitle.clear();        // and one with none
    const Story changed(days, committed->choices(), BranchTable(tables), cues);
    const Endings endings(changed);
    EXPECT_EQ(endings.day(1).front().title, u"書き換えた題");
    EXPECT_EQ(endings.day(2).size(), 10u);
    EXPECT_EQ(endings.total(), 43);
    EXPECT_EQ(endings.day(3).back().title, u"3日目クリア「灯の帰る夜」");
    EXPECT_EQ(endings.day(4).back().title, u"4日目クリア");
    // A line of another form is its own title rather than nothing.
    EXPECT_EQ(Endings::badEndTitle(u"BADEND「」"), u"BADEND「」");
    EXPECT_EQ(Endings::badEndTitle(u"終わり"), u"終わり");
}

// Two instances of the app on one progress file, each reaching another
// ending of the same day, and an old store without the keys.
TEST(ReachedEndingsStore, TwoInstancesSavesKeepBothAndAnOldStoreHasNone) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("lumitera-reached-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "progress.dat";
    {
        engine::FileProgressStore old(file);
        old.setMergeRules(&Progress::mergeRule);
        Progress(old).setDays(3);
    }
    engine::FileProgressStore a(file), b(file);
    a.setMergeRules(&Progress::mergeRule);
    b.setMergeRules(&Progress::mergeRule);
    for (const char* id : {"M11", "M14", "D2"}) EXPECT_FALSE(Progress(a).reached(id));
    EXPECT_TRUE(Progress(a).addReached("M11"));
    EXPECT_TRUE(Progress(b).addReached("M14"));
    EXPECT_FALSE(Progress(b).addReached("M14")) << "nothing new, nothing saved";
    engine::FileProgressStore after(file);
    EXPECT_TRUE(Progress(after).reached("M11"));
    EXPECT_TRUE(Progress(after).reached("M14"));
    EXPECT_FALSE(Progress(after).reached("D2"));
    EXPECT_EQ(Progress(after).days(), 3);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace story

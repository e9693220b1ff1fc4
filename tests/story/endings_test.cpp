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
    for (int d = 1; d <= kDayCount; ++d) {
        SCOPED_TRACE("day " + std::to_string(d));
        const DayBranches& table = *story->branches().day(d);
        const auto& list = endings.day(d);
        ASSERT_EQ(list.size(), table.markers.size() + 1);
        for (std::size_t k = 0; k < table.markers.size(); ++k) {
            const StoryEnding& e = list[k];
            EXPECT_FALSE(e.clear);
            EXPECT_EQ(e.bit, static_cast<int>(k));
            EXPECT_EQ(e.line, table.markers[k].badEndSecond);
            EXPECT_EQ(e.marker, table.markers[k].line);
            EXPECT_EQ(u"BADEND「" + e.title + u"」", story->line(d, e.line));
            EXPECT_TRUE(titles.insert(e.title).second) << "a title twice";
            EXPECT_EQ(endings.at(d, e.line), &e);
        }
        const StoryEnding& clear = list.back();
        EXPECT_TRUE(clear.clear);
        EXPECT_EQ(clear.line, table.clearLine);
        EXPECT_EQ(clear.title, Endings::clearTitle(d));
        EXPECT_EQ(endings.at(d, table.clearLine - 1), nullptr) << "a line that ends no run";
    }
    EXPECT_TRUE(endings.day(0).empty());
    EXPECT_TRUE(endings.day(5).empty());
}

TEST(EndingsModel, TitlesAndCountsFollowTheStoryGiven) {
    const Story* committed = testing::committedStory();
    ASSERT_NE(committed, nullptr);
    std::array<Story::Lines, kDayCount> days;
    std::array<CueSheet, kDayCount> cues;
    std::array<DayBranches, kDayCount> tables;
    for (int d = 1; d <= kDayCount; ++d) {
        days[d - 1] = committed->day(d);
        cues[d - 1] = *committed->cues(d);
        tables[d - 1] = *committed->branches().day(d);
    }
    days[0][24] = days[0][25] = u"BADEND「書き換えた題」";
    tables[1].markers.pop_back();  // a day with one choice fewer
    const Story changed(days, committed->choices(), BranchTable(tables), cues);
    const Endings endings(changed);
    EXPECT_EQ(endings.day(1).front().title, u"書き換えた題");
    EXPECT_EQ(endings.day(2).size(), 10u);
    EXPECT_EQ(endings.total(), 43);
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
    for (int d = 1; d <= kDayCount; ++d) EXPECT_EQ(Progress(a).reachedEndings(d), 0);
    EXPECT_TRUE(Progress(a).addReachedEndings(2, 1 << 0));
    EXPECT_TRUE(Progress(b).addReachedEndings(2, 1 << 3));
    EXPECT_FALSE(Progress(b).addReachedEndings(2, 1 << 3)) << "nothing new, nothing saved";
    engine::FileProgressStore after(file);
    EXPECT_EQ(Progress(after).reachedEndings(2), (1 << 0) | (1 << 3));
    EXPECT_EQ(Progress(after).days(), 3);
    EXPECT_EQ(Progress(after).reachedEndings(1), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace story

// The committed day scripts and choice texts, read through the story, and the
// line read's behaviour outside a list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/utf.h"
#include "story/model/all_novel.h"
#include "story/checks/script_check.h"
#include "story_test_support.h"

namespace story {
namespace {

// Reads the committed days, choice rows and branch tables through one loaded story and checks that
// they agree: entries against the table's line numbers, marker texts against the choice rows. The
// fixture fetches that story before each test and fails there if it is null, so its tests use
// story_ without a check of their own. The last two tests do without the fixture: one reads
// outside the lists with a log sink attached, the other builds the static AllNovel from the same
// story and reads through it.
class ScenarioScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        story_ = testing::committedStory();
        ASSERT_NE(story_, nullptr);
    }
    const Story* story_ = nullptr;
};

TEST_F(ScenarioScriptTest, EachDayHasItsSizeAndEndsWithAnEmptyLine) {
    const std::size_t sizes[] = {465, 515, 555, 670};
    for (int day = 1; day <= 4; ++day) {
        SCOPED_TRACE(day);
        const auto& lines = story_->day(day);
        ASSERT_EQ(lines.size(), sizes[day - 1]);
        EXPECT_TRUE(lines.back().empty());
    }
}

TEST_F(ScenarioScriptTest, MarkerLinesStandWhereTheTableSaysAndNowhereElse) {
    EXPECT_EQ(story_->line(1, 7), u"1");
    EXPECT_FALSE(story_->line(1, 8).empty());
    EXPECT_EQ(story_->branches().markerOf(1, story_->line(1, 8)), nullptr);
    for (int day = 1; day <= 4; ++day) {
        const auto& lines = story_->day(day);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (int n = 1; n <= 40; ++n) {
                if (lines[i] != engine::utf8ToUtf16Lossy(std::to_string(n))) continue;
                // The lookup goes by day and text, so a number that belongs to another day gives
                // null: "11" in day 1 would fail here. A marker text standing twice fails at one
                // of its places, as a marker has a single line.
                const Marker* m = story_->branches().markerOf(day, lines[i]);
                ASSERT_NE(m, nullptr)
                    << "day " << day << " entry " << i << " holds \"" << n << "\" of another day";
                EXPECT_EQ(static_cast<std::size_t>(m->line), i);
            }
        }
    }
}

TEST_F(ScenarioScriptTest, RunEndAndAutoAdvanceLinesRepeatTheLineBefore) {
    for (int day = 1; day <= 4; ++day) {
        const DayBranches& t = *story_->branches().day(day);
        std::vector<std::int32_t> repeats = t.runEnds;
        repeats.insert(repeats.end(), t.autoAdvance.begin(), t.autoAdvance.end());
        for (auto i : repeats) {
            SCOPED_TRACE("day " + std::to_string(day) + " entry " + std::to_string(i));
            // Needed beside the comparison, as two empty lines would be equal too.
            EXPECT_FALSE(story_->line(day, i).empty());
            EXPECT_EQ(story_->line(day, i), story_->line(day, i - 1));
        }
    }
}

TEST_F(ScenarioScriptTest, BadEndLinesAreShownAsTheyStand) {
    const std::u16string& line = story_->line(1, 24);
    // BADEND and the opening bracket make seven UTF-16 units.
    EXPECT_EQ(line.substr(0, 7), u"BADEND「");
    EXPECT_EQ(line.back(), u'」');
    EXPECT_EQ(story_->line(1, 25), line);
}

TEST_F(ScenarioScriptTest, IdeographicSpacesStayInTheText) {
    std::size_t withSpace = 0;
    for (const auto& line : story_->day(1)) {
        if (line.find(u'\u3000') != std::u16string::npos) ++withSpace;
    }
    EXPECT_GT(withSpace, 0u);
    // Nothing trims: a line that holds one keeps it between its sentences
    // (day 1, entry 37: 「……で、迎えは？　誰もいねえけど」).
    const std::u16string& line = story_->line(1, 37);
    const auto at = line.find(u'\u3000');
    ASSERT_NE(at, std::u16string::npos);
    // With the space at position 0, line[at - 1] would read before the text.
    ASSERT_GT(at, 0u);
    EXPECT_EQ(line[at - 1], u'？');
    EXPECT_NE(line.front(), u'\u3000');
}

TEST_F(ScenarioScriptTest, ChoiceTextsHaveARowPerMarker) {
    ASSERT_EQ(story_->choices().rows().size(), 40u);
    for (int n = 1; n <= 40; ++n) {
        const ChoiceRow* row = story_->choices().find(engine::utf8ToUtf16Lossy(std::to_string(n)));
        ASSERT_NE(row, nullptr) << n;
        EXPECT_FALSE(row->question.empty());
        EXPECT_FALSE(row->answer1.empty());
        EXPECT_FALSE(row->answer2.empty());
        EXPECT_NE(row->answer1, row->answer2);
    }
    EXPECT_EQ(story_->choices().find(u"41"), nullptr);
}

TEST_F(ScenarioScriptTest, BadEndTitlesAreDistinctAcrossTheDays) {
    std::set<std::u16string> titles;
    for (int day = 1; day <= 4; ++day) {
        for (const auto& m : story_->branches().day(day)->markers) {
            // The first line of each pair is enough, as the second repeats it. The set drops
            // duplicates, so 40 markers must leave 40 titles.
            titles.insert(story_->line(day, m.badEndFirst));
        }
    }
    EXPECT_EQ(titles.size(), 40u);
}

// A line read outside a list gives the empty line and says so in the debug log.
TEST(LineReadTest, OutsideAListReadsAsEmptyAndLogs) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    struct Case {
        int day;
        std::int32_t index;
    };
    // One past the end and one before the start of a list, an index far beyond it, and the days 0
    // and 5 on either side of the story's four.
    const Case cases[] = {{1, 465}, {1, -1}, {4, 670}, {4, 1'000'000}, {0, 0}, {5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day) + " line " + std::to_string(c.index));
        std::vector<std::string> log;
        const int sink = engine::Log::addSink([&](std::string_view m) { log.emplace_back(m); });
        EXPECT_EQ(story->line(c.day, c.index), u"");
        // The sink refers to the local log, so it is removed before the ASSERT, which on failure
        // leaves the test at once and would leave the sink attached to a destroyed vector.
        engine::Log::removeSink(sink);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(std::to_string(c.index)), std::string::npos) << log[0];
    }
}

TEST(AllNovelTest, IsBuiltOnceAndReadsLikeTheStory) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    // The return value is not tested, as it is false when AllNovel was built earlier in the same
    // process; isBuilt holds either way.
    AllNovel::build(*story);
    ASSERT_TRUE(AllNovel::isBuilt());
    EXPECT_EQ(AllNovel::Bun(1).size(), 465u);
    EXPECT_EQ(AllNovel::Bun(2).size(), 515u);
    EXPECT_EQ(AllNovel::Bun(3).size(), 555u);
    EXPECT_EQ(AllNovel::Bun(4).size(), 670u);
    EXPECT_EQ(AllNovel::line(2, 20), u"11");
    // Equal addresses show that line() hands out the entry in the list itself and not a copy.
    EXPECT_EQ(&AllNovel::line(3, 5), &AllNovel::Bun(3)[5]);
    EXPECT_EQ(AllNovel::branches().clearLine(4), 648);

    // A second build changes nothing.
    EXPECT_FALSE(AllNovel::build(Story{}));
    EXPECT_EQ(AllNovel::Bun(1).size(), 465u);

    std::vector<std::string> log;
    const int sink = engine::Log::addSink([&](std::string_view m) { log.emplace_back(m); });
    EXPECT_EQ(AllNovel::line(1, 465), u"");
    engine::Log::removeSink(sink);
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace story

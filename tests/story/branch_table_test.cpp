// The loaded branch tables against the story's branch values, written out
// here by hand: every lookup, for every line of every day.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/utf.h"
#include "story/story_loader.h"
#include "story_test_support.h"

namespace story {
namespace {

struct ExpectedMarker {
    int line;
    const char* text;
    int answer2;
    int wrong;
    int badEndFirst;
};

struct Segment {
    int first, last, value;
};

struct ExpectedDay {
    int day;
    int lines;
    int clearLine;
    std::vector<ExpectedMarker> markers;
    std::vector<int> runEnds;  // in the table's order, the clear line last
    std::map<int, int> rewinds;
    std::set<int> autoAdvance;
    std::set<int> checkpoints;
    std::map<int, int> merges;
    std::vector<Segment> segments;
    const char* label;
    std::set<int> neverShown;
};

std::set<int> range(int first, int last) {
    std::set<int> s;
    for (int i = first; i <= last; ++i) s.insert(i);
    return s;
}

const std::array<ExpectedDay, 4>& expectedDays() {
    static const std::array<ExpectedDay, 4> days = {{
        {1,
         465,
         447,
         {{7, "1", 26, 1, 24},
          {46, "2", 65, 1, 63},
          {89, "3", 101, 2, 113},
          {134, "4", 149, 1, 147},
          {187, "5", 199, 2, 222},
          {234, "6", 250, 1, 248},
          {270, "7", 282, 2, 308},
          {329, "8", 345, 2, 363},
          {389, "9", 415, 1, 413},
          {437, "10", 448, 2, 462}},
         {25, 64, 114, 148, 223, 249, 309, 364, 414, 463, 447},
         {{25, 7},
          {64, 46},
          {114, 89},
          {148, 134},
          {223, 187},
          {249, 234},
          {309, 270},
          {364, 329},
          {414, 389},
          {463, 437}},
         {},
         {33, 79, 115, 166, 224, 259, 310, 365, 435},
         {{100, 115}, {198, 224}, {281, 310}, {344, 365}},
         {{7, 32, 7},
          {46, 78, 46},
          {89, 114, 89},
          {134, 165, 134},
          {187, 223, 187},
          {234, 258, 234},
          {270, 309, 270},
          {329, 364, 329},
          {389, 434, 389},
          {437, 1000, 437}},
         "DAY 1",
         {464}},
        {2,
         515,
         487,
         {{20, "11", 55, 1, 53},
          {88, "12", 101, 2, 126},
          {139, "13", 150, 1, 148},
          {172, "14", 190, 2, 209},
          {224, "15", 235, 2, 256},
          {279, "16", 290, 2, 322},
          {336, "17", 358, 1, 356},
          {380, "18", 392, 2, 408},
          {423, "19", 436, 1, 434},
          {468, "20", 488, 2, 507}},
         {54, 127, 149, 210, 257, 323, 357, 409, 435, 508, 487},
         {{54, 20},
          {127, 88},
          {149, 139},
          {210, 172},
          {257, 224},
          {323, 279},
          {357, 336},
          {409, 380},
          {435, 423},
          {508, 468}},
         {31, 72, 99, 233, 288, 447, 457},
         {73, 128, 160, 211, 259, 324, 368, 410, 448},
         {{100, 128}, {188, 211}, {234, 259}, {289, 324}, {391, 410}},
         {{20, 72, 20},
          {88, 127, 88},
          {139, 159, 139},
          {172, 210, 172},
          {224, 258, 224},
          {279, 323, 279},
          {336, 367, 336},
          {380, 409, 380},
          {423, 447, 423},
          {488, 508, 468}},
         "DAY 2",
         {189, 258, 509, 510, 511, 512, 513, 514}},
        {3,
         555,
         546,
         {{17, "21", 30, 2, 45},
          {58, "22", 79, 2, 124},
          {144, "23", 162, 2, 217},
          {228, "24", 256, 1, 254},
          {282, "25", 297, 2, 311},
          {330, "26", 355, 1, 353},
          {381, "27", 396, 1, 394},
          {417, "28", 433, 2, 445},
          {462, "29", 475, 2, 486},
          {510, "30", 537, 1, 535}},
         {46, 125, 218, 255, 312, 354, 395, 446, 487, 536, 546},
         {{46, 17},
          {125, 58},
          {218, 144},
          {255, 228},
          {312, 282},
          {354, 330},
          {395, 381},
          {446, 417},
          {487, 462},
          {536, 510}},
         {77, 106, 160, 167, 269, 295, 341, 362, 372, 473, 520},
         {47, 126, 219, 270, 313, 363, 403, 447, 488},
         {{29, 47}, {78, 126}, {161, 219}, {296, 313}, {432, 447}, {474, 488}},
         {{17, 46, 17},
          {58, 125, 58},
          {144, 218, 144},
          {228, 269, 228},
          {282, 312, 282},
          {330, 362, 330},
          {381, 402, 381},
          {417, 446, 417},
          {462, 487, 462}},
         "DAY 3",
         range(547, 554)},
        {4,
         670,
         648,
         {{18, "31", 31, 2, 56},
          {67, "32", 99, 2, 115},
          {132, "33", 139, 2, 173},
          {193, "34", 210, 1, 208},
          {242, "35", 255, 2, 267},
          {299, "36", 318, 1, 316},
          {344, "37", 357, 2, 377},
          {397, "38", 413, 2, 431},
          {464, "39", 477, 2, 495},
          {517, "40", 559, 1, 557}},
         {57, 116, 174, 209, 268, 317, 378, 432, 496, 558, 648},
         {{57, 18},
          {116, 67},
          {174, 132},
          {209, 193},
          {268, 242},
          {317, 299},
          {378, 344},
          {432, 397},
          {496, 464},
          {558, 517}},
         {97, 137, 142, 332, 391, 444, 475, 604},
         {58, 117, 175, 221, 269, 333, 379, 433, 497, 605},
         {{30, 58}, {98, 117}, {138, 175}, {254, 269}, {356, 379}, {412, 433}, {476, 497}},
         {{18, 58, 18},
          {67, 117, 67},
          {132, 175, 132},
          {193, 221, 193},
          {242, 269, 242},
          {299, 333, 299},
          {344, 379, 344},
          {397, 433, 397},
          {464, 497, 464},
          {517, 605, 517}},
         "DAY 4",
         range(649, 669)},
    }};
    return days;
}

class BranchTableTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        story_ = testing::committedStory();
        ASSERT_NE(story_, nullptr);
    }
    const ExpectedDay& expected() const {
        return expectedDays()[static_cast<std::size_t>(GetParam() - 1)];
    }
    const BranchTable& table() const { return story_->branches(); }
    const Story* story_ = nullptr;
};

TEST_P(BranchTableTest, DayFigures) {
    const ExpectedDay& e = expected();
    const DayBranches* day = table().day(e.day);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->lines, e.lines);
    EXPECT_EQ(story_->day(e.day).size(), static_cast<std::size_t>(e.lines));
    EXPECT_EQ(table().clearLine(e.day), e.clearLine);
    EXPECT_EQ(table().sliderMax(e.day), e.clearLine);
    EXPECT_EQ(table().sliderLabel(e.day), engine::utf8ToUtf16(e.label));
    EXPECT_EQ(std::vector<int>(day->runEnds.begin(), day->runEnds.end()), e.runEnds);
    EXPECT_EQ(std::set<int>(day->neverShown.begin(), day->neverShown.end()), e.neverShown);
}

TEST_P(BranchTableTest, MarkersByTheirText) {
    const ExpectedDay& e = expected();
    ASSERT_EQ(table().day(e.day)->markers.size(), e.markers.size());
    for (const auto& m : e.markers) {
        SCOPED_TRACE(m.text);
        const Marker* found = table().markerOf(e.day, engine::utf8ToUtf16Lossy(m.text));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->line, m.line);
        EXPECT_EQ(found->answer1, m.line + 1);
        EXPECT_EQ(table().answer2Target(e.day, found->text), m.answer2);
        EXPECT_EQ(found->wrong, m.wrong);
        EXPECT_EQ(found->badEndFirst, m.badEndFirst);
        EXPECT_EQ(found->badEndSecond, m.badEndFirst + 1);
    }
}

// Every per-line lookup, for every line of the day and a little past it.
TEST_P(BranchTableTest, EveryLineLookup) {
    const ExpectedDay& e = expected();
    for (int i = 0; i < e.lines + 20; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const bool runEnd = std::find(e.runEnds.begin(), e.runEnds.end(), i) != e.runEnds.end();
        EXPECT_EQ(table().isRunEnd(e.day, i), runEnd);
        EXPECT_EQ(table().isAutoAdvance(e.day, i), e.autoAdvance.count(i) == 1);
        EXPECT_EQ(table().isCheckpoint(e.day, i), e.checkpoints.count(i) == 1);

        const auto merge = e.merges.find(i);
        EXPECT_EQ(table().mergeTarget(e.day, i), merge == e.merges.end()
                                                     ? std::nullopt
                                                     : std::optional<std::int32_t>(merge->second));
        const auto rewind = e.rewinds.find(i);
        EXPECT_EQ(table().retryRewind(e.day, i), rewind == e.rewinds.end()
                                                     ? std::nullopt
                                                     : std::optional<std::int32_t>(rewind->second));

        int shown = i;
        for (const auto& s : e.segments) {
            if (i >= s.first && i <= s.last) shown = s.value;
        }
        EXPECT_EQ(table().shownValue(e.day, i), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Days, BranchTableTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& p) { return "Day" + std::to_string(p.param); });

TEST(BranchLookupTest, TheStoriesTurningPoints) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const BranchTable& t = story->branches();
    // Answer 2 at marker "3" leads to 101; its bad end ends the run at 114,
    // and a retry returns to 89.
    EXPECT_EQ(t.answer2Target(1, u"3"), 101);
    EXPECT_TRUE(t.isRunEnd(1, 114));
    EXPECT_EQ(t.retryRewind(1, 114), 89);
    // Answer 1 there runs to the merge line 100, which jumps to a checkpoint.
    EXPECT_EQ(t.mergeTarget(1, 100), 115);
    EXPECT_TRUE(t.isCheckpoint(1, 115));
    // Marker "14" merges from 188; 189 is no merge line.
    EXPECT_EQ(t.mergeTarget(2, 188), 211);
    EXPECT_EQ(t.mergeTarget(2, 189), std::nullopt);
    // The slider: answer-1 branch of "20" shows its index, answer-2 branch 468.
    EXPECT_EQ(t.shownValue(2, 480), 480);
    EXPECT_EQ(t.shownValue(2, 500), 468);
    EXPECT_EQ(t.shownValue(3, 520), 520);
    EXPECT_EQ(t.shownValue(1, 447), 437);
    EXPECT_EQ(t.sliderMax(1), 447);
    // The clear line has no rewind.
    EXPECT_EQ(t.retryRewind(1, 447), std::nullopt);
}

TEST(BranchLookupTest, MarkerTextsBelongToTheirOwnDay) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const BranchTable& t = story->branches();
    EXPECT_EQ(t.markerOf(2, u"1"), nullptr);
    EXPECT_EQ(t.answer2Target(2, u"1"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u"11"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u"01"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u" 1"), std::nullopt);
    // An ordinary line finds no marker: the answer control leaves the index.
    EXPECT_EQ(t.answer2Target(1, story->line(1, 8)), std::nullopt);
}

TEST(BranchLookupTest, ADayOutsideOneToFourFindsNothing) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const BranchTable& t = story->branches();
    for (int day : {0, 5, -1, 100}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(t.day(day), nullptr);
        EXPECT_EQ(t.markerOf(day, u"1"), nullptr);
        EXPECT_EQ(t.answer2Target(day, u"1"), std::nullopt);
        EXPECT_FALSE(t.isRunEnd(day, 25));
        EXPECT_FALSE(t.isAutoAdvance(day, 31));
        EXPECT_FALSE(t.isCheckpoint(day, 33));
        EXPECT_EQ(t.mergeTarget(day, 100), std::nullopt);
        EXPECT_EQ(t.shownValue(day, 7), std::nullopt);
        EXPECT_EQ(t.sliderMax(day), std::nullopt);
        EXPECT_EQ(t.sliderLabel(day), std::nullopt);
        EXPECT_EQ(t.clearLine(day), std::nullopt);
        EXPECT_EQ(t.retryRewind(day, 25), std::nullopt);
    }
}

}  // namespace
}  // namespace story

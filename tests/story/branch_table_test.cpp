// The branch tables: what the reader takes from a table file and what the
// lookups answer, on two small days written here; then, once, that the
// committed tables hold the story's own branch values.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/utf.h"
#include "story/model/branch_table.h"
#include "story/readers/branch_table_file.h"
#include "story/checks/story_loader.h"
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

// The expected content of one day's table, filled by position in the lists below, so a field moved
// or inserted here has to be moved in every list too. The sets and maps are compared without
// regard to order, while markers, runEnds and segments must match the table entry by entry.
struct ExpectedDay {
    int day;
    // A count, not an index: the day's lines run from 0 to lines - 1.
    int lines;
    // Doubles as the expected slider maximum, which the tests require to be the same number.
    int clearLine;
    std::vector<ExpectedMarker> markers;
    std::vector<int> runEnds;  // in the table's order, the clear line last
    // From a run-end line to the marker line a retry returns to. The clear line ends a run as well
    // but has no entry here.
    std::map<int, int> rewinds;
    std::set<int> autoAdvance;
    std::set<int> checkpoints;
    std::map<int, int> merges;
    std::vector<Segment> segments;
    const char* label;
    std::set<int> neverShown;
};

// Both ends belong to the set, so range(547, 554) holds eight lines, up to the last index of a day
// of 555 lines. With first above last the set is empty.
std::set<int> range(int first, int last) {
    std::set<int> s;
    for (int i = first; i <= last; ++i) s.insert(i);
    return s;
}

// The story's branch values, day by day, as the story was written to them.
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

// Two small days: day 1 with two markers, a merge onto a checkpoint, an
// auto-advance line, two slider segments and a line never shown; day 2 with
// one marker and no merge.
const char* const kSmallDay1 = R"({
  "day": 1, "lines": 24, "clearLine": 18,
  "markers": [
    {"line": 3,  "text": "1", "answer1": 4,  "answer2": 9,  "wrong": 1, "badEnd": [6, 7]},
    {"line": 12, "text": "2", "answer1": 13, "answer2": 19, "wrong": 2, "badEnd": [20, 21]}
  ],
  "runEnds": [7, 21, 18],
  "retryRewinds": [[7, 3], [21, 12]],
  "autoAdvance": [10],
  "checkpoints": [11],
  "mergeJumps": [[8, 11]],
  "slider": {"max": 18, "label": "DAY 1", "segments": [[3, 8, 3], [19, 21, 12]]},
  "neverShown": [23]
})";
const char* const kSmallDay2 = R"({
  "day": 2, "lines": 12, "clearLine": 9,
  "markers": [{"line": 2, "text": "11", "answer1": 3, "answer2": 6, "wrong": 2, "badEnd": [7, 8]}],
  "runEnds": [8, 9],
  "retryRewinds": [[8, 2]],
  "autoAdvance": [],
  "checkpoints": [],
  "mergeJumps": [],
  "slider": {"max": 9, "label": "DAY 2", "segments": [[6, 8, 2]]},
  "neverShown": [10, 11]
})";

// What the lookups must answer on the small days, written out.
const std::array<ExpectedDay, 2>& smallDays() {
    // These repeat the two JSON texts by hand, so a change to either text needs the same change
    // here. The three empty braces of day 2 are autoAdvance, checkpoints and merges, in that
    // order.
    static const std::array<ExpectedDay, 2> days = {{
        {1, 24, 18,
         {{3, "1", 9, 1, 6}, {12, "2", 19, 2, 20}},
         {7, 21, 18},
         {{7, 3}, {21, 12}},
         {10},
         {11},
         {{8, 11}},
         {{3, 8, 3}, {19, 21, 12}},
         "DAY 1",
         {23}},
        {2, 12, 9, {{2, "11", 6, 2, 7}}, {8, 9}, {{8, 2}}, {}, {}, {}, {{6, 8, 2}}, "DAY 2", {10, 11}},
    }};
    return days;
}

// Serves both the TEST_P cases, run once per day, and the TEST_F cases, which name their days
// themselves. GoogleTest treats the two kinds as separate suites, so the table is built and
// deleted once for each. expected() reads GetParam() and may therefore be called from TEST_P
// bodies, not from TEST_F ones.
class SmallBranchTableTest : public ::testing::TestWithParam<int> {
  protected:
    // Reads both texts through the real reader, so the lookups are tested on what it produces and
    // not on a table built by hand.
    static void SetUpTestSuite() {
        std::vector<DayBranches> days(2);
        const char* const files[] = {kSmallDay1, kSmallDay2};
        for (int d = 1; d <= 2; ++d) {
            Diagnostics faults;
            BranchTableFile f = readBranchTable(d, "small.branch.json", files[d - 1], faults);
            // Reported before the check for a table, so when reading fails the log shows the
            // reader's reason and not just a missing table.
            for (const auto& fault : faults) ADD_FAILURE() << formatDiagnostic(fault);
            ASSERT_TRUE(f.table);
            // Day d goes to slot d - 1. The table is moved out of f, which is not used again.
            days[static_cast<std::size_t>(d - 1)] = std::move(*f.table);
        }
        // Owned by the suite through a raw pointer and released in TearDownTestSuite.
        table_ = new BranchTable(std::move(days));
    }
    static void TearDownTestSuite() {
        delete table_;
        // Cleared so that the other suite on this fixture starts from null and not from a deleted
        // table.
        table_ = nullptr;
    }
    // Parameters count days from 1 and the array from 0.
    const ExpectedDay& expected() const { return smallDays()[static_cast<std::size_t>(GetParam() - 1)]; }
    const BranchTable& table() const { return *table_; }
    static const BranchTable* table_;
};
// A static data member that is not inline needs this one definition outside the class.
const BranchTable* SmallBranchTableTest::table_ = nullptr;

TEST_P(SmallBranchTableTest, DayFigures) {
    const ExpectedDay& e = expected();
    const DayBranches* day = table().day(e.day);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->lines, e.lines);
    EXPECT_EQ(table().clearLine(e.day), e.clearLine);
    // The slider ends at the clear line, not at the day's last line: 18 on day 1, although the
    // lines go on to 23.
    EXPECT_EQ(table().sliderMax(e.day), e.clearLine);
    EXPECT_EQ(table().sliderLabel(e.day), engine::utf8ToUtf16(e.label));
    // Compared as a vector, so the order in the file has to survive reading: day 1 gives 7, 21,
    // 18, with the clear line last though it is not the largest.
    EXPECT_EQ(std::vector<int>(day->runEnds.begin(), day->runEnds.end()), e.runEnds);
    EXPECT_EQ(std::set<int>(day->neverShown.begin(), day->neverShown.end()), e.neverShown);
}

TEST_P(SmallBranchTableTest, MarkersByTheirText) {
    const ExpectedDay& e = expected();
    // The loop looks up just the expected markers, so this count is what catches an extra one in
    // the table.
    ASSERT_EQ(table().day(e.day)->markers.size(), e.markers.size());
    for (const auto& m : e.markers) {
        SCOPED_TRACE(m.text);
        const Marker* found = table().markerOf(e.day, engine::utf8ToUtf16Lossy(m.text));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->line, m.line);
        EXPECT_EQ(found->answer1, m.line + 1);
        // Asks with the text the table itself stores, which ties this lookup to the marker just
        // found.
        EXPECT_EQ(table().answer2Target(e.day, found->text), m.answer2);
        EXPECT_EQ(found->wrong, m.wrong);
        EXPECT_EQ(found->badEndFirst, m.badEndFirst);
        EXPECT_EQ(found->badEndSecond, m.badEndFirst + 1);
    }
}

// Every per-line lookup, for every line of the day and a little past it.
TEST_P(SmallBranchTableTest, EveryLineLookup) {
    const ExpectedDay& e = expected();
    for (int i = -2; i < e.lines + 20; ++i) {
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

// The values index smallDays(), so they must stay within 1 and 2. The generated names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Days, SmallBranchTableTest, ::testing::Values(1, 2),
                         [](const auto& p) { return "Day" + std::to_string(p.param); });

TEST_F(SmallBranchTableTest, TheTurningPoints) {
    const BranchTable& t = table();
    // Answer 2 at marker "1" leads to 9; its bad end ends the run at 7, and a
    // retry returns to 3. Answer 1 runs to the merge line 8, which jumps to a
    // checkpoint.
    EXPECT_EQ(t.answer2Target(1, u"1"), 9);
    EXPECT_TRUE(t.isRunEnd(1, 7));
    EXPECT_EQ(t.retryRewind(1, 7), 3);
    EXPECT_EQ(t.mergeTarget(1, 8), 11);
    EXPECT_TRUE(t.isCheckpoint(1, 11));
    EXPECT_EQ(t.mergeTarget(1, 9), std::nullopt);
    // The slider: a line in a segment shows the segment's value, the others
    // their own index; the clear line shows itself and has no rewind.
    EXPECT_EQ(t.shownValue(1, 8), 3);
    EXPECT_EQ(t.shownValue(1, 9), 9);
    EXPECT_EQ(t.shownValue(1, 20), 12);
    EXPECT_EQ(t.shownValue(1, 18), 18);
    EXPECT_EQ(t.retryRewind(1, 18), std::nullopt);
}

// A marker is found by its exact text within one day. "01" and " 1" would equal "1" if the text
// were read as a number, and both must miss.
TEST_F(SmallBranchTableTest, MarkerTextsBelongToTheirOwnDay) {
    const BranchTable& t = table();
    EXPECT_EQ(t.markerOf(2, u"1"), nullptr);
    EXPECT_EQ(t.answer2Target(2, u"1"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u"11"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u"01"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u" 1"), std::nullopt);
    // An ordinary line finds no marker: the answer control leaves the index.
    EXPECT_EQ(t.answer2Target(1, u"八月十三日の午後。"), std::nullopt);
    EXPECT_EQ(t.answer2Target(1, u""), std::nullopt);
}

TEST_F(SmallBranchTableTest, ADayOutsideTheStoryFindsNothing) {
    const BranchTable& t = table();
    // 0 and 3 lie just outside the two days of the table. The lines asked for below do have an
    // answer on day 1 (7 ends a run, 10 advances, 11 is a checkpoint, 8 merges), so a lookup that
    // ignored the day would fail.
    for (int day : {0, 3, -1, 100}) {
        SCOPED_TRACE(day);
        EXPECT_EQ(t.day(day), nullptr);
        EXPECT_EQ(t.markerOf(day, u"1"), nullptr);
        EXPECT_EQ(t.answer2Target(day, u"1"), std::nullopt);
        EXPECT_FALSE(t.isRunEnd(day, 7));
        EXPECT_FALSE(t.isAutoAdvance(day, 10));
        EXPECT_FALSE(t.isCheckpoint(day, 11));
        EXPECT_EQ(t.mergeTarget(day, 8), std::nullopt);
        // Unlike a line outside a known day, which shows its own index, an unknown day gives no
        // value at all.
        EXPECT_EQ(t.shownValue(day, 3), std::nullopt);
        EXPECT_EQ(t.sliderMax(day), std::nullopt);
        EXPECT_EQ(t.sliderLabel(day), std::nullopt);
        EXPECT_EQ(t.clearLine(day), std::nullopt);
        EXPECT_EQ(t.retryRewind(day, 7), std::nullopt);
    }
}

// The committed tables hold the story's own branch values, the table above,
// entry for entry; each day's script has as many lines as its table says.
// (What the values mean for a reader is the lookups' tests above, and the
// routes and the playthrough on the committed story.)
class CommittedBranchTableTest : public ::testing::TestWithParam<int> {};

TEST_P(CommittedBranchTableTest, HoldsTheStorysBranchValues) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    // Instantiated for days 1 to 4, matching the four entries of expectedDays().
    const ExpectedDay& e = expectedDays()[static_cast<std::size_t>(GetParam() - 1)];
    const DayBranches* d = story->branches().day(e.day);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lines, e.lines);
    EXPECT_EQ(story->day(e.day).size(), static_cast<std::size_t>(e.lines));
    EXPECT_EQ(d->clearLine, e.clearLine);
    EXPECT_EQ(d->sliderMax, e.clearLine);
    EXPECT_EQ(d->sliderLabel, engine::utf8ToUtf16(e.label));
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same i. The
    // segments below are guarded the same way.
    ASSERT_EQ(d->markers.size(), e.markers.size());
    for (std::size_t i = 0; i < e.markers.size(); ++i) {
        const Marker& m = d->markers[i];
        const ExpectedMarker& x = e.markers[i];
        SCOPED_TRACE(x.text);
        EXPECT_EQ(m.line, x.line);
        EXPECT_EQ(m.text, engine::utf8ToUtf16(x.text));
        EXPECT_EQ(m.answer1, x.line + 1);
        EXPECT_EQ(m.answer2, x.answer2);
        EXPECT_EQ(m.wrong, x.wrong);
        EXPECT_EQ(m.badEndFirst, x.badEndFirst);
        EXPECT_EQ(m.badEndSecond, x.badEndFirst + 1);
    }
    EXPECT_EQ(std::vector<int>(d->runEnds.begin(), d->runEnds.end()), e.runEnds);
    // Gathered into maps so the order of the entries in the file does not matter. Should a line be
    // listed twice, the later entry would replace the earlier one.
    std::map<int, int> rewinds, merges;
    for (const RetryRewind& r : d->retryRewinds) rewinds[r.runEnd] = r.marker;
    for (const MergeJump& m : d->mergeJumps) merges[m.line] = m.target;
    EXPECT_EQ(rewinds, e.rewinds);
    EXPECT_EQ(merges, e.merges);
    EXPECT_EQ(std::set<int>(d->autoAdvance.begin(), d->autoAdvance.end()), e.autoAdvance);
    EXPECT_EQ(std::set<int>(d->checkpoints.begin(), d->checkpoints.end()), e.checkpoints);
    ASSERT_EQ(d->sliderSegments.size(), e.segments.size());
    for (std::size_t i = 0; i < e.segments.size(); ++i) {
        EXPECT_EQ(d->sliderSegments[i].first, e.segments[i].first);
        EXPECT_EQ(d->sliderSegments[i].last, e.segments[i].last);
        EXPECT_EQ(d->sliderSegments[i].value, e.segments[i].value);
    }
    EXPECT_EQ(std::set<int>(d->neverShown.begin(), d->neverShown.end()), e.neverShown);
}

INSTANTIATE_TEST_SUITE_P(Days, CommittedBranchTableTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& p) { return "Day" + std::to_string(p.param); });

}  // namespace
}  // namespace story

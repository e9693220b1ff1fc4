// `lumitera routes` and the walker behind it: the committed days' figures,
// and routes that loop, leave their list or never end.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "engine/utf.h"
#include "story/checks/route_walker.h"
#include "app/commands/story_commands.h"
#include "story/checks/story_loader.h"
#include "story_test_support.h"

namespace story {
namespace {

using testing::CommandRun;
using testing::DataCopy;

// Holds the route walk to fixed figures at three levels: a walker over the committed days, the
// routes command with its status and printed text, and small hand-made tables that sit right at
// the walker's limits. The day figures feed one parameterized test, which rebuilds the expected
// answers of each ending from the wrong answer of each marker. Broken tables are planted in a copy
// of the data and parsed past the loader's refusal, so that the walk itself meets them. Line lists
// written as ranges come last.
struct ExpectedRoutes {
    int day;
    // Each value is 1 or 2, so the right answer at a marker is 3 minus it.
    std::vector<int> wrongAnswers;  // per marker, in order
    // The marker texts of a day count up from here: with 11, the marker at index 2 has the text
    // "13".
    int firstMarker;
    // The second line of each of the ten bad ends, and the clear line. A set, since the order in
    // which the walk finds them is not tested.
    std::set<int> runEnds;
    int clearLine;
    // Can lie past clearLine: on day 1 the clear line is 447, but a bad end stands at 463.
    int highest;
    std::vector<std::int32_t> unreached;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ExpectedRoutes& p, std::ostream* os) {
    *os << "day " << p.day;
}

// Both ends count, so range(547, 554) gives eight entries; a first above last gives an empty list.
std::vector<std::int32_t> range(int first, int last) {
    std::vector<std::int32_t> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

std::vector<std::int32_t> concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const ExpectedRoutes kDays[] = {
    {1,
     {1, 1, 2, 1, 2, 1, 2, 2, 1, 2},
     1,
     {25, 64, 114, 148, 223, 249, 309, 364, 414, 463, 447},
     447,
     463,
     {464}},
    {2,
     {1, 2, 1, 2, 2, 2, 1, 2, 1, 2},
     11,
     {54, 127, 149, 210, 257, 323, 357, 409, 435, 508, 487},
     487,
     508,
     concat({189, 258}, range(509, 514))},
    {3,
     {2, 2, 2, 1, 2, 1, 1, 2, 2, 1},
     21,
     {46, 125, 218, 255, 312, 354, 395, 446, 487, 536, 546},
     546,
     546,
     range(547, 554)},
    {4,
     {2, 2, 2, 1, 2, 1, 2, 2, 2, 1},
     31,
     {57, 116, 174, 209, 268, 317, 378, 432, 496, 558, 648},
     648,
     648,
     range(649, 669)},
};

class DayRoutesTest : public ::testing::TestWithParam<ExpectedRoutes> {};

TEST_P(DayRoutesTest, ReachesEveryEndingByTheAnswersThatLeadThere) {
    const ExpectedRoutes& e = GetParam();
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    RouteWalker walker(story->day(e.day), *story->branches().day(e.day));
    const DayRoutes routes = walker.walkAll();

    EXPECT_TRUE(routes.faults.empty());
    EXPECT_EQ(routes.highest, e.highest);
    EXPECT_EQ(routes.unreached(), e.unreached);
    // Eleven endings together with a set of eleven distinct lines mean that each ending is reached
    // by exactly one route; the set by itself would hide a line reached twice.
    ASSERT_EQ(routes.endings.size(), 11u);
    std::set<int> endingLines;
    for (const auto& ending : routes.endings) endingLines.insert(ending.line);
    EXPECT_EQ(endingLines, e.runEnds);

    // The k-th marker's bad end is reached by the right answers before it
    // and the wrong one at it; the clear line by every right answer.
    auto rightAnswers = [&](std::size_t count) {
        std::vector<RouteAnswer> answers;
        for (std::size_t k = 0; k < count; ++k) {
            // 3 minus the wrong answer is the other one: 1 gives 2 and 2 gives 1. On day 2 the
            // marker at index 1 has the text "12" and the wrong answer 2, so its item is "12" with
            // answer 1.
            answers.push_back(
                {std::to_string(e.firstMarker + static_cast<int>(k)), 3 - e.wrongAnswers[k]});
        }
        return answers;
    };
    // The table's markers serve to find whose bad end a line is; the expected answers come from
    // the figures above, so the table is not tested against itself.
    const auto& markers = story->branches().day(e.day)->markers;
    for (const auto& ending : routes.endings) {
        SCOPED_TRACE("ending " + std::to_string(ending.line));
        std::vector<RouteAnswer> expected;
        if (ending.line == e.clearLine) {
            expected = rightAnswers(10);
        } else {
            // A bad end is known by its second line, where the run ends. For k = 1 on day 1 the
            // expected route is answer 2 at marker 1, then the wrong answer 1 at marker 2.
            std::size_t k = 0;
            while (k < markers.size() && markers[k].badEndSecond != ending.line) ++k;
            // An ending that belongs to no marker leaves k at markers.size(), and the test must
            // stop before k is used as an index.
            ASSERT_LT(k, markers.size());
            expected = rightAnswers(k);
            expected.push_back(
                {std::to_string(e.firstMarker + static_cast<int>(k)), e.wrongAnswers[k]});
        }
        // Compared as text, so a failure shows both routes in readable form.
        EXPECT_EQ(formatAnswers(ending.answers), formatAnswers(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Days, DayRoutesTest, ::testing::ValuesIn(kDays),
                         [](const auto& p) { return "Day" + std::to_string(p.param.day); });

// Gives back the command's status and both outputs; without a day the command walks all days of
// the folder.
CommandRun routes(const std::filesystem::path& dir, std::optional<int> day = {}) {
    return testing::capture([&] { return runRoutesCommand(dir, day); });
}

TEST(RoutesCommandTest, PrintsTheFiguresOfEveryDay) {
    const CommandRun run = routes(testing::committedData());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* text :
         {"Day 1 (", "Day 4 (", "highest line reached: 463", "highest line reached: 508",
          "highest line reached: 546", "highest line reached: 648", "lines no route reaches: 464\n",
          "lines no route reaches: 189, 258, 509-514\n", "lines no route reaches: 547-554\n",
          "lines no route reaches: 649-669\n", " 447  clear ", " 25  bad end, retry at 7 "}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
    std::size_t days = 0;
    // Counts the matches: the step past each hit keeps the next find from returning the same one.
    for (std::size_t at = 0; (at = run.out.find("endings reached: 11\n", at)) != std::string::npos;
         ++at) {
        ++days;
    }
    EXPECT_EQ(days, 4u);
}

TEST(RoutesCommandTest, OneDay) {
    const CommandRun run = routes(testing::committedData(), 2);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Day 2 ("), std::string::npos);
    EXPECT_EQ(run.out.find("Day 1 ("), std::string::npos);
    EXPECT_EQ(run.out.find("Day 3 ("), std::string::npos);
}

struct BrokenRoute {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    const char* script;  // the script file the fault is reported in
    int line;
    // The start of the message; more text may follow it.
    const char* message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BrokenRoute& p, std::ostream* os) {
    *os << p.name;
}

const BrokenRoute kBroken[] = {
    {"AnswerLeadsBackToTheStart", "Bun01.branch.json", "\"answer2\": 26,", "\"answer2\": 0,",
     "Bun01.txt", 8, "route 1:2 comes back to the marker line 7 and would loop for ever"},
    {"MergeJumpsBackwards", "Bun01.branch.json", "[100, 115]", "[100, 95]", "Bun01.txt", 96,
     "route 1:2 2:2 3:1 comes back to entry 95 and would loop for ever"},
    {"MergeJumpsOutOfTheList", "Bun01.branch.json", "[100, 115]", "[100, 900]", "Bun01.txt", 101,
     "route 1:2 2:2 3:1 jumps from entry 100 to 900, outside the list (entries 0 to 464)"},
    {"AnswerTargetOutOfTheList", "Bun02.branch.json", "\"answer2\": 55,", "\"answer2\": 5500,",
     "Bun02.txt", 21, "route 11:2 starts at entry 5500, outside the list"},
    {"ClearLineEndsNoRun", "Bun03.branch.json", "536, 546]", "536]", "Bun03.txt", 555,
     "route 21:1 22:1 23:1 24:2 25:1 26:2 27:2 28:1 29:1 30:2 runs past the last entry (554) "
     "without reaching a run-end line"},
};

class BrokenRouteTest : public ::testing::TestWithParam<BrokenRoute> {};

// The check refuses each of these tables on its own terms, and `routes` then
// walks nothing; the walk itself still finds the broken route.
TEST_P(BrokenRouteTest, IsFoundByTheWalk) {
    const BrokenRoute& b = GetParam();
    DataCopy data;
    ASSERT_TRUE(data.replace(b.file, b.from, b.to));
    // Parses without loadStory, which gives no story for data that fails the check and would leave
    // nothing to walk.
    const ParsedStory parsed = parseStory(readStorySources(data.path()));
    // The character at index 4 of the script name is the day's digit: "Bun03.txt" gives '3' - '1'
    // = 2, the index of day 3.
    const auto day = static_cast<std::size_t>(b.script[4] - '1');
    // Both must have been read, since the walker's constructor call dereferences the table.
    ASSERT_TRUE(parsed.scriptRead[day] && parsed.tables[day].table);
    RouteWalker walker(parsed.scripts[day].lines, *parsed.tables[day].table);
    std::vector<std::string> found;
    for (const auto& fault : walker.walkAll().faults) {
        // A negative line is raised to 0 before the cast, which would turn it into a huge index.
        const auto entry = static_cast<std::size_t>(std::max(fault.line, 0));
        found.push_back(std::to_string(entryLine(entry)) + ": " + fault.message);
    }
    const std::string wanted = std::to_string(b.line) + ": " + b.message;
    // rfind from position 0 can match at the start alone, so this is a starts-with test. Other
    // faults may stand beside the wanted one.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                            [&](const std::string& f) { return f.rfind(wanted, 0) == 0; }))
        << "wanted: " << wanted << "\ngot:\n"
        << ::testing::PrintToString(found);
    EXPECT_EQ(routes(data.path()).status, 2);
}

INSTANTIATE_TEST_SUITE_P(Routes, BrokenRouteTest, ::testing::ValuesIn(kBroken),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RoutesCommandTest, DataThatFailsTheCheckIsNotWalked) {
    DataCopy data;
    data.write("Bun03.branch.json", "{");
    const CommandRun run = routes(data.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(data.file("Bun03.branch.json").string() + ":1: not valid JSON"),
              std::string::npos)
        << run.err;
    // The check's messages, word for word, then a closing line; nothing walked.
    auto faultLines = [](const CommandRun& r) {
        auto lines = r.errLines();
        // The closing line is left out of the comparison, as it is the command's own; the guard is
        // needed because pop_back on an empty list is undefined.
        if (!lines.empty()) lines.pop_back();
        return lines;
    };
    EXPECT_EQ(faultLines(run), faultLines(testing::runCheck(data.path())));
    EXPECT_NE(run.err.find("no route walked"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Day 1 ("), std::string::npos) << run.out;
}

TEST(RouteWalkerTest, BranchesThatNeverCloseStopTheWalk) {
    // Ten markers whose two answers both lead on to the next: the routes
    // double at each one, and the walk gives up instead of running away.
    std::vector<std::u16string> lines;
    DayBranches table;
    for (int k = 0; k < 10; ++k) {
        const auto at = static_cast<std::int32_t>(lines.size());
        const std::u16string text = engine::utf8ToUtf16Lossy(std::to_string(k + 1));
        // Three entries a marker: the marker line and one line for each answer. Marker 1 stands at
        // 0 with its answers at 1 and 2, marker 2 at 3, and the end line comes out at 30.
        lines.insert(lines.end(), {text, u"道", u"道"});
        table.markers.push_back({at, text, at + 1, at + 2, 2, 0, 0});
    }
    lines.push_back(u"終");
    table.runEnds = {static_cast<std::int32_t>(lines.size() - 1)};

    EXPECT_EQ(RouteWalker(lines, table).walkAll().endings.size(), 1024u);
    const DayRoutes capped = RouteWalker(lines, table).walkAll(100);
    ASSERT_FALSE(capped.faults.empty());
    EXPECT_NE(capped.faults.back().message.find("more than 100 routes"), std::string::npos);
}

TEST(RouteWalkerTest, ARouteThroughEndlessMarkersIsStopped) {
    // Thousands of marker lines in a row: answer 1 at each leads to the next.
    std::vector<std::u16string> lines(5000, u"1");
    lines.push_back(u"終");
    DayBranches table;
    table.markers.push_back({0, u"1", 1, 5000, 2, 0, 0});
    table.runEnds = {5000};
    const DayRoutes routes = RouteWalker(lines, table).walkAll();
    ASSERT_FALSE(routes.faults.empty());
    EXPECT_NE(routes.faults.front().message.find("passes more than 100 marker lines"),
              std::string::npos)
        << routes.faults.front().message;
    EXPECT_NE(routes.faults.front().message.find("answers)"), std::string::npos);
}

TEST(RouteWalkerTest, EachLimitHoldsExactlyItsCountAndStopsOneMore) {
    // Ten doubling markers make 1024 routes: a limit of 1024 walks them all,
    // 1023 stops the walk.
    std::vector<std::u16string> lines;
    DayBranches table;
    for (int k = 0; k < 10; ++k) {
        const auto at = static_cast<std::int32_t>(lines.size());
        const std::u16string text = engine::utf8ToUtf16Lossy(std::to_string(k + 1));
        lines.insert(lines.end(), {text, u"道", u"道"});
        table.markers.push_back({at, text, at + 1, at + 2, 2, 0, 0});
    }
    lines.push_back(u"終");
    table.runEnds = {static_cast<std::int32_t>(lines.size() - 1)};
    const DayRoutes all = RouteWalker(lines, table).walkAll(1024);
    // gtest evaluates the streamed text on failure alone, so front() is not called on an empty
    // list when the check holds.
    EXPECT_TRUE(all.faults.empty())
        << "the route limit of 1024 stopped a day of 1024 routes: " << all.faults.front().message;
    EXPECT_EQ(all.endings.size(), 1024u);
    const DayRoutes one = RouteWalker(lines, table).walkAll(1023);
    // Going over the limit is one fault for the whole walk, not one for each route left out.
    ASSERT_EQ(one.faults.size(), 1u) << "the route limit of 1023 let 1024 routes through";
    EXPECT_NE(one.faults[0].message.find("more than 1023 routes"), std::string::npos)
        << one.faults[0].message;

    // A route through exactly the markers a route may pass ends as usual;
    // one marker more is stopped.
    for (const std::size_t markers :
         {RouteWalker::kMaxMarkersPerRoute, RouteWalker::kMaxMarkersPerRoute + 1}) {
        std::vector<std::u16string> row(markers, u"1");
        row.push_back(u"終");
        const auto end = static_cast<std::int32_t>(markers);
        DayBranches t;
        t.markers.push_back({0, u"1", 1, end, 2, 0, 0});
        t.runEnds = {end};
        const DayRoutes routes = RouteWalker(row, t).walkAll();
        const bool stopped = !routes.faults.empty();
        EXPECT_EQ(stopped, markers > RouteWalker::kMaxMarkersPerRoute)
            << "the marker limit (" << RouteWalker::kMaxMarkersPerRoute
            << " a route), on a route through " << markers
            << " markers: " << (stopped ? routes.faults.front().message : "not stopped");
        if (!stopped) {
            // Answer 2 can leave the row at each marker, and answering 1 throughout gives one
            // route more: 100 markers make 101 endings.
            EXPECT_EQ(routes.endings.size(), markers + 1);
        }
    }
}

TEST(FormatTest, LineListsAreWrittenAsRanges) {
    EXPECT_EQ(formatLineList({}), "");
    EXPECT_EQ(formatLineList({464}), "464");
    EXPECT_EQ(formatLineList({189, 258, 509, 510, 511}), "189, 258, 509-511");
    // Two neighbouring lines already make a range.
    EXPECT_EQ(formatLineList({1, 2, 4, 5}), "1-2, 4-5");
}

}  // namespace
}  // namespace story

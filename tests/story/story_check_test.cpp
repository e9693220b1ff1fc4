// `lumitera check` on the committed data and on copies with one fault planted.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/commands/story_commands.h"
#include "story/checks/story_loader.h"
#include "story_test_support.h"

namespace story {
namespace {

using testing::CommandRun;
using testing::DataCopy;
using testing::messagesAt;

// Runs the check on the committed data, which must pass, and on faulty folders, which must give
// status 2 and a report. A table of planted faults drives one parameterized test: each row alters
// its own copy of the data, then names the file, the line and a part of the message to be found
// there. Separate tests cover what a row cannot express: repeated faults folded together, several
// faults reported in one run, loadStory refusing the same data, and files with arbitrary content,
// missing files or a folder in a file's place.
CommandRun check(const std::filesystem::path& dir) {
    return testing::runCheck(dir);
}

// Indents each line to set the list off in a failure message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

TEST(StoryCheckTest, TheCommittedDataPasses) {
    const CommandRun run = check(testing::committedData());
    EXPECT_EQ(run.status, 0) << run.err;
    // Passing data must leave the error stream empty, so a message beside status 0 fails the test
    // too.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("all checks hold"), std::string::npos);
}

// One alteration and the report it must cause. The plant function can take a const copy because it
// changes files on disk and not the object.
struct PlantedFault {
    const char* name;
    std::function<void(const DataCopy&)> plant;
    // The file the report must name. A row may alter others as well: MarkerOfTwoDays changes a
    // script and a branch table and looks for the report in the table.
    const char* file;
    // The file line of the fault; when 0, the line where `lineText` stands in
    // the altered file.
    int line;
    const char* message;  // a part of the message
    // Must be set where the line is 0, as it is then the one way to find the place. It has to
    // match the file as it reads after the alteration.
    const char* lineText = nullptr;
    bool alone = false;  // no other message may be reported
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PlantedFault& p, std::ostream* os) {
    *os << p.name;
}

// at() throws for an index past the end, so a row with a wrong index fails loudly and does not
// write outside the list.
void setEntry(const DataCopy& d, const char* file, std::size_t index, std::string text) {
    d.editEntries(file, [&](auto& e) { e.at(index) = std::move(text); });
}

// Breaks no rule by its own content, and the ideographic space inside it is allowed. A row that
// plants it therefore shows a fault of the place: at entry 447 the line no longer repeats entry
// 446.
const std::string kOrdinary = "一日目、どこか。　ここに置かれた行。";

const PlantedFault kFaults[] = {
    {"LineRemoved",
     [](const DataCopy& d) {
         d.editEntries("Bun01.txt", [](auto& e) { e.erase(e.begin() + 30); });
     },
     "Bun01.txt", 465, "the script holds 464 entries; its branch table"},
    {"MarkerMoved",
     [](const DataCopy& d) {
         d.editEntries("Bun01.txt", [](auto& e) { std::swap(e.at(7), e.at(8)); });
     },
     "Bun01.txt", 8, "entry 7 must be the marker \"1\""},
    {"MarkerMovedIsNamedWhereItStands",
     [](const DataCopy& d) {
         d.editEntries("Bun01.txt", [](auto& e) { std::swap(e.at(7), e.at(8)); });
     },
     "Bun01.txt", 9, "entry 8 holds the marker \"1\", which the branch table puts at entry 7"},
    {"ByteOrderMark",
     [](const DataCopy& d) { d.write("Bun02.txt", "\xEF\xBB\xBF" + d.read("Bun02.txt")); },
     "Bun02.txt", 1, "byte-order mark", nullptr, true},
    {"CrlfLineEnds",
     [](const DataCopy& d) {
         // The carriage return goes on all the entries, but the row looks at the first one; how
         // the others are folded together has a test of its own below.
         d.editEntries("Bun03.txt", [](auto& e) {
             for (auto& x : e) x += "\r";
         });
     },
     "Bun03.txt", 1, "entry 0 ends with a carriage return"},
    {"BadEndTitleRepeated",
     [](const DataCopy& d) {
         // Entry 24 is the first line of day 1's first bad end. The title is put into both lines
         // of day 2's bad end, 53 and 54, because a changed first line alone would break the rule
         // that the second repeats it, and the row allows no other message.
         const std::string title = testing::splitEntries(d.read("Bun01.txt")).at(24);
         d.editEntries("Bun02.txt", [&](auto& e) { e.at(53) = e.at(54) = title; });
     },
     "Bun02.txt", 54, "is used already by the bad end at", nullptr, true},
    {"ClearLineNoLongerRepeats",
     [](const DataCopy& d) { setEntry(d, "Bun01.txt", 447, kOrdinary); }, "Bun01.txt", 448,
     "entry 447 must repeat entry 446: it is the clear line", nullptr, true},
    {"AutoAdvanceNoLongerRepeats",
     [](const DataCopy& d) { setEntry(d, "Bun02.txt", 31, kOrdinary); }, "Bun02.txt", 32,
     "entry 31 must repeat entry 30: it is an automatic-advance line"},
    {"BadEndSecondLineDiffers",
     [](const DataCopy& d) { setEntry(d, "Bun01.txt", 25, "BADEND「別の題」"); }, "Bun01.txt", 26,
     "entry 25 must repeat entry 24: it is a run-end line"},
    {"RepeatWhereNoneBelongs",
     [](const DataCopy& d) { d.editEntries("Bun01.txt", [](auto& e) { e.at(10) = e.at(9); }); },
     "Bun01.txt", 11, "entry 10 repeats entry 9; only run-end and automatic-advance lines", nullptr,
     true},
    {"MergeTargetIsNoCheckpoint",
     [](const DataCopy& d) { d.replace("Bun01.branch.json", "[100, 115]", "[100, 116]"); },
     "Bun01.branch.json", 0, "the merge jump 100 → 116: its target must be a checkpoint",
     "[100, 116]"},
    {"MergeLineNotEmpty", [](const DataCopy& d) { setEntry(d, "Bun01.txt", 100, kOrdinary); },
     "Bun01.txt", 101, "entry 100 must be empty: it is a merge line"},
    {"NeverShownLineNotEmpty", [](const DataCopy& d) { setEntry(d, "Bun02.txt", 189, kOrdinary); },
     "Bun02.txt", 190, "entry 189 must be empty: no route reaches it", nullptr, true},
    {"EmptyLineOutOfPlace", [](const DataCopy& d) { setEntry(d, "Bun01.txt", 10, ""); },
     "Bun01.txt", 11, "entry 10 is empty; an empty entry may stand only"},
    {"MarkerTextWhereTheTableHasNone", [](const DataCopy& d) { setEntry(d, "Bun01.txt", 10, "11"); },
     "Bun01.txt", 11, "entry 10 holds \"11\", a marker text, but the branch table", nullptr, true},
    {"DigitsAlone", [](const DataCopy& d) { setEntry(d, "Bun03.txt", 10, "007"); }, "Bun03.txt", 11,
     "entry 10 consists of digits alone", nullptr, true},
    {"MarkerTextTwice", [](const DataCopy& d) { setEntry(d, "Bun04.txt", 10, "31"); }, "Bun04.txt",
     11, "entry 10 holds the marker \"31\", which the branch table puts at entry 18"},
    {"Tab", [](const DataCopy& d) { setEntry(d, "Bun01.txt", 5, "一日目。\tタブ入り。"); },
     "Bun01.txt", 6, "entry 5 contains a tab", nullptr, true},
    {"AsciiSpace", [](const DataCopy& d) { setEntry(d, "Bun01.txt", 5, "一日目。 半角の空白。"); },
     "Bun01.txt", 6, "white-space character U+0020", nullptr, true},
    {"LeadingIdeographicSpace",
     [](const DataCopy& d) { setEntry(d, "Bun01.txt", 5, "\u3000一日目。"); }, "Bun01.txt", 6,
     "entry 5 begins with an ideographic space", nullptr, true},
    {"OutsideTheBasicPlane",
     [](const DataCopy& d) { setEntry(d, "Bun01.txt", 5, "一日目。\U0001F600"); }, "Bun01.txt", 6,
     "entry 5 contains U+1F600, a character outside the Basic Multilingual Plane", nullptr, true},
    {"MalformedUtf8", [](const DataCopy& d) { setEntry(d, "Bun01.txt", 5, "一日目\xFF\xFE"); },
     "Bun01.txt", 6, "entry 5 is not valid UTF-8", nullptr, true},
    {"BadEndMisspelt",
     [](const DataCopy& d) { setEntry(d, "Bun01.txt", 5, "BADEND「閉じていない"); }, "Bun01.txt", 6,
     "entry 5 begins with BADEND but is not a bad-end line", nullptr, true},
    {"LastLineWithoutLineFeed",
     [](const DataCopy& d) {
         // Takes off the line feed that ends the file and leaves the text of row 40 as it was.
         std::string s = d.read("Sentaku.tsv");
         s.pop_back();
         d.write("Sentaku.tsv", s);
     },
     "Sentaku.tsv", 40, "the last line has no line feed after it", nullptr, true},
    {"ChoiceRowMissingAField",
     [](const DataCopy& d) {
         // Index 2 is row 3. Cutting it at its last tab takes the second answer away and leaves
         // three of the four fields.
         d.editEntries("Sentaku.tsv",
                       [](auto& e) { e.at(2) = e.at(2).substr(0, e.at(2).rfind('\t')); });
     },
     "Sentaku.tsv", 3, "row 3 has 3 fields; it needs four", nullptr, true},
    {"ChoiceRowTwice",
     [](const DataCopy& d) { d.editEntries("Sentaku.tsv", [](auto& e) { e.at(3) = e.at(2); }); },
     "Sentaku.tsv", 4, "row 4 is for the marker \"3\" again; row 3 is already its row", nullptr,
     true},
    {"ChoiceRowRemoved",
     [](const DataCopy& d) { d.editEntries("Sentaku.tsv", [](auto& e) { e.pop_back(); }); },
     "Sentaku.tsv", 40, "no row for the marker \"40\" (a choice of day 4, ", nullptr, true},
    {"ChoiceRowOfNoMarker",
     [](const DataCopy& d) {
         // The row has its four fields and a proper number; its fault is that the days' markers
         // end at 40.
         d.editEntries("Sentaku.tsv", [](auto& e) { e.push_back("41\t問い\t一\t二"); });
     },
     "Sentaku.tsv", 41, "row 41 is for the marker \"41\", which no day's branch table names",
     nullptr, true},
    {"ChoiceRowNoMarkerText",
     [](const DataCopy& d) { d.editEntries("Sentaku.tsv", [](auto& e) { e.at(0) = "01" + e.at(0).substr(1); }); },
     "Sentaku.tsv", 1, "row 1 begins with \"01\"; a row begins with the number of the choice"},
    {"MarkerOfTwoDays",
     [](const DataCopy& d) {
         // Table and script change together, so entry 20 still holds the marker its table gives it
         // and the clash with day 1 can be looked at by itself.
         d.replace("Bun02.branch.json", "\"text\": \"11\"", "\"text\": \"1\"");
         setEntry(d, "Bun02.txt", 20, "1");
     },
     "Bun02.branch.json", 6, "the marker \"1\" is already a choice of day 1"},
    {"JsonSyntaxError",
     [](const DataCopy& d) {
         d.replace("Bun03.branch.json", "\"clearLine\": 546,", "\"clearLine\": 546");
     },
     "Bun03.branch.json", 5, "not valid JSON", nullptr, true},
    {"JsonWrongType",
     [](const DataCopy& d) {
         d.replace("Bun01.branch.json", "\"answer2\": 26,", "\"answer2\": \"26\",");
     },
     "Bun01.branch.json", 0, "markers[0].answer2 must be a whole number", "\"answer2\": \"26\""},
    {"JsonUnknownKey",
     [](const DataCopy& d) {
         d.replace("Bun04.branch.json", "\"autoAdvance\"", "\"autoAdvnace\"");
     },
     "Bun04.branch.json", 0, "unknown key \"autoAdvnace\"", "autoAdvnace"},
    {"JsonDayOfAnotherFile",
     [](const DataCopy& d) { d.replace("Bun02.branch.json", "\"day\": 2", "\"day\": 3"); },
     "Bun02.branch.json", 2, "day is 3, but this is the file of day 2", nullptr, true},
    {"WrongAnswerWithoutItsBadEnd",
     [](const DataCopy& d) {
         // Answer 2 leads to 26 and the bad end stands at 24 and 25. With answer 1 wrong that is
         // right, as answer 2 passes over the bad end; called wrong, answer 2 would start behind
         // the bad end it has to run into.
         d.replace("Bun01.branch.json", "\"answer2\": 26,  \"wrong\": 1",
                   "\"answer2\": 26,  \"wrong\": 2");
     },
     "Bun01.branch.json", 0,
     "marker \"1\": answer 2 is wrong, so its target (26) must come before its bad end",
     "\"wrong\": 2, \"badEnd\": [24, 25]"},
    {"RunEndMissing", [](const DataCopy& d) { d.replace("Bun01.branch.json", "[25, 64,", "[64,"); },
     "Bun01.branch.json", 0, "runEnds lacks 25, the second line of the bad end of marker \"1\"",
     "\"runEnds\""},
    {"RetryRewindToTheWrongMarker",
     [](const DataCopy& d) { d.replace("Bun02.branch.json", "[54, 20]", "[54, 21]"); },
     "Bun02.branch.json", 0, "retryRewinds lacks [54, 20]", "\"retryRewinds\""},
    {"LineOfTwoKinds",
     [](const DataCopy& d) { d.replace("Bun01.branch.json", "[33, 79,", "[33, 79, 100,"); },
     "Bun01.branch.json", 0, "line 100 is both a checkpoint (checkpoints[2]) and a merge line",
     "\"mergeJumps\""},
    {"SliderMaxIsNotTheClearLine",
     [](const DataCopy& d) { d.replace("Bun03.branch.json", "\"max\": 546", "\"max\": 540"); },
     "Bun03.branch.json", 0, "slider.max (540) must be the clear line (546)", "\"max\": 540"},
    {"NeverShownIncomplete",
     [](const DataCopy& d) { d.replace("Bun02.branch.json", "[189, 258,", "[189,"); },
     "Bun02.branch.json", 0, "the merge line 234 that closes answer 1's branch must lead to 258",
     "\"text\": \"15\""},
    {"ReachedLineListedAsNeverShown",
     [](const DataCopy& d) {
         // 463 is the second line of a bad end and is listed in runEnds, so a route does reach it;
         // a line may not be of both kinds.
         d.replace("Bun01.branch.json", "\"neverShown\": [464]", "\"neverShown\": [463, 464]");
     },
     "Bun01.branch.json", 0, "line 463 is both a run-end line", "\"neverShown\""},
    {"ListTooLong",
     [](const DataCopy& d) {
         // The loop writes 0 to 1000, which is 1001 numbers with a comma after each, and the 0
         // added behind them follows the last comma. That makes the 1002 entries of the message,
         // over the limit of 1000.
         std::string many;
         for (int i = 0; i < 1001; ++i) many += std::to_string(i) + ", ";
         d.replace("Bun01.branch.json", "\"autoAdvance\": [", "\"autoAdvance\": [" + many + "0");
     },
     "Bun01.branch.json", 0, "autoAdvance holds 1002 entries; no day needs more than 1000",
     "\"autoAdvance\""},
    // Without a readable branch table the markers are checked against each
    // other: once each, ascending, none missing.
    {"NoTableMarkerRepeated",
     [](const DataCopy& d) {
         // With the table gone, nothing says where marker "1" belongs, so the copy at entry 10 has
         // to be judged against the earlier one at entry 7.
         std::filesystem::remove(d.file("Bun01.branch.json"));
         setEntry(d, "Bun01.txt", 10, "1");
     },
     "Bun01.txt", 11, "entry 10 repeats the marker \"1\" of entry 7; each marker text stands once"},
    {"NoTableMarkerTwice",
     [](const DataCopy& d) {
         // The same repeat farther down the script, at entry 46, must still be traced back to
         // entry 7.
         std::filesystem::remove(d.file("Bun01.branch.json"));
         setEntry(d, "Bun01.txt", 46, "1");
     },
     "Bun01.txt", 47, "entry 46 repeats the marker \"1\" of entry 7"},
    {"FileMissing", [](const DataCopy& d) { std::filesystem::remove(d.file("Bun04.branch.json")); },
     "Bun04.branch.json", 1, "cannot read the file: the file is missing"},
    {"EmptyFile", [](const DataCopy& d) { d.write("Bun02.txt", ""); }, "Bun02.txt", 1,
     "the script holds 0 entries"},
};

class PlantedFaultTest : public ::testing::TestWithParam<PlantedFault> {};

TEST_P(PlantedFaultTest, IsReportedAtItsFileAndLine) {
    const PlantedFault& fault = GetParam();
    // A new copy for each row, so that no fault carries over into the next.
    DataCopy data;
    fault.plant(data);
    const auto file = data.file(fault.file);
    // Looked up after planting, because the text may exist in the altered file alone: the quoted
    // "26" of JsonWrongType is there once the number has been replaced.
    const int line = fault.line != 0 ? fault.line : testing::lineOfText(file, fault.lineText);
    // File lines count from 1, so 0 means that the text was not found and the row itself needs
    // attention, not the check.
    ASSERT_NE(line, 0) << "the planted text is not in " << fault.file;

    const CommandRun run = check(data.path());
    EXPECT_EQ(run.status, 2);
    const auto messages = messagesAt(run, file, line);
    // One match is enough, as several messages may stand at the same line; the part of the message
    // that the row leaves out is not tested.
    const bool found = std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(fault.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << "wanted at " << fault.file << ":" << line << ": " << fault.message
                       << "\nreported:\n"
                       << run.err;
    if (fault.alone) {
        // One message and the closing summary line, which counts it.
        EXPECT_EQ(run.errLines().size(), 2u) << joined(run.errLines());
        // The summary has to count the single message and put the word in the singular.
        EXPECT_NE(run.err.find("has faults (1 message above)"), std::string::npos) << run.err;
    }
}

// The row names become gtest names, so they must be unique in the table and hold letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, PlantedFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(StoryCheckTest, ACrlfFileIsOneFaultNotOnePerLine) {
    DataCopy data;
    data.editEntries("Bun03.txt", [](auto& e) {
        for (auto& x : e) x += "\r";
    });
    const CommandRun run = check(data.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_LE(run.errLines().size(), 5u) << run.err;
    // Day 3 has 555 lines, all with a carriage return now. With 552 of them counted in one
    // message, three are left to be named singly; those, the counting message and the summary make
    // the five lines allowed above.
    EXPECT_NE(run.err.find("and 552 more lines with a carriage return"), std::string::npos)
        << run.err;
}

TEST(StoryCheckTest, EveryFaultOfOnePassIsReported) {
    DataCopy data;
    data.write("Bun02.txt", "\xEF\xBB\xBF" + data.read("Bun02.txt"));
    // The three alterations lie in three files: day 2's script, day 1's script and day 1's branch
    // table. A check that stopped at the first faulty file would miss some of them.
    setEntry(data, "Bun01.txt", 447, kOrdinary);
    data.replace("Bun01.branch.json", "[100, 115]", "[100, 116]");
    const CommandRun run = check(data.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Bun02.txt:1: the file begins with a byte-order mark"),
              std::string::npos);
    EXPECT_NE(run.err.find("Bun01.txt:448: entry 447 must repeat entry 446"), std::string::npos);
    EXPECT_NE(run.err.find("its target must be a checkpoint"), std::string::npos);
    // All error lines but the closing summary. Holding the summary to this count and not to a
    // fixed number leaves room for further messages that the changed jump may bring.
    const std::size_t count = run.errLines().size() - 1;
    EXPECT_NE(run.err.find("has faults (" + std::to_string(count) + " messages above)"),
              std::string::npos)
        << run.err;
}

// The same data through the start-up path: no story, the same faults.
TEST(StoryCheckTest, StartUpRefusesBadDataWithTheSameFaults) {
    DataCopy data;
    setEntry(data, "Bun01.txt", 447, kOrdinary);
    const LoadResult result = loadStory(data.path());
    EXPECT_FALSE(result.story);
    // Fatal, since the list is indexed below; exactly one diagnostic also shows that the planted
    // line causes no follow-up faults.
    ASSERT_EQ(result.diagnostics.size(), 1u);
    const CommandRun run = check(data.path());
    // The first error line of the command must equal the loader's diagnostic once formatted, so
    // both paths report the fault in the same words.
    EXPECT_EQ(run.errLines().at(0), formatDiagnostic(result.diagnostics[0]));

    const LoadResult good = loadStory(testing::committedData());
    EXPECT_TRUE(good.story);
    EXPECT_TRUE(good.diagnostics.empty());
}

// Whatever the files hold, the check ends with a report and status 2.
TEST(StoryCheckTest, SurvivesAnyContent) {
    const std::string garbage = testing::readFile(testing::fixtures() / "garbage.bin");
    // An empty fixture would turn this case into a second "empty" one.
    ASSERT_FALSE(garbage.empty());
    // 4 << 20 is 4,194,304, so the file is a single line of 4 MiB and its line feed.
    const std::string hugeLine = std::string(4 << 20, 'x') + "\n";
    const std::string deepJson = testing::readFile(testing::fixtures() / "deeply_nested.json");
    struct Case {
        const char* name;
        std::string content;
    };
    // The NUL case is built from a count, as a plain literal would end at its first NUL byte.
    const Case cases[] = {{"empty", ""},           {"garbage", garbage},
                          {"huge line", hugeLine}, {"line feeds only", std::string(100000, '\n')},
                          {"deep JSON", deepJson}, {"NUL bytes", std::string(64, '\0')}};
    const char* files[] = {"Bun01.txt", "Bun01.branch.json", "Sentaku.tsv", "Bun01.cues.json",
                           "layouts/Main.json"};
    for (const auto& c : cases) {
        // Six contents in five files make 30 runs, each on its own copy, so a report can be traced
        // to one file. The files are one of each kind: script, branch table, choice texts, cue
        // sheet and page layout.
        for (const char* f : files) {
            SCOPED_TRACE(std::string(c.name) + " in " + f);
            DataCopy data;
            data.write(f, c.content);
            const CommandRun run = check(data.path());
            EXPECT_EQ(run.status, 2);
            ASSERT_FALSE(run.errLines().empty());
            EXPECT_NE(run.err.find(data.file(f).string() + ":"), std::string::npos);
            // Keeps a report from quoting a file's content at length: even the 4 MiB line has to
            // come out in error lines under 600 bytes, path included.
            for (const auto& line : run.errLines()) EXPECT_LT(line.size(), 600u) << line;
        }
    }
}

TEST(StoryCheckTest, EveryFileMissing) {
    testing::TempDir empty;
    const CommandRun run = check(empty.path());
    EXPECT_EQ(run.status, 2);
    // A folder without days has day 1, whose three files are missing; the
    // choice texts and the page layout too; then the summary.
    EXPECT_EQ(run.errLines().size(), 6u) << run.err;
    for (const char* f : {"Bun01.txt", "Bun01.branch.json", "Bun01.cues.json", "Sentaku.tsv",
                          "layouts/Main.json"}) {
        EXPECT_NE(run.err.find((empty.path() / f).string() + ":1: cannot read the file"),
                  std::string::npos)
            << f;
    }
}

TEST(StoryCheckTest, AFolderWhereAFileBelongs) {
    DataCopy data;
    // The file has to go first, as a folder cannot be created under a name that a file still
    // holds.
    std::filesystem::remove(data.file("Sentaku.tsv"));
    std::filesystem::create_directory(data.file("Sentaku.tsv"));
    const CommandRun run = check(data.path());
    EXPECT_EQ(run.status, 2);
    // The path exists, so the report must say that it is not a regular file, which is a different
    // message from the one for a missing file.
    EXPECT_NE(run.err.find("Sentaku.tsv:1: cannot read the file: this is not a regular file"),
              std::string::npos)
        << run.err;
}

}  // namespace
}  // namespace story

// `lumitera check` on copies of the committed data with one fault planted in
// a cue sheet or in the page layout whose names the sheets use.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "story/readers/layout_names.h"
#include "story_test_support.h"

namespace story {
namespace {

using testing::CommandRun;
using testing::DataCopy;

// Plants faults in a copy of the committed data, runs the check command on that copy and compares
// its exit status and error output with what is expected. The table holds one fault per row, and a
// parameterised test turns each row into a run of its own. The later tests plant several faults at
// once, cut a script short, or swap the page layout for one built in code. The last two skip the
// command and pass layout text straight to the layout reader. In a run on altered data the fault
// has to be planted before the check starts, since the command reads the files of the copy.
struct PlantedCueFault {
    const char* name;
    // Runs inside the test body. It returns nothing because the fatal assertions of GoogleTest can
    // only be used in functions returning void.
    std::function<void(const DataCopy&)> plant;
    const char* file;
    // The file line of the fault: where `lineText` stands in the altered
    // file, or, when `lineText` is null, `line`.
    const char* lineText;
    // Ignored when `lineText` is set, so those rows put 0 here. With a null `lineText`, 0 means
    // that the line is not pinned down and only the file and the message are compared.
    int line;
    const char* message;  // a part of the message
    // Two rows turn this off because their planting can upset more than one rule: renaming "se" to
    // "sfx" adds an unknown key and also takes the expected one away, and the numeric note brings
    // a stray key "x" with it.
    bool alone = true;    // no other message may be reported
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be printed as a dump of its raw bytes.
void PrintTo(const PlantedCueFault& p, std::ostream* os) {
    *os << p.name;
}

// Replaces `from` in a file of the copy; a test whose planting text is gone
// from the committed data fails here rather than passing for the wrong reason.
std::function<void(const DataCopy&)> replacing(const char* file, std::string from, std::string to) {
    // Captures by value because the lambda is stored in the table and runs long after this
    // function has returned. `from` and `to` are copied as strings, but `file` is copied only as a
    // pointer, so callers must pass a string literal or something else that outlives the table.
    return [=](const DataCopy& d) {
        ASSERT_TRUE(d.replace(file, from, to)) << from << " is not in " << file;
    };
}

// `lineText` has to quote the text as it reads after planting, and each name must be unique
// because it becomes part of a test name. The expected message follows from the planted numbers.
// Shake range 245-248 is reported as 245-246 because 247 and 248 lie inside a blood range, and K01
// on 190-192 clashes with K02 on 191-192 only. Planting texts must match the sheets to the space,
// including the padding after keys such as "end".
const PlantedCueFault kCueFaults[] = {
    {"TwoEntriesShareALine",
     replacing("Bun01.cues.json", R"("Haikei10", "lines": [[14, 25]])",
               R"("Haikei10", "lines": [[14, 26]])"),
     "Bun01.cues.json", "[[14, 26]]", 0,
     "line 26 has two backgrounds, Haikei01 and Haikei10; a line takes at most one"},
    {"RangesOfTwoEntriesOverlap",
     replacing("Bun02.cues.json", R"("K01", "lines": [[196, 197]])",
               R"("K01", "lines": [[190, 192], [196, 197]])"),
     "Bun02.cues.json", R"("object": "K02")", 0, "lines 191-192 have two K pictures, K01 and K02"},
    {"AnEntryListsALineTwice",
     replacing("Bun01.cues.json", "[[48, 52], [79, 80]", "[[48, 52], 50, [79, 80]"),
     "Bun01.cues.json", "[[48, 52], 50,", 0, "line 50 is listed twice (S02)"},
    {"TwoMusicActionsOnALine",
     replacing("Bun01.cues.json", R"("end":   [14, 33,)", R"("end":   [13, 14, 33,)"),
     "Bun01.cues.json", R"("end":   [13,)", 0,
     "line 13 has two music actions, fade out and end; a line takes at most one"},
    {"AStartOnAnEndLine",
     replacing("Bun03.cues.json", R"("BGM14", "lines": [126])", R"("BGM14", "lines": [126, 219])"),
     "Bun03.cues.json", R"({"line": 219)", 0,
     "line 219 has two music actions, start BGM14 and end"},
    {"AFlagListedTwice",
     replacing("Bun02.cues.json", R"("KFadeK.FadeStart": [208, 252])",
               R"("KFadeK.FadeStart": [208, 252, 208])"),
     "Bun02.cues.json", "[208, 252, 208]", 0, "line 208 is listed twice (KFadeK.FadeStart)"},
    {"LineOutsideTheScript", replacing("Bun01.cues.json", "[310, 464]]", "[310, 465]]"),
     "Bun01.cues.json", "[310, 465]", 0,
     "lines 310-465 (Haikei03) run past the end of the day's script, whose last line is 464"},
    {"SingleLineOutsideTheScript",
     replacing("Bun04.cues.json", R"("fade":  [19,)", R"("fade":  [700, 19,)"), "Bun04.cues.json",
     "[700, 19,", 0,
     "line 700 (fade out) lies past the end of the day's script, whose last line is 669"},
    {"UnknownObject",
     replacing("Bun02.cues.json", R"("object": "Haikei11")", R"("object": "Haikei04")"),
     "Bun02.cues.json", "Haikei04", 0, "\"Haikei04\" is not an object of the page layout"},
    {"ObjectOfAnotherChannel",
     replacing("Bun01.cues.json", R"("object": "FadeStart")", R"("object": "FadeEnd")"),
     "Bun01.cues.json", "FadeEnd", 0,
     "\"FadeEnd\" is not an overlay; the overlays are FadeStart, HaikeiFadeStart and "
     "HaikeiFadeEnd"},
    {"SPictureOnTheKLayer",
     replacing("Bun02.cues.json", R"("object": "K15")", R"("object": "S14")"), "Bun02.cues.json",
     R"("object": "S14", "lines": [[120)", 0,
     "\"S14\" is not a K picture; the K pictures are K01 to K16"},
    {"SPictureOutOfItsSlots",
     replacing("Bun04.cues.json", R"("object": "S14")", R"("object": "S15")"), "Bun04.cues.json",
     "S15", 0, "\"S15\" is not an S picture; the S pictures are S01 to S14"},
    {"BackgroundOverlayAsBackground",
     replacing("Bun03.cues.json", R"("object": "Haikei09")", R"("object": "HaikeiFadeEnd")"),
     "Bun03.cues.json", R"("object": "HaikeiFadeEnd", "lines": [[521)", 0,
     "\"HaikeiFadeEnd\" is not a background; the backgrounds are named Haikei and two digits"},
    {"SoundEffectAsMusic",
     replacing("Bun04.cues.json", R"("object": "BGM01")", R"("object": "SE01")"), "Bun04.cues.json",
     R"("SE01", "lines": [573])", 0,
     "\"SE01\" is not a music object; the music objects are named BGM and two digits"},
    {"ShakeOutsideBlood",
     replacing("Bun02.cues.json", R"("shake":  [48, 123, 199, 250, 320])",
               R"("shake":  [48, 123, 199, 250, 312, 320])"),
     "Bun02.cues.json", R"("shake")", 0, "line 312 is a shake line outside every blood range"},
    {"ShakeRangeHalfOutsideBlood",
     replacing("Bun01.cues.json", R"("shake":  [247,)", R"("shake":  [[245, 248],)"),
     "Bun01.cues.json", R"("shake")", 0, "lines 245-246 are shake lines outside every blood range"},
    {"BloodSoundOutsideBlood",
     replacing("Bun01.cues.json", R"("sound":  [247,)", R"("sound":  [246, 247,)"),
     "Bun01.cues.json", R"("sound")", 0,
     "line 246 is a blood-sound line outside every blood range"},
    {"RangeRunsBackwards",
     replacing("Bun01.cues.json", R"("Haikei02", "lines": [[33, 60])",
               R"("Haikei02", "lines": [[60, 33])"),
     "Bun01.cues.json", "[[60, 33]", 0,
     "the range [60, 33] of Haikei02 runs backwards: its first line must not come after its "
     "last"},
    {"CueFileMissing",
     [](const DataCopy& d) { std::filesystem::remove(d.file("Bun03.cues.json")); },
     "Bun03.cues.json", nullptr, 1, "cannot read the file: the file is missing"},
    {"NotJson",
     [](const DataCopy& d) {
         const std::string bytes = d.read("Bun04.cues.json");
         // Half of the file leaves the outer JSON object unclosed. Where the parser notices this
         // depends on the contents of the sheet, so the row gives 0 as its line.
         d.write("Bun04.cues.json", bytes.substr(0, bytes.size() / 2));
     },
     "Bun04.cues.json", nullptr, 0, "not valid JSON"},
    {"DayOfAnotherFile", replacing("Bun01.cues.json", R"("day": 1)", R"("day": 2)"),
     "Bun01.cues.json", nullptr, 2, "day is 2, but this is the file of day 1"},
    {"ChannelMisspelt", replacing("Bun02.cues.json", R"("se": [)", R"("sfx": [)"),
     "Bun02.cues.json", R"("sfx")", 0, "unknown key \"sfx\"", false},
    {"ALineWrittenAsText",
     replacing("Bun01.cues.json", R"("FadeStart",       "lines": [0])",
               R"("FadeStart",       "lines": ["0"])"),
     "Bun01.cues.json", R"(["0"])", 0,
     "overlay[0].lines[0] must be a line, [first, last] or {\"line\": ..., \"note\": \"...\"}"},
    {"ANoteWithoutText", replacing("Bun03.cues.json", R"("note": "added)", R"("note": 1, "x": ")"),
     "Bun03.cues.json", R"({"line": 219)", 0, "music.end[6].note must be a text saying why", false},
    {"LayoutMissing",
     [](const DataCopy& d) { std::filesystem::remove(d.file("layouts/Main.json")); },
     "layouts/Main.json", nullptr, 1, "cannot read the file: the file is missing"},
    {"LayoutNotJson", [](const DataCopy& d) { d.write("layouts/Main.json", "{\"objects\": [\n"); },
     "layouts/Main.json", nullptr, 0, "not valid JSON"},
    {"LayoutWithoutObjects",
     [](const DataCopy& d) { d.write("layouts/Main.json", "{\n  \"things\": []\n}\n"); },
     "layouts/Main.json", nullptr, 1,
     "the layout must be an object whose \"objects\" is a list of objects"},
};

// Adds nothing to the base class; TEST_P needs a fixture type that carries the table row as its
// parameter.
class PlantedCueFaultTest : public ::testing::TestWithParam<PlantedCueFault> {};

TEST_P(PlantedCueFaultTest, IsReportedAtItsFileAndLine) {
    const PlantedCueFault& fault = GetParam();
    DataCopy data;
    fault.plant(data);
    // A fatal assertion inside `plant` leaves only the lambda, not this test. Without this return
    // the check would go on to run on data that lacks the fault.
    if (::testing::Test::HasFatalFailure()) return;
    const auto file = data.file(fault.file);
    // Looked up after planting, since the text is usually part of what was planted and an
    // insertion could also shift lines.
    const int line = fault.lineText ? testing::lineOfText(file, fault.lineText) : fault.line;

    const CommandRun run = testing::runCheck(data.path());
    // Status 2 is what these tests expect whenever data faults are reported; a run without faults
    // ends with 0.
    EXPECT_EQ(run.status, 2);
    bool found = false;
    if (line != 0) {
        // Several messages may share a line, so one that contains the wanted part is enough.
        // Surplus messages are caught by the count below.
        for (const auto& m : testing::messagesAt(run, file, line)) {
            found = found || m.find(fault.message) != std::string::npos;
        }
    } else {
        // The line of a syntax error is the parser's to tell.
        found = run.err.find(file.string() + ":") != std::string::npos &&
                run.err.find(fault.message) != std::string::npos;
    }
    EXPECT_TRUE(found) << "wanted at " << fault.file << ":" << line << ": " << fault.message
                       << "\nreported:\n"
                       << run.err;
    // Guards against one mistake setting off follow-up messages, such as a backwards range that is
    // also reported as running past the script.
    if (fault.alone) {
        // One message and the closing summary line.
        EXPECT_EQ(run.errLines().size(), 2u) << run.err;
    }
}

// The generator makes rows appear under their own names instead of an index. GoogleTest accepts
// only letters, digits and underscores there. The table must stay above this line in the same file
// so that it is initialised first.
INSTANTIATE_TEST_SUITE_P(Faults, PlantedCueFaultTest, ::testing::ValuesIn(kCueFaults),
                         [](const auto& p) { return std::string(p.param.name); });

// Four faults of different kinds in one sheet show that the check does not stop at the first one
// it meets.
TEST(CueSheetCheckTest, EveryFaultOfASheetInOnePass) {
    DataCopy data;
    // K17 is one past the last K picture, K16.
    ASSERT_TRUE(data.replace("Bun02.cues.json", R"("object": "K15")", R"("object": "K17")"));
    ASSERT_TRUE(data.replace("Bun02.cues.json", "[[324, 355]", "[[355, 324]"));
    ASSERT_TRUE(data.replace("Bun02.cues.json", R"("sound":  [48,)", R"("sound":  [47, 48,)"));
    ASSERT_TRUE(data.replace("Bun02.cues.json", R"("end":   [32,)", R"("end":   [31, 32,)"));
    const CommandRun run = testing::runCheck(data.path());
    EXPECT_EQ(run.status, 2);
    for (const char* part :
         {"\"K17\" is not a K picture", "the range [355, 324] of Haikei05 runs backwards",
          "line 47 is a blood-sound line outside every blood range",
          "line 31 has two music actions, fade out and end"}) {
        EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
    }
    // Four faults and the closing summary line; a fifth message would mean that one fault had
    // caused another.
    EXPECT_EQ(run.errLines().size(), 5u) << run.err;
}

// A script cut short puts many cues past its end; a few are named, the rest
// counted.
TEST(CueSheetCheckTest, AShortScriptGivesAFewCueFaultsNotOnePerCue) {
    DataCopy data;
    data.editEntries("Bun03.txt", [](auto& e) { e.resize(100); });
    const CommandRun run = testing::runCheck(data.path());
    EXPECT_EQ(run.status, 2);
    std::size_t cueMessages = 0;
    for (const auto& l : run.errLines()) {
        // Counts only messages that name the cue sheet, so whatever the cut upsets in other files
        // does not change the number.
        if (l.find("Bun03.cues.json:") != std::string::npos) ++cueMessages;
    }
    EXPECT_EQ(cueMessages, 4u) << run.err;
    EXPECT_NE(run.err.find("more lines with cues past the end of the day's script, from here on"),
              std::string::npos)
        << run.err;
}

// Every object that a stage of the page may switch on, as a layout; the music
// objects nested the way the layout holds them.
std::string stagingLayout(const std::string& leaveOut) {
    // The overlays have no number in their names and are listed by hand; the numbered slots are
    // generated below.
    std::vector<std::string> names = {"FadeStart", "HaikeiFadeStart", "HaikeiFadeEnd"};
    auto slots = [&](const std::string& prefix, int last) {
        for (int n = 1; n <= last; ++n) {
            // Pads to two digits as the sheets write them: 9 gives S09 and 10 gives S10.
            names.push_back(prefix + (n < 10 ? "0" : "") + std::to_string(n));
        }
    };
    slots("Haikei", 15);
    slots("S", 14);
    slots("K", 16);
    slots("SE", 17);
    std::string json = "{\"objects\": [\n  {\"name\": \"Stage\", \"children\": [\n";
    for (const auto& n : names) {
        // An empty `leaveOut` equals none of the names, so the layout is then complete. The
        // trailing comma is valid because the Music object always follows.
        if (n != leaveOut) json += "    {\"name\": \"" + n + "\"},\n";
    }
    json += "    {\"name\": \"Music\", \"children\": [\n";
    for (int n = 1; n <= 15; ++n) {
        const std::string name = std::string("BGM") + (n < 10 ? "0" : "") + std::to_string(n);
        if (name == leaveOut) continue;
        // Each music object has a child named plain BGM, one level further down, so leaving out
        // one numbered object still leaves that name in the tree.
        json += "      {\"name\": \"" + name + "\", \"children\": [{\"name\": \"BGM\"}]},\n";
    }
    // Closes the list without a comma, so the loop above needs no special case for its last entry,
    // even when BGM15 is left out. It also plants a component name that must not be taken for the
    // name of an object.
    json += "      {\"components\": [{\"type\": \"Image\", \"name\": \"NotAnObject\"}]}\n";
    json += "    ]}\n  ]}\n]}\n";
    return json;
}

// The generated layout replaces the real one entirely, so status 0 shows that the sheets refer to
// no name beyond those it contains.
TEST(CueSheetCheckTest, TheSheetsNeedOnlyTheStagingObjectsOfTheLayout) {
    DataCopy data;
    data.write("layouts/Main.json", stagingLayout(""));
    const CommandRun run = testing::runCheck(data.path());
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(CueSheetCheckTest, AnObjectMissingFromTheLayoutIsNamedWhereverItIsCued) {
    DataCopy data;
    data.write("layouts/Main.json", stagingLayout("BGM12"));
    const CommandRun run = testing::runCheck(data.path());
    EXPECT_EQ(run.status, 2);
    // BGM12 starts on every day.
    for (int day = 1; day <= 4; ++day) {
        const auto file = data.file(cueFileName(day));
        const int line = testing::lineOfText(file, R"("object": "BGM12")");
        // Fatal, because without a real line the comparison that follows would mean nothing.
        ASSERT_NE(line, 0);
        const auto messages = testing::messagesAt(run, file, line);
        // Also protects the access to `messages[0]` below, which would be undefined on an empty
        // list.
        ASSERT_EQ(messages.size(), 1u) << run.err;
        // Compares the whole message, so the path of the layout in this copy must be its ending.
        EXPECT_EQ(messages[0], "\"BGM12\" is not an object of the page layout " +
                                   data.file("layouts/Main.json").string());
    }
    // One message for each of the four days, plus the summary line.
    EXPECT_EQ(run.errLines().size(), 5u) << run.err;
}

TEST(LayoutNamesTest, CollectsTheNamesOfEveryObjectInTheTree) {
    Diagnostics faults;
    const LayoutNames layout = readLayoutNames("Main.json", stagingLayout("S03"), faults);
    EXPECT_TRUE(faults.empty());
    // `names` can be unset, so it is tested before any lookup relies on it.
    ASSERT_TRUE(layout.names);
    EXPECT_TRUE(layout.has("Stage"));
    EXPECT_TRUE(layout.has("S01"));
    EXPECT_TRUE(layout.has("BGM15"));  // two levels down
    EXPECT_TRUE(layout.has("BGM"));    // three levels down
    EXPECT_FALSE(layout.has("S03"));
    EXPECT_FALSE(layout.has("NotAnObject"));  // a component's setting, not an object
    // The entry that holds only components has no name, and it must not be recorded as an empty
    // one.
    EXPECT_FALSE(layout.has(""));
}

// Odd entries are passed over without a fault. The number, the bare string, the numeric name and
// the empty name give nothing. K01 is kept although its children are not a list, and K02 is found
// because a nameless object is still searched for children.
TEST(LayoutNamesTest, SkipsWhatIsNoObject) {
    Diagnostics faults;
    const LayoutNames layout = readLayoutNames(
        "Main.json",
        R"({"objects": [1, "S01", {"name": 7}, {"name": ""}, {"name": "K01", "children": 3},
                        {"children": [{"name": "K02"}]}]})",
        faults);
    EXPECT_TRUE(faults.empty());
    ASSERT_TRUE(layout.names);
    // The comparator is part of the set's type, so the expected set has to name the same one for
    // the two to be comparable.
    EXPECT_EQ(*layout.names, (std::set<std::string, std::less<>>{"K01", "K02"}));
}

}  // namespace
}  // namespace story

// `lumitera renumber` on copies of the committed data: lines inserted and
// then removed again, with every file that names the day's lines moved and
// the folder passing the check each time; a removal refused while a removed
// line is still named, and a script not yet edited refused, both with
// nothing written.
#include <gtest/gtest.h>

#include <sstream>

#include "app/commands/renumber_command.h"
#include "story/checks/story_loader.h"
#include "story_test_support.h"

namespace story {
namespace {

using testing::DataCopy;

struct RenumberRun {
    int status;
    std::string out, err;
};

RenumberRun renumber(const DataCopy& data, int day, std::int32_t from, std::int32_t by) {
    std::ostringstream out, err;
    const int status = runRenumberCommand({data.path(), day, from, by}, out, err);
    return {status, out.str(), err.str()};
}

// The copy with the bible's list of bad ends, which names lines too.
struct StoryCopy : DataCopy {
    StoryCopy() { std::filesystem::copy(testing::committedData() / "story", path() / "story"); }
};

const std::vector<std::string> kDayFiles = {"Bun01.txt", "Bun01.branch.json", "Bun01.cues.json",
                                            "Sentaku.tsv", "story/badends.tsv"};

TEST(Renumber, InsertedLinesMoveEveryReferenceAndRemovingThemGivesTheFilesBack) {
    StoryCopy data;
    std::map<std::string, std::string> before;
    for (const auto& f : kDayFiles) before[f] = data.read(f);

    // Three lines inserted at the first choice (line 7) of day 1: the
    // marker line is the first to move.
    data.editEntries("Bun01.txt", [](auto& e) {
        e.insert(e.begin() + 7, {"挿入した一行目。", "挿入した二行目。", "挿入した三行目。"});
    });
    const RenumberRun in = renumber(data, 1, 7, 3);
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.out.find(data.file("Bun01.branch.json").string() + ":6: line 7 -> 10"),
              std::string::npos)
        << in.out;
    EXPECT_NE(in.out.find(": lines 465 -> 468"), std::string::npos);
    EXPECT_NE(in.out.find("all checks hold"), std::string::npos);

    const LoadResult loaded = loadStory(data.path());
    ASSERT_TRUE(loaded.story) << loaded.diagnostics.size();
    const DayBranches& t = *loaded.story->branches().day(1);
    EXPECT_EQ(t.lines, 468);
    EXPECT_EQ(t.markers[0].line, 10);
    EXPECT_EQ(t.markers[0].wrong, 1) << "which answer is wrong is no line";
    EXPECT_EQ(t.clearLine, 450);
    ASSERT_EQ(t.renumbered.size(), 1u);
    EXPECT_EQ(t.renumbered[0].from, 7);
    EXPECT_EQ(t.renumbered[0].by, 3);
    // Lines before the insertion stay; the cue sheet's first background range,
    // which ended at line 7, grows over the new lines.
    EXPECT_NE(data.read("Bun01.cues.json").find("[[0, 10], [29, 35]]"), std::string::npos);
    EXPECT_NE(data.read("story/badends.tsv").find("1\t1\t27,28\t"), std::string::npos);
    EXPECT_EQ(data.read("Sentaku.tsv"), before["Sentaku.tsv"]) << "names no line";
    // Other days are untouched.
    EXPECT_EQ(data.read("Bun02.branch.json"), testing::readFile(testing::committedData() / "Bun02.branch.json"));

    data.editEntries("Bun01.txt", [](auto& e) { e.erase(e.begin() + 7, e.begin() + 10); });
    const RenumberRun out = renumber(data, 1, 7, -3);
    ASSERT_EQ(out.status, 0) << out.err;
    for (const auto& f : kDayFiles) {
        if (f == "Bun01.branch.json") continue;
        EXPECT_EQ(data.read(f), before[f]) << f;
    }
    // The table is as it was but for the two renumberings it records.
    std::string table = data.read("Bun01.branch.json");
    const std::string recorded = ",\n  \"renumbered\": [[7, 3], [7, -3]]";
    const auto at = table.find(recorded);
    ASSERT_NE(at, std::string::npos) << table;
    table.erase(at, recorded.size());
    EXPECT_EQ(table, before["Bun01.branch.json"]);
}

TEST(Renumber, ARemovalThatLeavesALineNamedIsRefusedAndNothingIsWritten) {
    StoryCopy data;
    // Lines 6 and 7 removed: 7 is the first marker line, named by the
    // branch table, and 6 lies in a background range's end of the cue sheet.
    data.editEntries("Bun01.txt", [](auto& e) { e.erase(e.begin() + 6, e.begin() + 8); });
    std::map<std::string, std::string> before;
    for (const auto& f : kDayFiles) before[f] = data.read(f);

    const RenumberRun r = renumber(data, 1, 6, -2);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(data.file("Bun01.branch.json").string() +
                         ":6: line names line 7, which is removed (lines 6 to 7)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(data.file("Bun01.cues.json").string() + ":4: lines names line 7"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing changed"), std::string::npos);
    for (const auto& f : kDayFiles) EXPECT_EQ(data.read(f), before[f]) << f;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
        EXPECT_EQ(e.path().string().find(".renumber-tmp"), std::string::npos) << e.path();
}

TEST(Renumber, RequestsThatDoNotFitTheFolderAreRefused) {
    struct Case {
        const char* name;
        int day;
        std::int32_t from, by;
        const char* message;
    };
    const Case cases[] = {
        // The script was not edited: it still holds the table's 465 lines.
        {"script not edited", 1, 5, 3, "holds 465 lines and its branch table gives 465; insert the 3 lines at line 5 first"},
        {"a day the story lacks", 5, 0, 1, "--day 5: the story in "},
        {"a line past the day", 1, 466, -1, "line 466 must lie within the day's 465 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryCopy data;
        const std::string table = data.read("Bun01.branch.json");
        const RenumberRun r = renumber(data, c.day, c.from, c.by);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(data.read("Bun01.branch.json"), table);
    }
}

}  // namespace
}  // namespace story

// A reader's marks keep their meaning when the story changes. The store in
// tests/fixtures/store/ was written by the release that kept marks by
// position (one bit per ending of a day, one bit per line index): it holds
// day 1 played from its first line into its first bad end (marker "1", line
// 25), every line on the way read. Read against the story as it was, and
// against the story after three lines were inserted before all of it, every
// mark is still on its ending and its lines; marks kept since, by identity,
// survive a further insertion.
#include <gtest/gtest.h>

#include <sstream>

#include "app/commands/renumber_command.h"
#include "engine/progress_store.h"
#include "story/checks/story_loader.h"
#include "story/model/endings.h"
#include "story/model/line_identity.h"
#include "story/state/progress.h"
#include "story/state/reached_endings.h"
#include "story/state/read_lines.h"
#include "story_test_support.h"

namespace story {
namespace {

const std::filesystem::path kOldStore =
    std::filesystem::path(LUMITERA_TEST_FIXTURES) / "store" / "release1-day1-badend.dat";

Story load(const testing::DataCopy& data) {
    LoadResult r = loadStory(data.path());
    for (const auto& d : r.diagnostics) ADD_FAILURE() << formatDiagnostic(d);
    return r.story ? std::move(*r.story) : Story{};
}

void insertLines(const testing::DataCopy& data, std::int32_t at, int count) {
    data.editEntries("Bun01.txt", [&](auto& e) {
        for (int k = 0; k < count; ++k)
            e.insert(e.begin() + at + k, "後から書き足した行。" + std::to_string(at) + "の" + std::to_string(k));
    });
    std::ostringstream out, err;
    ASSERT_EQ(runRenumberCommand({data.path(), 1, at, count}, out, err), 0) << err.str();
}

// What the old store says, through the given story: the reached endings'
// identities and the read lines of day 1.
struct Marks {
    std::vector<std::string> endings;
    std::vector<std::int32_t> read;
};
Marks marksOf(engine::ProgressStore& store, const Story& story) {
    Marks m;
    const Endings endings(story);
    const ReachedEndings reached(store, endings);
    for (int d = 1; d <= story.dayCount(); ++d)
        for (const StoryEnding* e : reached.reachedOn(d)) m.endings.push_back(e->identity);
    const LineIdentities ids(story);
    const ReadLines read(store, ids);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(story.day(1).size()); ++i)
        if (read.isRead(1, i)) m.read.push_back(i);
    return m;
}

std::vector<std::int32_t> range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = first; i <= last; ++i) out.push_back(i);
    return out;
}

TEST(MarksAcrossStoryVersions, AnOldStoresMarksStayOnTheirEndingAndLinesAfterLinesAreInserted) {
    testing::TempDir dir;
    const auto file = dir.path() / "progress.dat";
    std::filesystem::copy_file(kOldStore, file);
    engine::FileProgressStore store(file);
    ASSERT_TRUE(store.openError().empty()) << store.openError();
    ASSERT_TRUE(store.damagedCopy().empty()) << "the fixture must read as a sound store";
    // The old form, as it was written.
    EXPECT_EQ(store.getInt("EndingsDay1", 0), 1);
    EXPECT_EQ(store.getInt("Read1.0", 0), (1 << 26) - 1);

    testing::DataCopy data;
    const Story before = load(data);
    const Marks then = marksOf(store, before);
    EXPECT_EQ(then.endings, std::vector<std::string>{"M1"});
    EXPECT_EQ(then.read, range(0, 25));

    // Three lines before everything the reader saw but the first two.
    insertLines(data, 2, 3);
    const Story after = load(data);
    ASSERT_EQ(after.day(1).size(), 468u);
    const Marks now = marksOf(store, after);
    EXPECT_EQ(now.endings, std::vector<std::string>{"M1"});
    std::vector<std::int32_t> expected = {0, 1};
    for (std::int32_t i : range(5, 28)) expected.push_back(i);
    EXPECT_EQ(now.read, expected) << "the new lines 2-4 unread, the rest where they went";

    // Marks made now, by identity, survive the next insertion too; so does
    // the old store's, through both renumberings.
    {
        const LineIdentities ids(after);
        ReadLines read(store, ids);
        EXPECT_TRUE(read.markRead(1, 40));
        LastEnding shown;
        ReachedEndings(store, Endings(after)).record(1, after.branches().day(1)->clearLine, shown);
        store.save();
    }
    insertLines(data, 30, 2);
    const Story later = load(data);
    engine::FileProgressStore reread(file);
    const Marks last = marksOf(reread, later);
    EXPECT_EQ(last.endings, (std::vector<std::string>{"M1", "D1"}));
    expected = {0, 1};
    for (std::int32_t i : range(5, 28)) expected.push_back(i);
    expected.push_back(42);
    EXPECT_EQ(last.read, expected);
}

// An eleventh choice inserted into day 1 has no bit in the old record: the
// old bits still name the endings they named, the clear included.
TEST(MarksAcrossStoryVersions, AnEndingAddedSinceIsNotTakenForAnOldOne) {
    const Story* committed = testing::committedStory();
    ASSERT_NE(committed, nullptr);
    std::vector<Story::Lines> days;
    std::vector<DayBranches> tables;
    std::vector<CueSheet> cues;
    for (int d = 1; d <= committed->dayCount(); ++d) {
        days.push_back(committed->day(d));
        tables.push_back(*committed->branches().day(d));
        cues.push_back(*committed->cues(d));
    }
    // A choice of 10 lines put in at line 40 (the table says so), before marker "2".
    DayBranches& t = tables[0];
    t.renumbered.push_back({40, 10});
    for (Marker& m : t.markers) {
        m.line += 10, m.answer1 += 10, m.answer2 += 10, m.badEndFirst += 10, m.badEndSecond += 10;
        if (&m == &t.markers[0]) m.line -= 10, m.answer1 -= 10, m.answer2 -= 10, m.badEndFirst -= 10, m.badEndSecond -= 10;
    }
    Marker added;
    added.line = 41;
    added.text = u"41";
    added.badEndSecond = 45;
    t.markers.insert(t.markers.begin() + 1, added);
    const Story changed(days, committed->choices(), BranchTable(tables), cues);
    const Endings endings(changed);
    ASSERT_EQ(endings.day(1).size(), 12u);
    EXPECT_EQ(endings.day(1)[0].legacyPlace, 0);
    EXPECT_EQ(endings.day(1)[1].legacyPlace, -1) << "the new choice";
    EXPECT_EQ(endings.day(1)[2].legacyPlace, 1);
    EXPECT_EQ(endings.day(1).back().legacyPlace, 10) << "the clear";

    engine::MemoryProgressStore store;
    store.setInt("EndingsDay1", (1 << 1) | (1 << 10));  // marker "2" and the clear, by the old order
    std::vector<std::string> got;
    for (const StoryEnding* e : ReachedEndings(store, endings).reachedOn(1)) got.push_back(e->identity);
    EXPECT_EQ(got, (std::vector<std::string>{"M2", "D1"}));
}

}  // namespace
}  // namespace story

// The read lines and the reader's settings in the progress file, as two
// instances of the app on one store save them: the read lines of both are
// kept, a setting is the one saved last, and a file without them reads as
// nothing read and every setting at its default.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/progress_store.h"
#include "story/state/progress.h"
#include "story/state/read_lines.h"
#include "story/state/reader_settings.h"
#include "story_test_support.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("lumitera-read-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

TEST(ReadLinesInTheStore, TwoInstancesKeepBothReadSetsAndTheSettingSavedLast) {
    TempDir dir;
    const fs::path file = dir.path / "progress.dat";
    engine::FileProgressStore a(file), b(file);
    a.setMergeRules(&story::Progress::mergeRule);
    b.setMergeRules(&story::Progress::mergeRule);
    const story::Story* committed = story::testing::committedStory();
    ASSERT_NE(committed, nullptr);
    const story::LineIdentities ids(*committed);

    story::ReadLines(a, ids).markRead(1, 3);
    story::ReadLines(a, ids).markRead(1, 40);
    story::ReaderSettings sa;
    sa.textSpeed = story::ReaderSettings::kFast;
    sa.save(a);  // saves the read lines with it

    story::ReadLines(b, ids).markRead(1, 4);
    story::ReadLines(b, ids).markRead(2, 0);
    story::ReaderSettings sb;
    sb.textSpeed = story::ReaderSettings::kSlow;
    sb.save(b);

    engine::FileProgressStore reread(file);
    story::ReadLines read(reread, ids);
    for (auto [day, line] : {std::pair{1, 3}, {1, 4}, {1, 40}, {2, 0}})
        EXPECT_TRUE(read.isRead(day, line)) << day << ":" << line;
    EXPECT_FALSE(read.isRead(1, 5));
    EXPECT_EQ(story::ReaderSettings::load(reread).textSpeed, story::ReaderSettings::kSlow);
}

TEST(ReadLinesInTheStore, AStoreWithoutThemReadsAsNothingReadAndTheDefaults) {
    TempDir dir;
    const fs::path file = dir.path / "progress.dat";
    {
        engine::FileProgressStore old(file);  // as a build before them saved it
        story::Progress(old).setDays(3);
    }
    engine::FileProgressStore store(file);
    EXPECT_EQ(story::Progress(store).days(), 3);
    for (int day = 1; day <= 4; ++day)
        for (std::int32_t line = 0; line < 700; ++line) ASSERT_FALSE(story::ReadLines(store).isRead(day, line));
    EXPECT_TRUE(story::ReaderSettings::load(store).isDefault());

    // Values from elsewhere, out of range, read as their defaults.
    store.setInt("SetTextSpeed", 9);
    store.setInt("SetMusicVolume", -5);
    store.setInt("SetAutoPause", 1000);
    EXPECT_TRUE(story::ReaderSettings::load(store).isDefault());
}

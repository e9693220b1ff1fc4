// What the generator writes: the whole list of files the game asks for, each made by its
// job into the folder, the same bytes on every run.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "assetgen/asset_plan.h"
#include "assetgen/job_runner.h"
#include "assetgen_test_support.h"

namespace assetgen {
namespace {

// Names with a two-digit number, both ends included: numbered("S", 1, 14) gives S01 to S14.
// Numbers in `skip` are left out.
std::set<std::string> numbered(const std::string& prefix, int first, int last,
                               std::set<int> skip = {}) {
    std::set<std::string> out;
    for (int i = first; i <= last; ++i) {
        if (skip.count(i)) continue;
        out.insert(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    }
    return out;
}

// The plan is compared as two whole sets, so a missing name and an unexpected one both fail. By
// the lists below that is 53 pictures and 33 clips.
TEST(AssetPlan, CoversEverySlotTheGameLoads) {
    std::set<std::string> pictures, clips;
    for (const AssetJob& job : AssetPlan::jobsFor(committedSheet())) {
        const std::string ext = std::filesystem::path(job.file).extension().string();
        EXPECT_EQ(job.file, job.name + ext);
        // Sets would silently swallow a duplicate, so insert()'s result is checked for each job.
        // Whatever is not a .png counts as a clip.
        EXPECT_TRUE(ext == ".png" ? pictures.insert(job.name).second
                                  : clips.insert(job.name).second)
            << job.name << " is planned twice";
    }
    // The list has no Haikei04, which leaves 14 names from the range 1 to 15.
    std::set<std::string> wantPictures = numbered("Haikei", 1, 15, {4});
    for (const auto& s : numbered("S", 1, 14)) wantPictures.insert(s);
    for (const auto& s : numbered("K", 1, 16)) wantPictures.insert(s);
    for (const char* s : {"ChiShibuki", "ui_textbox", "ui_tap", "ui_panel", "ui_button",
                          "ui_slider_track", "ui_slider_fill", "ui_result", "ui_checkpoint"})
        wantPictures.insert(s);
    std::set<std::string> wantClips = numbered("BGM", 1, 15);
    for (const auto& s : numbered("SE", 1, 17)) wantClips.insert(s);
    wantClips.insert("ChiOto");
    EXPECT_EQ(pictures, wantPictures);
    EXPECT_EQ(clips, wantClips);
}

// Goes from the sheet to the plan only: a job without a slot in the sheet passes here, and the
// exact lists of the test above catch it.
TEST(AssetPlan, EverySlotOfTheSheetHasAJob) {
    const CastSheet sheet = committedSheet();
    std::set<std::string> planned;
    for (const AssetJob& job : AssetPlan::jobsFor(sheet)) planned.insert(job.name);
    for (const auto& b : sheet.backgrounds()) EXPECT_TRUE(planned.count(b.slot)) << b.slot;
    for (const auto& f : sheet.figures()) EXPECT_TRUE(planned.count(f.slot)) << f.slot;
    for (const auto& e : sheet.effects()) EXPECT_TRUE(planned.count(e.slot)) << e.slot;
    for (const auto& m : sheet.music()) EXPECT_TRUE(planned.count(m.slot)) << m.slot;
    for (const auto& s : sheet.sounds()) EXPECT_TRUE(planned.count(s.slot)) << s.slot;
}

// Three pictures and one clip are enough to show both kinds of output without running the whole
// plan.
TEST(AssetPlan, RunnerWritesEachFileUnderItsNameAndLeavesNoPartFiles) {
    const auto all = AssetPlan::jobsFor(committedSheet());
    std::vector<AssetJob> some;
    for (const AssetJob& job : all)
        if (job.name == "S01" || job.name == "SE05" || job.name == "ui_tap" ||
            job.name == "ui_button")
            some.push_back(job);
    // If a job were renamed the filter would quietly pick fewer, so the count is settled before
    // anything is written.
    ASSERT_EQ(some.size(), 4u);
    ScratchDir dir;
    const JobRunner::Result r = JobRunner::run(some, dir.path(), 3);
    // Counts jobs, not files: the three half-size copies are written as well but do not add to it.
    EXPECT_EQ(r.written, 4);
    EXPECT_TRUE(r.failures.empty());
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files.insert(e.path().filename().string());
    // The iterator does not descend, so the folder "half" appears as one plain name. The exact
    // comparison is what would reveal a leftover part file.
    EXPECT_EQ(files, (std::set<std::string>{"S01.png", "SE05.ogg", "ui_tap.png", "ui_button.png", "half"}));
    // Each picture's half-size copy beside it.
    std::set<std::string> halves;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "half"))
        halves.insert(e.path().filename().string());
    // The clip SE05 has no entry here, as only pictures get a smaller copy.
    EXPECT_EQ(halves, (std::set<std::string>{"S01.png", "ui_tap.png", "ui_button.png"}));
}

TEST(AssetPlan, RunnerReportsAFolderItCannotWrite) {
    const auto all = AssetPlan::jobsFor(committedSheet());
    std::vector<AssetJob> one;
    for (const AssetJob& job : all)
        if (job.name == "ui_tap") one.push_back(job);
    const JobRunner::Result r = JobRunner::run(one, "/nonexistent/assets", 1);
    EXPECT_EQ(r.written, 0);
    // An ASSERT, since the next line reads the first element.
    ASSERT_EQ(r.failures.size(), 1u);
    // rfind() with position 0 matches only at the start, so the path is fixed while the reason
    // after it may vary by system.
    EXPECT_EQ(r.failures[0].rfind("/nonexistent/assets/ui_tap.png: ", 0), 0u) << r.failures[0];
}

// Three pictures and two clips from different groups are made twice, each time into a new folder.
TEST(AssetPlan, TwoRunsGiveIdenticalBytes) {
    const auto jobs = AssetPlan::jobsFor(committedSheet());
    const std::vector<std::string> names = {"Haikei12", "K06", "ChiShibuki", "BGM11", "SE09"};
    ScratchDir a, b;
    std::string error;
    ASSERT_TRUE(makeOnly(jobs, names, a.path(), error)) << error;
    ASSERT_TRUE(makeOnly(jobs, names, b.path(), error)) << error;
    for (const AssetJob& job : jobs) {
        if (std::find(names.begin(), names.end(), job.name) == names.end()) continue;
        const std::string first = fileBytes(a.path() / job.file);
        // Two empty results would compare as equal, so the first must hold something for the
        // comparison to mean anything.
        EXPECT_FALSE(first.empty()) << job.file;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the binary
        // contents of both files.
        EXPECT_TRUE(first == fileBytes(b.path() / job.file)) << job.file << " differs between runs";
    }
}

}  // namespace
}  // namespace assetgen

// The browser's progress store with two or three tabs on one storage: each
// tab is a store of its own (its own memory file system folder), all on the
// one stand-in localStorage, as the tabs of one browser profile are.

#include "frontends/web/web_progress_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "page_storage.h"
#include "story/state/progress.h"
#include "story/state/reader_settings.h"

namespace frontends::web {
namespace {

namespace fs = std::filesystem;
using story::Progress;
using story::ReaderSettings;

constexpr const char* kPrefix = "lumitera.progress";
constexpr const char* kBadEnd = "M1";  // day 1's first bad end
constexpr const char* kClear = "D1";   // day 1's clear

class WebTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_storage::reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = fs::temp_directory_path() / ("lumitera-tabs-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
        page_storage::reset();
    }

    // A tab opened now: it reads the storage as it is.
    std::unique_ptr<WebProgressStore> openTab() {
        return std::make_unique<WebProgressStore>(kPrefix, &Progress::mergeRule,
                                                  root_ / ("tab" + std::to_string(++tabs_)));
    }

    static std::string slot(int n) { return std::string(kPrefix) + "." + std::to_string(n); }

    // The generations of the intact entries in the two slots.
    static std::set<std::uint64_t> generations() {
        std::set<std::uint64_t> out;
        for (int n = 0; n < 2; ++n) {
            const auto it = page_storage::items().find(slot(n));
            std::uint64_t g = 0;
            std::string bytes;
            if (it != page_storage::items().end() && WebProgressStore::decodeEntry(it->second, g, bytes))
                out.insert(g);
        }
        return out;
    }

    static void setAndSave(WebProgressStore& tab, const char* key, std::int32_t value) {
        tab.setInt(key, value);
        tab.save();
    }

    fs::path root_;
    int tabs_ = 0;
};

// One tab clears day 1 (the next day unlocked, its clear reached, the next
// day picked), the other reaches a bad end and changes a setting; neither
// has seen the other's saves when it saves. Either order keeps all of it.
TEST_F(WebTabsTest, TwoTabsKeepBothTabsProgressWhicheverSavesLast) {
    for (const bool clearerLast : {false, true}) {
        SCOPED_TRACE(clearerLast ? "the clearing tab saves last" : "the other tab saves last");
        page_storage::reset();
        auto clearer = openTab();
        auto other = openTab();
        auto clearDay = [&] {
            Progress(*clearer).setDays(2);
            Progress(*clearer).addReached(kClear);
            Progress(*clearer).setNowDays(2);
        };
        auto failAndSet = [&] {
            Progress(*other).addReached(kBadEnd);
            setAndSave(*other, ReaderSettings::kTextSpeedKey, ReaderSettings::kSlow);
        };
        if (clearerLast) {
            failAndSet();
            clearDay();
        } else {
            clearDay();
            failAndSet();
        }

        const auto after = openTab();
        EXPECT_EQ(Progress(*after).days(), 2);
        EXPECT_TRUE(Progress(*after).reached(kClear) && Progress(*after).reached(kBadEnd));
        EXPECT_EQ(Progress(*after).nowDays(), 2);
        EXPECT_EQ(ReaderSettings::load(*after).textSpeed, ReaderSettings::kSlow);
        // Five saves in all, each a generation after the newest, whoever wrote it.
        EXPECT_EQ(generations(), (std::set<std::uint64_t>{4, 5}));

        // The tab that saved last sees the other's unlocks, as a desktop
        // instance does after a save; its own choices stay its own.
        WebProgressStore& last = clearerLast ? *clearer : *other;
        EXPECT_EQ(Progress(last).days(), 2);
        EXPECT_TRUE(Progress(last).reached(kClear) && Progress(last).reached(kBadEnd));
        EXPECT_EQ(Progress(last).nowDays(), clearerLast ? 2 : 1);
    }
}

// With the lock between tabs a save writes nothing until the page holds the
// lock; saves asked for meanwhile are one, and it merges what another tab
// saved while it waited.
TEST_F(WebTabsTest, ASaveWaitsForTheLockAndMergesWhatCameMeanwhile) {
    page_storage::setLocks(true);
    auto a = openTab();
    auto b = openTab();
    Progress(*a).setDays(2);
    Progress(*a).addReached(kClear);
    EXPECT_TRUE(a->saveIsWaiting());
    EXPECT_EQ(page_storage::takeLockRequests(), 1);
    EXPECT_TRUE(page_storage::items().empty()) << "written before the lock was held";

    Progress(*b).addReached(kBadEnd);
    EXPECT_EQ(page_storage::takeLockRequests(), 1);
    b->saveWaiting();  // b was granted the lock first
    EXPECT_EQ(generations(), (std::set<std::uint64_t>{1}));

    a->saveWaiting();
    EXPECT_FALSE(a->saveIsWaiting());
    EXPECT_EQ(generations(), (std::set<std::uint64_t>{1, 2}));
    const auto stored = page_storage::items();
    a->saveWaiting();  // as the page calls it again when hidden: nothing waits
    EXPECT_EQ(page_storage::items(), stored);

    const auto after = openTab();
    EXPECT_EQ(Progress(*after).days(), 2);
    EXPECT_TRUE(Progress(*after).reached(kClear) && Progress(*after).reached(kBadEnd));
}

// Told of another tab's write, a tab takes up what only grows at once, so
// its next screen shows it; the other's choices are not taken up, and its
// own choice still waiting for the lock is saved as its own.
TEST_F(WebTabsTest, AnotherTabsEntryIsTakenUpWhenTheStorageSaysSo) {
    page_storage::setLocks(true);
    auto a = openTab();
    auto b = openTab();
    setAndSave(*b, ReaderSettings::kTextSpeedKey, ReaderSettings::kFast);  // waits for the lock

    Progress(*a).setDays(2);
    Progress(*a).addReached(kClear);
    Progress(*a).setNowDays(2);
    setAndSave(*a, ReaderSettings::kLargeTextKey, 1);
    a->saveWaiting();

    b->storageChanged("lumitera.reminders");
    EXPECT_EQ(Progress(*b).days(), 1) << "a key of no slot is not read";
    for (int n = 0; n < 2; ++n) b->storageChanged(slot(n));
    EXPECT_EQ(Progress(*b).days(), 2);
    EXPECT_TRUE(Progress(*b).reached(kClear) && !Progress(*b).reached(kBadEnd));
    EXPECT_EQ(Progress(*b).nowDays(), 1);
    EXPECT_EQ(ReaderSettings::load(*b).largeText, 0);
    EXPECT_EQ(ReaderSettings::load(*b).textSpeed, ReaderSettings::kFast);

    b->saveWaiting();
    const auto after = openTab();
    EXPECT_EQ(ReaderSettings::load(*after).textSpeed, ReaderSettings::kFast);
    EXPECT_EQ(ReaderSettings::load(*after).largeText, 1);
    EXPECT_EQ(Progress(*after).nowDays(), 2);
    EXPECT_EQ(Progress(*after).days(), 2);
}

// An entry damaged after the tabs started (by hand, or by a tool) is found
// by the next save: it is kept aside before its slot is written, or, where
// the storage will not keep it, left as it is. A tab only told of the write
// passes over it and keeps nothing aside.
TEST_F(WebTabsTest, AnEntryDamagedSinceTheStartIsKeptAsideByTheNextSave) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the storage refuses to keep it" : "kept aside");
        page_storage::reset();
        auto a = openTab();
        auto b = openTab();
        Progress(*a).setDays(2);
        Progress(*a).setDays(3);  // generation 2, in slot 1
        page_storage::items()[slot(0)] = "1:bm90IGEgc3RvcmU=:0000000000000000";
        b->storageChanged(slot(0));
        EXPECT_EQ(Progress(*b).days(), 3) << "the intact entry beside it was not taken up";
        for (const auto& [key, text] : page_storage::items())
            EXPECT_EQ(key.find(".damaged-"), std::string::npos) << "kept aside by a tab only told of it";

        if (refused) page_storage::refuseKeysWith(".damaged-");
        Progress(*a).setDays(4);
        const auto& items = page_storage::items();
        int kept = 0;
        for (const auto& [key, text] : items)
            if (key.find(".damaged-") != std::string::npos && text == "1:bm90IGEgc3RvcmU=:0000000000000000") ++kept;
        if (refused) {
            EXPECT_EQ(kept, 0);
            EXPECT_EQ(items.at(slot(0)), "1:bm90IGEgc3RvcmU=:0000000000000000") << "written over";
            EXPECT_EQ(generations(), (std::set<std::uint64_t>{2}));
            EXPECT_FALSE(a->lastSaveOk());
        } else {
            EXPECT_EQ(kept, 1);
            EXPECT_EQ(generations(), (std::set<std::uint64_t>{2, 3}));
            EXPECT_EQ(Progress(*openTab()).days(), 4);
        }
    }
}

// A save the browser refuses is said to have failed, with why, and nothing
// set since the last save that reached the storage is lost: a later save
// that succeeds writes it, even after another tab has saved in between.
TEST_F(WebTabsTest, ARefusedSaveIsReportedAndItsValuesWaitForTheNextGoodSave) {
    auto a = openTab();
    a->setInt("NowDAYS", 1);
    a->save();
    ASSERT_EQ(a->lastSaveError(), "");
    auto b = openTab();

    page_storage::refuseKeysWith(kPrefix);
    a->setInt("NowDAYS", 3);
    a->save();
    EXPECT_NE(a->lastSaveError().find("full"), std::string::npos) << a->lastSaveError();
    EXPECT_EQ(generations(), (std::set<std::uint64_t>{1}));
    EXPECT_EQ(a->getInt("NowDAYS", 1), 3) << "kept in memory";
    a->save();  // tried again, and refused again
    EXPECT_FALSE(a->lastSaveError().empty());

    page_storage::refuseKeysWith("");
    b->setInt("PushF", 1);
    b->save();
    a->storageChanged(slot(1));
    a->setInt("ReviewInt", 1);
    a->save();
    EXPECT_EQ(a->lastSaveError(), "");
    auto c = openTab();
    EXPECT_EQ(c->getInt("NowDAYS", 1), 3) << "the value of the refused save was lost";
    EXPECT_EQ(c->getInt("PushF", 0), 1);
    EXPECT_EQ(c->getInt("ReviewInt", 0), 1);
}

}  // namespace
}  // namespace frontends::web

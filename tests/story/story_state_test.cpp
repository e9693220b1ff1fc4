/*
 * Checks the split between what a game forgets when its process ends and what it keeps. StoryState
 * holds the running position and flags and starts afresh with each object, while Progress reads
 * and writes four integers through a store that outlives it. The tests use an in-memory store, so
 * they can look at the keys, values and number of saves directly. Building a second StoryState and
 * Progress on the same store stands for a restart.
 */
#include <gtest/gtest.h>

#include "engine/progress_store.h"
#include "story/state/progress.h"
#include "story/state/story_state.h"

namespace story {
namespace {

// A game's state as a fresh process starts it: every integer 0, every flag
// false, nothing pending.
TEST(StoryStateTest, ANewGameStartsFromTheProcessStartValues) {
    const StoryState game;
    EXPECT_EQ(game.main.I, 0);
    EXPECT_EQ(game.main.StoryInt, 0);
    EXPECT_FALSE(game.main.SentakuF);
    EXPECT_FALSE(game.main.SceneNextF);
    EXPECT_FALSE(game.main.GameEndF);
    EXPECT_FALSE(game.result.ResultF);
    EXPECT_FALSE(game.kFadeS.FadeStart);
    EXPECT_FALSE(game.kFadeS.FadeIn);
    EXPECT_FALSE(game.kFadeK.FadeStart);
    EXPECT_FALSE(game.kFadeK.FadeIn);
    EXPECT_EQ(game.lastEnding.Day, 0);
    EXPECT_FALSE(game.lastEnding.First);
    EXPECT_FALSE(game.pageMarks.unsaved);
    EXPECT_FALSE(game.resume.offerMade);
    EXPECT_FALSE(game.resume.pending.has_value());
}

TEST(ProgressTest, FreshInstallReadsTheDefaults) {
    engine::MemoryProgressStore store;
    const Progress progress(store);
    EXPECT_EQ(progress.nowDays(), 1);
    EXPECT_EQ(progress.days(), 1);
    EXPECT_EQ(progress.pushF(), 0);
    EXPECT_EQ(progress.reviewInt(), 0);
    // Reading a missing key returns its default without writing it, so the store stays empty.
    EXPECT_TRUE(store.values().empty());
}

TEST(ProgressTest, EverySetWritesItsKeyAndSaves) {
    struct Case {
        const char* key;
        void (Progress::*set)(std::int32_t);
    };
    const Case cases[] = {{"NowDAYS", &Progress::setNowDays},
                          {"DAYS", &Progress::setDays},
                          {"PushF", &Progress::setPushF},
                          {"ReviewInt", &Progress::setReviewInt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new store for each case, so the single key and single save counted below belong to
        // this one setter.
        engine::MemoryProgressStore store;
        Progress progress(store);
        (progress.*c.set)(3);
        EXPECT_EQ(store.values().size(), 1u);
        // The fallback -1 differs from the 3 written, so a value stored under another key fails
        // here.
        EXPECT_EQ(store.getInt(c.key, -1), 3);
        EXPECT_EQ(store.saveCount(), 1);
    }
}

TEST(ProgressTest, RestartKeepsTheDaysAndBeginsAtLineZero) {
    engine::MemoryProgressStore store;  // outlives the "process"
    {
        StoryState game;
        Progress progress(store);
        progress.setDays(3);
        progress.setNowDays(3);
        progress.setPushF(1);
        game.main.StoryInt = 3;
        // Set in the state alone, so it is lost when this block ends, unlike the three values
        // passed to progress.
        game.main.I = 212;
    }
    const StoryState next;  // the next process
    const Progress progress(store);
    EXPECT_EQ(progress.nowDays(), 3);
    EXPECT_EQ(progress.days(), 3);
    EXPECT_EQ(progress.pushF(), 1);
    EXPECT_EQ(next.main.I, 0);
}

TEST(ProgressTest, TheLineIndexIsNeverStored) {
    engine::MemoryProgressStore store;
    Progress progress(store);
    StoryState game;
    // 330 differs from the 1 and 2 written below, so finding it in the store would mean the line
    // index got there.
    game.main.I = 330;
    progress.setNowDays(2);
    progress.setDays(2);
    progress.setPushF(1);
    progress.setReviewInt(1);
    progress.save();
    for (const auto& [key, value] : store.values()) {
        EXPECT_TRUE(key == "NowDAYS" || key == "DAYS" || key == "PushF" || key == "ReviewInt")
            << key;
        EXPECT_NE(value, 330) << key;
    }
}

}  // namespace
}  // namespace story

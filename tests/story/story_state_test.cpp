/*
 * Checks that the story's state in memory returns to its starting values on a reset, and that the
 * reader's progress outlives that reset in its store. The state lives in static members shared by
 * the whole process, so a test that changes them has to put them back. A restart is played by
 * resetting the statics while the store object stays alive.
 */
#include <gtest/gtest.h>

#include "engine/progress_store.h"
#include "story/state/k_fade_k_state.h"
#include "story/state/k_fade_s_state.h"
#include "story/state/main_state.h"
#include "story/state/progress.h"
#include "story/state/result_state.h"
#include "story/state/story_state.h"

namespace story {
namespace {

class StoryStateTest : public ::testing::Test {
  protected:
    // Resetting on both sides shields each test from values left by earlier ones and leaves none
    // for those that follow.
    void SetUp() override { resetStoryState(); }
    void TearDown() override { resetStoryState(); }
};

// Each value differs from its starting value, so a field that the reset forgets is noticed. A new
// field belongs both here and in the expectations below.
void dirtyEveryField() {
    MainState::I = 149;
    MainState::StoryInt = 2;
    MainState::SentakuF = true;
    MainState::SceneNextF = true;
    MainState::GameEndF = true;
    ResultState::ResultF = true;
    KFadeSState::FadeStart = true;
    KFadeSState::FadeIn = true;
    KFadeKState::FadeStart = true;
    KFadeKState::FadeIn = true;
}

TEST_F(StoryStateTest, ResetGivesProcessStartValues) {
    dirtyEveryField();
    resetStoryState();
    EXPECT_EQ(MainState::I, 0);
    EXPECT_EQ(MainState::StoryInt, 0);
    EXPECT_FALSE(MainState::SentakuF);
    EXPECT_FALSE(MainState::SceneNextF);
    EXPECT_FALSE(MainState::GameEndF);
    EXPECT_FALSE(ResultState::ResultF);
    EXPECT_FALSE(KFadeSState::FadeStart);
    EXPECT_FALSE(KFadeSState::FadeIn);
    EXPECT_FALSE(KFadeKState::FadeStart);
    EXPECT_FALSE(KFadeKState::FadeIn);
}

int extraResets = 0;
void countReset() {
    ++extraResets;
}

TEST_F(StoryStateTest, ResetRunsEveryRegisteredResetOnce) {
    // The counter is global and other resets may have raised it, so it starts from zero here.
    extraResets = 0;
    addStateReset(countReset);
    // The second registration of the same function must have no effect, which is why one reset
    // counts 1 and not 2.
    addStateReset(countReset);
    resetStoryState();
    EXPECT_EQ(extraResets, 1);
}

TEST(ProgressTest, FreshInstallReadsTheDefaults) {
    engine::MemoryProgressStore store;
    const Progress progress(store);
    EXPECT_EQ(progress.nowDays(), 1);
    EXPECT_EQ(progress.days(), 1);
    EXPECT_EQ(progress.pushF(), 0);
    EXPECT_EQ(progress.reviewInt(), 0);
    // Reading a default must not write it to the store.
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
        engine::MemoryProgressStore store;
        Progress progress(store);
        (progress.*c.set)(3);
        // With a fresh store for each case, a size of 1 proves that the setter touched no other
        // key.
        EXPECT_EQ(store.values().size(), 1u);
        // The fallback of -1 tells a missing key apart from the stored 3.
        EXPECT_EQ(store.getInt(c.key, -1), 3);
        EXPECT_EQ(store.saveCount(), 1);
    }
}

TEST(ProgressTest, RestartKeepsTheDaysAndBeginsAtLineZero) {
    engine::MemoryProgressStore store;  // outlives the "process"
    {
        resetStoryState();
        Progress progress(store);
        progress.setDays(3);
        progress.setNowDays(3);
        progress.setPushF(1);
        MainState::StoryInt = 3;
        MainState::I = 212;
    }
    resetStoryState();  // the next process
    const Progress progress(store);
    EXPECT_EQ(progress.nowDays(), 3);
    EXPECT_EQ(progress.days(), 3);
    EXPECT_EQ(progress.pushF(), 1);
    EXPECT_EQ(MainState::I, 0);
}

TEST(ProgressTest, TheLineIndexIsNeverStored) {
    engine::MemoryProgressStore store;
    Progress progress(store);
    MainState::I = 330;
    progress.setNowDays(2);
    progress.setDays(2);
    progress.setPushF(1);
    progress.setReviewInt(1);
    progress.save();
    // Checks the values as well as the keys, since 330 could also slip in under a permitted key.
    for (const auto& [key, value] : store.values()) {
        EXPECT_TRUE(key == "NowDAYS" || key == "DAYS" || key == "PushF" || key == "ReviewInt")
            << key;
        EXPECT_NE(value, 330) << key;
    }
    // This test has no fixture to clean up after it, so it resets the line index itself.
    resetStoryState();
}

}  // namespace
}  // namespace story

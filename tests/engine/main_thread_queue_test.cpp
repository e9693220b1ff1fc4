// Work posted from other threads runs on the main thread, in order, at the
// start of a frame. Run under the tsan preset as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/engine_fixture.h"

using testsupport::EngineFixture;
using testsupport::Probe;

namespace {

TEST(MainThreadQueue, RunsPostedTasksInOrderOnDrain) {
    engine::MainThreadQueue q;
    std::vector<int> seen;
    q.post([&] { seen.push_back(1); });
    q.post([&] {
        seen.push_back(2);
        q.post([&] { seen.push_back(3); });  // runs on the next drain
    });
    q.drain();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    q.drain();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(q.empty());
}

struct CrossThreadTest : EngineFixture, ::testing::Test {};

TEST_F(CrossThreadTest, EventsFromAnotherThreadWhileFramesAndLoadsRun) {
    layout("A", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
    layout("B", R"({"objects": [{"name": "B", "components": [{"type": "Probe"}]}]})");
    engine.boot("A");
    std::atomic<bool> wake{false};
    engine.mainThread().setWakeHook([&] { wake = true; });

    int handled = 0;
    std::atomic<int> posted{0};
    std::thread sdk([&] {
        for (int i = 0; i < 2000; ++i) {
            engine.mainThread().post([&, i] {
                ++handled;
                engine.loadScreen(i % 2 ? "A" : "B");
            });
            ++posted;
            if (i % 64 == 0) std::this_thread::yield();
        }
    });
    // The main thread runs frames (with their loads) meanwhile.
    while (posted.load() < 2000) engine.frame(1.0f / 60);
    sdk.join();
    engine.frame(1.0f / 60);
    EXPECT_EQ(handled, 2000);
    EXPECT_TRUE(wake.load());
    EXPECT_EQ(engine.screenName(), "A");  // the last request, i = 1999
}

}  // namespace

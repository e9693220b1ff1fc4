// Engine::nextChange: what besides the components' own word keeps the next
// frame due, and how the word of several sources combines.
#include <gtest/gtest.h>

#include <functional>

#include "support/engine_fixture.h"

using testsupport::EngineFixture;

namespace {

// A component that says when it next changes, as the test sets it.
struct Timer final : engine::ComponentOf<Timer> {
    static inline engine::ClockTime dueIn = engine::kNoChange;
    engine::ClockTime nextChange() const override { return engine().time() + dueIn; }
};

struct NextChangeTest : EngineFixture, ::testing::Test {
    NextChangeTest() {
        Timer::dueIn = engine::kNoChange;
        engine.registry().add<Timer>("Timer");
        layout("S", R"({"objects": [
          {"name": "A", "components": [{"type": "Probe"}]},
          {"name": "T", "components": [{"type": "Timer"}]},
          {"name": "Off", "active": false, "components": [{"type": "Probe"}]}
        ]})");
        engine.boot("S");
        engine.frame(0.1f);
    }
    engine::ClockTime now() const { return engine.time(); }
};

TEST_F(NextChangeTest, WhatKeepsTheNextFrameDue) {
    EXPECT_EQ(engine.nextChange(), engine::kNoChange) << "a still scene";
    struct Case {
        const char* what;
        std::function<void(engine::Engine&)> cause;
    };
    const Case cases[] = {
        {"work posted from another thread", [](engine::Engine& e) { e.mainThread().post([] {}); }},
        {"a load asked for", [](engine::Engine& e) { e.loadScreen("S"); }},
        {"an object switched on, its start to run", [](engine::Engine& e) { e.screenObject("Off")->setActive(true); }},
        {"a running shake", [](engine::Engine& e) { e.tweens().shake(*e.find("A"), 10, 10, 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cause(engine);
        EXPECT_LE(engine.nextChange(), now());
        // Once it has run (the load's new screen after one more frame, the
        // shake after its half second) the scene is still again.
        for (int i = 0; i < 10; ++i) engine.frame(0.1f);
        EXPECT_EQ(engine.nextChange(), engine::kNoChange);
        engine.screenObject("Off")->setActive(false);
    }
}

TEST_F(NextChangeTest, TheFrameThatLoadsAScreenIsFollowedByOneMore) {
    engine.loadScreen("S");
    engine.frame(0.1f);
    // The new screen's components have started but had no update yet.
    EXPECT_LE(engine.nextChange(), now());
    engine.frame(0.1f);
    EXPECT_EQ(engine.nextChange(), engine::kNoChange);
}

TEST_F(NextChangeTest, TheEarliestOfTheComponentsAndTheChangeSources) {
    Timer::dueIn = 2.0f;
    EXPECT_DOUBLE_EQ(engine.nextChange(), now() + 2.0);
    engine::ClockTime sourceDue = now() + 0.5;
    engine.addChangeSource([&] { return sourceDue; });
    EXPECT_DOUBLE_EQ(engine.nextChange(), now() + 0.5);
    sourceDue = engine::kNoChange;
    EXPECT_DOUBLE_EQ(engine.nextChange(), now() + 2.0);
    // A component switched off says nothing.
    engine.find("T")->setActive(false);
    EXPECT_EQ(engine.nextChange(), engine::kNoChange);
}

}  // namespace

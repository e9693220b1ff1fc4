// Deferred screen loads: recorded, last request wins, carried out at the
// frame's load point after the requesting routine has returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/engine_fixture.h"

using engine::Object;
using testsupport::EngineFixture;
using testsupport::Probe;
using Log = std::vector<std::string>;

namespace {

struct ScreenLoadTest : EngineFixture, ::testing::Test {
    ScreenLoadTest() {
        layout("One", R"({"objects": [
          {"name": "Btn", "rect": [0, 0, 100, 100], "components": [{"type": "Button"}, {"type": "Probe"}]},
          {"name": "Late", "active": false, "components": [{"type": "Probe"}]},
          {"name": "Music", "active": false, "components": [{"type": "Probe"}]},
          {"name": "Other", "components": [{"type": "Probe"}]}
        ]})");
        layout("Two", R"({"objects": [{"name": "Two", "components": [{"type": "Probe"}]}]})");
        layout("Three", R"({"objects": [{"name": "Three", "components": [{"type": "Probe"}]}]})");
    }
    std::vector<std::string> screensLoaded() const {
        std::vector<std::string> out;
        for (auto& e : trace.named("screen")) out.push_back(e.fields["name"]);
        return out;
    }
    static bool has(const Log& log, const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
};

TEST_F(ScreenLoadTest, LoadFromAHandlerLetsTheHandlerFinishOnTheOldScreen) {
    Probe::actions["tap:Btn"] = [](Probe& p) {
        p.engine().loadScreen("Two");
        // Still the old screen: switching on wakes at once, and an object kept
        // now survives the load.
        EXPECT_EQ(p.engine().screenName(), "One") << "the load was carried out inside the handler";
        Object* music = nullptr;
        for (auto& o : p.engine().screenRoots())
            if (o->name() == "Music") music = o.get();
        ASSERT_NE(music, nullptr) << "the old screen was gone before the handler returned";
        music->setActive(true);
        p.engine().keepAcrossLoads(*music);
        Probe::log.push_back("-- handler done on " + p.engine().screenName());
    };
    engine.boot("One");
    takeLog();
    EXPECT_EQ(engine.tap(50, 50)->name(), "Btn");
    EXPECT_EQ(takeLog(), (Log{"tap:Btn", "awake:Music", "enable:Music", "-- handler done on One"}));
    EXPECT_EQ(engine.screenName(), "One");

    engine.frame(0.1f);
    Log log = takeLog();
    // No start or update of the old screen once the load is pending; the kept
    // object goes on.
    EXPECT_FALSE(has(log, "update:Other"));
    EXPECT_FALSE(has(log, "update:Btn"));
    EXPECT_TRUE(has(log, "start:Music"));
    EXPECT_TRUE(has(log, "update:Music"));
    EXPECT_TRUE(has(log, "disable:Other"));
    EXPECT_TRUE(has(log, "start:Two"));
    EXPECT_EQ(engine.screenName(), "Two");
    EXPECT_EQ(screensLoaded(), (std::vector<std::string>{"One", "Two"}));
    ASSERT_NE(engine.find("Music"), nullptr);
    EXPECT_TRUE(engine.isKept(*engine.find("Music")));
    EXPECT_EQ(engine.find("Other"), nullptr);
}

TEST_F(ScreenLoadTest, LoadFromAStartHookRunsNoFurtherStartOrUpdateOfTheOldScreen) {
    Probe::actions["start:Btn"] = [](Probe& p) { p.engine().loadScreen("Two"); };
    engine.boot("One");
    Log log = takeLog();
    // Btn's start asked; Other's start, later in the same round, never runs.
    EXPECT_TRUE(has(log, "start:Btn"));
    EXPECT_FALSE(has(log, "start:Other"));
    EXPECT_FALSE(has(log, "update:Other"));
    EXPECT_TRUE(has(log, "start:Two"));
    EXPECT_EQ(engine.screenName(), "Two");
}

TEST_F(ScreenLoadTest, TwoRequestsInOneFrameLoadOnlyTheLast) {
    engine.boot("One");
    Probe::actions["update:Btn"] = [](Probe& p) { p.engine().loadScreen("Two"); };
    Probe::actions["update:Other"] = [](Probe& p) { p.engine().loadScreen("Three"); };
    // Btn's update asks for "Two"; Other's update comes later on the old
    // screen, so it never runs and never asks for "Three".
    engine.frame(0.1f);
    EXPECT_EQ(engine.screenName(), "Two");

    // Two requests within one routine: the last wins.
    Probe::actions["update:Two"] = [](Probe& p) {
        p.engine().loadScreen("One");
        p.engine().loadScreen("Three");
    };
    trace.events.clear();
    engine.frame(0.1f);
    EXPECT_EQ(engine.screenName(), "Three");
    EXPECT_EQ(screensLoaded(), (std::vector<std::string>{"Three"}));
}

TEST_F(ScreenLoadTest, LoadPostedFromAnotherThreadHappensOnTheMainThreadNextFrame) {
    engine.boot("One");
    std::thread t([this] { engine.mainThread().post([this] { engine.loadScreen("Two"); }); });
    t.join();
    EXPECT_EQ(engine.screenName(), "One");
    takeLog();
    engine.frame(0.1f);
    // The posted work ran before any hook of that frame, so the old screen
    // saw no update at all.
    Log log = takeLog();
    EXPECT_FALSE(has(log, "update:Btn"));
    EXPECT_EQ(engine.screenName(), "Two");
}

TEST_F(ScreenLoadTest, TapsWhileALoadIsPendingReachNoHandler) {
    Probe::actions["tap:Btn"] = [](Probe& p) { p.engine().loadScreen("Two"); };
    engine.boot("One");
    engine.tap(50, 50);
    takeLog();
    EXPECT_EQ(engine.tap(50, 50), nullptr);
    EXPECT_EQ(takeLog(), Log{});
}

TEST_F(ScreenLoadTest, ATapHandlerThatRequestsALoadIsTheLastOfItsObjectToRun) {
    layout("Taps", R"({"objects": [
      {"name": "Twice", "rect": [0, 0, 100, 100], "tapTarget": true,
       "components": [{"type": "Probe"}, {"type": "Probe"}]}
    ]})");
    engine.boot("Taps");
    takeLog();
    engine.tap(50, 50);
    ASSERT_EQ(takeLog(), (Log{"tap:Twice", "tap:Twice"}));  // both handlers, in order

    Probe::actions["tap:Twice"] = [](Probe& p) { p.engine().loadScreen("Two"); };
    engine.tap(50, 50);
    EXPECT_EQ(takeLog(), Log{"tap:Twice"})
        << "a tap handler ran after an earlier one on the same object asked for a load";
    engine.frame(0.1f);
    EXPECT_EQ(engine.screenName(), "Two");
}

TEST_F(ScreenLoadTest, AnUnknownScreenIsLoggedAndTheCurrentOneStays) {
    engine.boot("One");
    engine.loadScreen("Nowhere");
    engine.frame(0.1f);
    EXPECT_EQ(engine.screenName(), "One");
    ASSERT_FALSE(trace.named("log").empty());
    EXPECT_NE(trace.named("log").back().fields["msg"].get<std::string>().find("Nowhere"),
              std::string::npos);
}

TEST_F(ScreenLoadTest, EachLoadBuildsTheScreenAfreshAsItsLayoutGivesIt) {
    engine.boot("One");
    engine.find("Other")->setActive(false);
    engine.loadScreen("One");
    engine.frame(0.1f);
    ASSERT_NE(engine.find("Other"), nullptr);
    EXPECT_TRUE(engine.find("Other")->activeSelf());
}

}  // namespace

// Finding objects, keeping them across loads, destroying them, hit-testing.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

using engine::Object;
using testsupport::EngineFixture;
using testsupport::Probe;

namespace {

struct SceneTest : EngineFixture, ::testing::Test {
    SceneTest() {
        layout("Main", R"({"objects": [
          {"name": "Back", "rect": [0, 0, 1080, 1920], "components": [{"type": "Button"}]},
          {"name": "Twin", "active": false},
          {"name": "Panel", "children": [
            {"name": "Twin", "rect": [1, 2, 3, 4]},
            {"name": "Answer", "rect": [100, 100, 200, 100], "components": [{"type": "Button"}]},
            {"name": "Guard", "active": false, "rect": [0, 0, 1080, 1920], "tapTarget": true}]},
          {"name": "BGM01", "active": false, "components": [{"type": "Probe"}],
           "children": [{"name": "BGM", "components": [{"type": "SoundPlayer", "clip": "bgm01"}]}]}
        ]})");
        engine.boot("Main");
    }
    Object* root(const std::string& name) {
        for (auto& o : engine.screenRoots())
            if (o->name() == name) return o.get();
        return nullptr;
    }
};

TEST_F(SceneTest, FindReturnsTheFirstActiveObjectInLayoutOrder) {
    // The first "Twin" is off, so the one inside Panel answers.
    Object* twin = engine.find("Twin");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->rect().x, 1);
    root("Twin")->setActive(true);
    EXPECT_EQ(engine.find("Twin"), root("Twin"));
    // An active object inside an inactive parent is not found.
    root("Panel")->setActive(false);
    root("Twin")->setActive(false);
    EXPECT_EQ(engine.find("Twin"), nullptr);
    EXPECT_EQ(engine.find("Nobody"), nullptr);
}

TEST_F(SceneTest, KeptObjectsAreFoundFirstAndSurviveLoads) {
    Object* music = root("BGM01");
    music->setActive(true);
    engine.keepAcrossLoads(*music);
    // A second music object wakes on the next screen: the kept "BGM" answers.
    engine.loadScreen("Main");
    engine.frame(0.1f);
    root("BGM01")->setActive(true);
    EXPECT_EQ(engine.find("BGM"), music->children()[0].get());
    EXPECT_TRUE(engine.isKept(*engine.find("BGM")));
    EXPECT_FALSE(engine.isKept(*root("BGM01")));
    // Its sound started once and was never stopped by the loads.
    int plays = 0, stops = 0;
    for (auto& c : platform.calls) plays += c == "play BGM", stops += c == "stop BGM";
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(stops, 0);
}

TEST_F(SceneTest, DestroyStopsTheObjectAtOnceAndEndsHandles) {
    Object* music = root("BGM01");
    music->setActive(true);
    engine.keepAcrossLoads(*music);
    engine::ObjectHandle handle(music);
    engine::ObjectHandle child(music->children()[0].get());
    platform.calls.clear();
    Probe::log.clear();

    engine.destroy(*music);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(child);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"stop BGM"}));
    EXPECT_EQ(Probe::log, (std::vector<std::string>{"disable:BGM01", "destroy:BGM01"}));
    EXPECT_EQ(engine.find("BGM"), nullptr);
    EXPECT_TRUE(engine.keptRoots().empty());
    engine.frame(0.1f);  // the memory goes here; nothing may touch it after
    EXPECT_FALSE(handle);
}

TEST_F(SceneTest, TheFrontMostTapTargetUnderThePointTakesTheTap) {
    EXPECT_EQ(engine.hitTest(150, 150)->name(), "Answer");
    EXPECT_EQ(engine.hitTest(900, 900)->name(), "Back");
    // The guard lies in front of the answer and takes its taps while it shows.
    engine.find("Answer")->parent()->children()[2]->setActive(true);
    EXPECT_EQ(engine.hitTest(150, 150)->name(), "Guard");
    engine.tap(150, 150);
    EXPECT_EQ(trace.named("tap").back().fields["target"], "Guard");
}

TEST_F(SceneTest, ActiveSwitchesOnARunningScreenAreTracedButNotDuringABuild) {
    EXPECT_TRUE(trace.named("active").empty());
    root("Twin")->setActive(true);
    auto ev = trace.named("active");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].fields["name"], "Twin");
    EXPECT_EQ(ev[0].fields["on"], true);
}

}  // namespace

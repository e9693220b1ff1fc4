// Component hooks: when awake, onEnable, start, update and onDisable run.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

using testsupport::EngineFixture;
using testsupport::Probe;
using engine::Object;
using Log = std::vector<std::string>;

namespace {

const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe"}]},
  {"name": "B", "active": false, "components": [{"type": "Probe"}],
   "children": [{"name": "B1", "components": [{"type": "Probe"}]}]}
]})";

struct HooksTest : EngineFixture, ::testing::Test {
    HooksTest() { layout("S", kTwoObjects); }
};

TEST_F(HooksTest, BuildWakesActiveObjectsThenStartsBeforeFirstUpdate) {
    engine.boot("S");
    // B is off: it neither wakes nor starts.
    EXPECT_EQ(takeLog(), (Log{"awake:A", "enable:A", "start:A"}));
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), (Log{"update:A"}));
}

TEST_F(HooksTest, SwitchingOnWakesAtOnceAndStartsAfterTheRoutineReturns) {
    // A's update switches B on and then looks at what ran so far.
    Log seenInsideUpdate;
    Probe::actions["update:A"] = [&](Probe&) {
        Probe::actions.erase("update:A");
        Probe::log.push_back("-- switching B on");
        for (auto& o : engine.screenRoots())
            if (o->name() == "B") o->setActive(true);
        Probe::log.push_back("-- B is on");
        seenInsideUpdate = Probe::log;
    };
    engine.boot("S");
    takeLog();
    engine.frame(0.1f);
    // awake and onEnable (for B and its child) ran inside the routine; start
    // did not.
    EXPECT_EQ(seenInsideUpdate, (Log{"update:A", "-- switching B on", "awake:B", "enable:B",
                                     "awake:B1", "enable:B1", "-- B is on"}));
    takeLog();
    engine.frame(0.1f);
    // The next frame starts B and B1 before any update, then updates all.
    EXPECT_EQ(takeLog(), (Log{"start:B", "start:B1", "update:A", "update:B", "update:B1"}));
}

TEST_F(HooksTest, StartSeesTheFinishedBuildOfTheRoutineThatSwitchedItOn) {
    // A's start switches B on and afterwards changes something B's start reads.
    int value = 0;
    int seenByB = -1;
    Probe::actions["start:A"] = [&](Probe& p) {
        for (auto& o : p.engine().screenRoots())
            if (o->name() == "B") o->setActive(true);
        value = 42;  // the rest of the build, after the switch
    };
    Probe::actions["start:B"] = [&](Probe&) { seenByB = value; };
    engine.boot("S");
    EXPECT_EQ(seenByB, 42);
}

TEST_F(HooksTest, OffObjectsAndDisabledComponentsGetNoUpdate) {
    engine.boot("S");
    Object* a = engine.find("A");
    ASSERT_NE(a, nullptr);
    takeLog();

    a->setActive(false);
    EXPECT_EQ(takeLog(), (Log{"disable:A"}));
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), Log{});

    a->setActive(true);
    EXPECT_EQ(takeLog(), (Log{"enable:A"}));  // awake and start only once
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), (Log{"update:A"}));

    auto* probe = a->getComponent<Probe>();
    probe->setEnabled(false);
    EXPECT_EQ(takeLog(), (Log{"disable:A"}));
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), Log{});
    probe->setEnabled(true);
    EXPECT_EQ(takeLog(), (Log{"enable:A"}));
}

TEST_F(HooksTest, EnablingAComponentOfAnObjectThatNeverWokeWakesItFirst) {
    layout("D", R"({"objects": [{"name": "C", "components": [{"type": "Probe", "enabled": false}]}]})");
    engine.boot("D");
    // A disabled component still wakes with its object, but is not enabled.
    EXPECT_EQ(takeLog(), (Log{"awake:C"}));
    engine.find("C")->getComponent<Probe>()->setEnabled(true);
    EXPECT_EQ(takeLog(), (Log{"enable:C"}));
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), (Log{"start:C", "update:C"}));
}

TEST_F(HooksTest, DisabledBeforeItsStartRanStartsWhenEnabledAgain) {
    Probe::actions["awake:A"] = [](Probe& p) { p.setEnabled(false); };
    engine.boot("S");
    EXPECT_EQ(takeLog(), (Log{"awake:A"}));
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), Log{});
    engine.find("A")->getComponent<Probe>()->setEnabled(true);
    engine.frame(0.1f);
    EXPECT_EQ(takeLog(), (Log{"enable:A", "start:A", "update:A"}));
}

}  // namespace

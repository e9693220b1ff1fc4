// The driver's waiting commands, against an engine whose probe logs a line on
// a chosen frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/frame_clock.h"
#include "engine/log.h"
#include "frontends/headless/headless_driver.h"
#include "support/engine_fixture.h"

using frontends::headless::HeadlessDriver;
using frontends::JsonlTrace;
using testsupport::Probe;

namespace {

// Members are built in declaration order: the trace needs the stream, the engine needs platform,
// store and trace, and the driver needs the engine. Reordering them would hand out references to
// objects not yet built.
struct DriverTest : ::testing::Test {
    DriverTest() : trace(&out), engine(platform, store, trace, 1), driver(engine, trace, 0.1f) {
        // The clock belongs to the engine, which is built after the trace, so it can only be
        // connected here.
        trace.setClock(&engine.clock());
        Probe::reset();
        engine.registry().add<Probe>("Probe");
        auto faults = engine.layouts().loadText(
            "S", R"({"objects": [{"name": "Ticker", "components": [{"type": "Probe"}]}]})", "S.json",
            engine.registry());
        // An ASSERT would return from the function, which a constructor does not allow.
        EXPECT_TRUE(faults.empty());
        // The probe logs "tick N" on every frame.
        Probe::actions["update:Ticker"] = [](Probe& p) {
            engine::Log::debug("tick " + std::to_string(p.engine().frameCount()));
        };
        engine.boot("S");
    }
    // The probe's actions and log are static, so they would otherwise leak into the next test.
    ~DriverTest() override { Probe::reset(); }

    int run(const std::string& script) {
        std::istringstream in(script);
        return driver.run(in, "s", err);
    }
    std::uint64_t lastFrame() const { return engine.frameCount(); }

    std::ostringstream out, err;
    testsupport::FakePlatform platform;
    engine::MemoryProgressStore store;
    JsonlTrace trace;
    engine::Engine engine;
    HeadlessDriver driver;
};

TEST_F(DriverTest, UntilStopsOnTheFrameOfTheFirstMatchingEvent) {
    EXPECT_EQ(run("until log msg=\"tick 7\"\n"), 0) << err.str();
    EXPECT_EQ(lastFrame(), 7u);
    // Only events after the command began count.
    EXPECT_EQ(run("until log msg=\"tick 7\" max 1\n"), 1);
    EXPECT_EQ(lastFrame(), 17u);  // 1 s at 0.1 s a frame
}

TEST_F(DriverTest, WaitRunsWholeFramesUntilTheTimeHasPassed) {
    // After two frames only 0.2 s have passed, so a third is needed; "wait 0" adds none.
    EXPECT_EQ(run("wait 0.25\nframes 2\nwait 0\n"), 0);
    EXPECT_EQ(lastFrame(), 5u);  // 3 frames for 0.25 s, then 2
    EXPECT_NEAR(engine.time(), 0.5f, 1e-5);
}

TEST_F(DriverTest, ExtraCommandsRunAndReportTheirErrors) {
    std::vector<std::string> got;
    // An empty return means success. Other text is reported behind the script's name and line, and
    // the run ends with status 2.
    driver.addCommand("close-ad", [&](const std::vector<std::string>& args) -> std::string {
        got = args;
        return args.empty() ? "" : "close-ad takes no arguments";
    });
    EXPECT_EQ(run("close-ad\n"), 0);
    EXPECT_EQ(run("close-ad x\n"), 2);
    EXPECT_NE(err.str().find("s:1: close-ad takes no arguments"), std::string::npos);
}

TEST(JsonlTraceTest, EachLineCarriesTheFrameClockToTheMicrosecond) {
    // The times a trace is read for (a fade's frames, a timer's last one) lie
    // a frame or less apart: a sixtieth of a second is no whole millisecond.
    std::ostringstream out;
    JsonlTrace trace(&out);
    engine::FrameClock clock;
    trace.setClock(&clock);
    for (const float at : {1.0f / 60, 2.0f / 60, 1000.0f + 0.0004f}) {
        clock.ticks = engine::ticksOf(at);
        ++clock.frame;
        trace.emit("echo", {{"text", "x"}});
    }
    std::istringstream lines(out.str());
    std::string line;
    std::vector<double> ts;
    while (std::getline(lines, line)) ts.push_back(nlohmann::json::parse(line)["t"].get<double>());
    ASSERT_EQ(ts.size(), 3u) << out.str();
    EXPECT_NEAR(ts[0], 1.0 / 60, 1e-6)
        << "the trace's t is not written to the microsecond: " << ts[0];
    EXPECT_NEAR(ts[1], 2.0 / 60, 1e-6) << ts[1];
    EXPECT_NEAR(ts[2], static_cast<double>(1000.0f + 0.0004f), 1e-6) << ts[2];
}

}  // namespace

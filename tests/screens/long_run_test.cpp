// The app after it has run for days or years: the frame clock, the fades
// timed from it, the page timers and the ads stand-in's timers behave frame
// for frame as in the first minute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_harness.h"
#include "staging/fade.h"
#include "staging/fade_out.h"
#include "staging/k_fade_k.h"
#include "staging/k_fade_s.h"
#include "support/app_run.h"

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;

constexpr engine::Ticks kDay = 86400 * engine::kTicksPerSecond;

// What a run shows, frame by frame: every trace event but its clock time,
// and the alpha each running fade wrote.
struct Played {
    std::vector<std::string> events;
    std::vector<std::string> fades;
    int adsClosed = 0;
};

Played play(engine::Ticks start) {
    AppConfig config = AppHarness::at(1, 0);
    // The stand-in closes the interstitial by its own timer, 1.5 s after it is shown.
    std::string error;
    config.ads = services::AdsSettings::parse("latency=0.5,close=1.5", error);
    EXPECT_TRUE(config.ads) << error;
    config.clockStart = start;
    AppHarness app(config);
    Played run;
    app.engine().addFrameStartHook([&] {
        const auto frame = std::to_string(app.engine().frameCount());
        app.engine().forEachObject([&](engine::Object& o) {
            if (!o.activeInHierarchy()) return;
            auto note = [&](const char* kind, float a) {
                run.fades.push_back(frame + " " + o.name() + " " + kind + " " + std::to_string(a));
            };
            if (auto* f = o.getComponent<staging::Fade>()) note("Fade", f->alpha.a);
            if (auto* f = o.getComponent<staging::FadeOut>()) note("FadeOut", f->alpha.a);
            if (auto* f = o.getComponent<staging::KFadeS>()) note("KFadeS", f->alpha.a);
            if (auto* f = o.getComponent<staging::KFadeK>()) note("KFadeK", f->alpha.a);
        });
    });
    // A day-1 bad end, its result screen with the interstitial shown at once
    // and closed by the stand-in's timer, and a while on.
    app.run(testsupport::playToTheFirstResultScreen() + "wait 4\n");
    for (auto e : app.events()) {
        if (e["ev"] == "ad" && e["event"] == "interstitial-closed") ++run.adsClosed;
        e.erase("t");
        run.events.push_back(e.dump());
    }
    return run;
}

TEST(LongRun, FadesPageTimersAndTheAdsClockKeepTheirFramesAfterDaysAndYears) {
    const Played fresh = play(0);
    ASSERT_EQ(fresh.adsClosed, 1) << "the interstitial was shown and closed by its timer";
    ASSERT_GT(fresh.fades.size(), 100u);
    struct Case {
        const char* name;
        engine::Ticks start;
    } cases[] = {{"10 days", 10 * kDay}, {"10 years", 3650 * kDay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played later = play(c.start);
        EXPECT_EQ(later.adsClosed, 1);
        EXPECT_EQ(later.fades, fresh.fades);
        ASSERT_EQ(later.events.size(), fresh.events.size());
        for (std::size_t i = 0; i < fresh.events.size(); ++i)
            ASSERT_EQ(later.events[i], fresh.events[i]) << "event " << i;
    }
}

}  // namespace

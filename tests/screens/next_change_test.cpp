// When the scene says it next changes by itself (Engine::nextChange), as a
// front-end that sleeps until then relies on: no frame before that time
// changes anything the trace sees (a control switched on, a page, a save, a
// reveal starting or stopping, an ad's event), over pages, choices, a bad
// end, auto and the ads' clock; and a revealed page really is quiet.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/app_harness.h"

namespace {

using testsupport::AppConfig;
using testsupport::AppHarness;

struct Watch {
    AppHarness& app;
    int quietFrames = 0;  // frames the scene said would change nothing
    int timedWaits = 0;   // of those, the ones with a time to wake at
    double due = 0;       // what the last frame said

    // One frame; fails when it changed something before the time it was
    // said to be quiet until.
    void frame() {
        const std::size_t from = app.mark();
        app.run("frames 1");
        const double now = app.engine().time();
        if (now < due - 1e-4f) {
            ++quietFrames;
            for (std::size_t i = from; i < app.events().size(); ++i)
                ADD_FAILURE() << "at t=" << now << ", quiet until " << due << ": " << app.events()[i].dump();
        }
        due = app.engine().nextChange();
        if (due > now && std::isfinite(due) && due - now > 0.05f) ++timedWaits;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void tap(const std::string& name) {
        app.run("tap " + name);
        due = 0;  // input: the next frame runs whatever was said
    }
};

// Plays on by tapping, answering each choice with `answer`, until the result
// screen or `pages` pages.
void play(Watch& w, int pages, int answer) {
    for (int p = 0; p < pages && w.app.engine().screenName() == "Main"; ++p) {
        w.frames(300);  // the line revealed, then a while with nothing to do
        if (!w.app.lastPage()["choice"].is_null()) {
            w.tap("Sentaku" + std::to_string(answer));
        } else if (w.app.engine().find("NextPage")) {
            w.tap("NextPage");
            w.frames(2);
            if (w.app.engine().find("NextPage") && w.app.engine().find("TextFader")) w.tap("NextPage");
        }
    }
}

TEST(NextChange, NoFrameChangesAnythingBeforeTheTimeTheSceneGave) {
    AppHarness app;
    Watch w{app};
    w.frames(2);  // the ad set-up screen goes on to the page
    ASSERT_EQ(app.engine().screenName(), "Main");
    play(w, 40, 1);  // the first choice answered wrongly
    // A bad end on the way: its two seconds to the result screen, and the
    // result screen's own.
    for (int i = 0; i < 400 && app.engine().screenName() != "Result"; ++i) w.frame();
    EXPECT_EQ(app.engine().screenName(), "Result");
    w.frames(120);
    EXPECT_GT(w.quietFrames, 500);
    EXPECT_GT(w.timedWaits, 20);
}

TEST(NextChange, AutoAndTheAdsClockSayWhenTheyAreDue) {
    AppConfig c = AppHarness::at(1, 0);
    services::AdsSettings ads;
    ads.latency = 0.8f;
    c.ads = ads;
    AppHarness app(c);
    Watch w{app};
    w.frames(2);
    ASSERT_EQ(app.engine().screenName(), "Main");
    play(w, 3, 2);
    app.run("key a");
    w.due = 0;
    w.frames(1500);  // auto turns the pages by its pause, ads load on their latency
    EXPECT_GT(w.quietFrames, 300);
    EXPECT_GT(w.timedWaits, 20);
    EXPECT_FALSE(app.since(0, "ad").empty());
}

TEST(NextChange, ARevealedPageWaitsForInputOnly) {
    AppHarness app;
    app.run("until reveal running=false\nframes 30");
    EXPECT_EQ(app.engine().nextChange(), engine::kNoChange);
    // A tap completes nothing now: it turns the page, which then moves.
    app.run("tap NextPage\nframes 1");
    EXPECT_LE(app.engine().nextChange(), app.engine().time());
}

}  // namespace

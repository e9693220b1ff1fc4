// The page loop's timing and the controls, as a reader meets them.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/image.h"
#include "staging/fade_out.h"
#include "story/state/k_fade_s_state.h"
#include "story/state/main_state.h"
#include "story/state/result_state.h"

namespace {

using testsupport::AppHarness;
using Json = AppHarness::Json;

// The frame (since `from`) on which an `active` event for `name` switched to `on`.
long activeFrame(const AppHarness& app, std::size_t from, const std::string& name, bool on) {
    for (auto& e : app.since(from, "active"))
        if (e["name"] == name && e["on"] == on) return e["frame"];
    return -1;
}

TEST(PageLoop, ControlFromAFifthOfASecondAndIndicatorOnlyOnceTheLineIsWhole) {
    AppHarness app(1, 1);
    const std::size_t from = app.mark();
    const long start = static_cast<long>(app.engine().frameCount());
    app.run("wait 1");
    // 0.2 s at 1/60 s: frame 12, or 13 when the float sum falls just short.
    const long shown = activeFrame(app, from, "NextPage", true) - start;
    EXPECT_GE(shown, 12);
    EXPECT_LE(shown, 13);
    // The line is still being revealed: no indicator yet.
    EXPECT_EQ(activeFrame(app, from, "Usa", true), -1);
    // The first tap completes the line and turns nothing, with no vibration.
    const std::size_t tap1 = app.mark();
    app.run("tap NextPage\nframes 1");
    EXPECT_TRUE(app.since(tap1, "page").empty());
    EXPECT_TRUE(app.since(tap1, "haptic").empty());
    EXPECT_EQ(app.since(tap1, "reveal").at(0)["running"], false);
    EXPECT_NE(activeFrame(app, tap1, "Usa", true), -1);  // from the next frame
    // The second turns the page with a light vibration.
    const std::size_t tap2 = app.mark();
    app.run("tap NextPage\nframes 1");
    ASSERT_EQ(app.since(tap2, "page").size(), 1u);
    EXPECT_EQ(app.lastPage()["line"], 2);
    auto haptic = app.since(tap2, "haptic");
    ASSERT_EQ(haptic.size(), 1u);
    EXPECT_EQ(haptic[0]["strength"], "light");
    EXPECT_EQ(haptic[0]["ms"], 20);
    EXPECT_EQ(haptic[0]["amplitude"], 40);
}

TEST(PageLoop, AChoicePageGuardsItsAnswersForSevenTenthsOfASecond) {
    AppHarness app(1, 7);
    Json page = app.lastPage();
    EXPECT_EQ(page["text"], "");
    EXPECT_EQ(page["choice"]["marker"], "1");
    EXPECT_EQ(page["SentakuF"], true);
    EXPECT_EQ(page["slider"]["value"], 7);
    EXPECT_EQ(page["slider"]["label"], "DAY 1");
    // The choice's panel stands alone: the empty text box is not under it;
    // the menu's control stays.
    const auto onCanvas = [&](const char* name) {
        const engine::Object* o = app.engine().find(name);
        return o && o->worldRect().y < 1920 && o->worldRect().y + o->worldRect().h > 0;
    };
    EXPECT_FALSE(onCanvas("TextBox"));
    EXPECT_FALSE(onCanvas("qLabel"));
    EXPECT_TRUE(onCanvas("MenuButton"));
    EXPECT_TRUE(onCanvas("Sentaku"));
    const std::size_t from = app.mark();
    app.run("wait 0.5\ntap Sentaku2");
    // The guard lies in front of the answers and takes the tap.
    EXPECT_EQ(app.lastSince(from, "tap")["target"], "SentakuNashi");
    app.run("wait 0.25\ntap Sentaku2\nframes 1");
    EXPECT_EQ(activeFrame(app, from, "NextPage", true), -1);
    EXPECT_EQ(app.lastPage()["line"], 26);  // marker "1"'s answer-2 target
    EXPECT_FALSE(app.game().story.main.SentakuF);
    EXPECT_TRUE(onCanvas("TextBox")) << "the next page has no text box";
}

TEST(PageLoop, AutomaticAdvanceAfterOneSecond) {
    AppHarness app(2, 31);
    Json page = app.lastPage();
    EXPECT_EQ(page["SceneNextF"], true);
    const std::size_t from = app.mark();
    app.run("wait 0.95");
    EXPECT_TRUE(app.since(from, "page").empty());
    app.run("wait 0.1");
    EXPECT_EQ(app.lastPage()["line"], 32);
    EXPECT_FALSE(app.game().story.main.SceneNextF);
    EXPECT_EQ(activeFrame(app, from, "NextPage", true), -1);
}

TEST(PageLoop, ARunEndGoesToTheResultAfterTwoSecondsWithASave) {
    AppHarness app(1, 25);
    EXPECT_EQ(app.lastPage()["GameEndF"], true);
    EXPECT_EQ(app.lastPage()["slider"]["value"], 7);
    const std::size_t from = app.mark();
    app.run("wait 1.9");
    EXPECT_TRUE(app.since(from, "result").empty());
    app.run("until result max 0.2");
    EXPECT_EQ(app.game().story.main.I, 25);
    EXPECT_FALSE(app.game().story.main.GameEndF);
    std::vector<std::string> order;
    for (std::size_t i = from; i < app.events().size(); ++i) {
        std::string ev = app.events()[i]["ev"];
        if (ev == "save" || ev == "screen") order.push_back(ev);
    }
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "save");
    EXPECT_EQ(order[1], "screen");
}

TEST(PageLoop, TheRunEndsFadeToBlackRisesFrameByFrameFromItsOwnPage) {
    // Reached late in a run (the frame clock well past 0), as a reader
    // reaches it: the fade times itself from its own page, not from the
    // start of the app.
    AppHarness app(1, 24);
    app.run("wait 3\ntap NextPage\ntap NextPage\nframes 1");
    ASSERT_EQ(app.lastPage()["GameEndF"], true);
    engine::Object* cover = app.engine().find("FadeEnd");
    ASSERT_NE(cover, nullptr) << "no FadeEnd on the run end's page";
    auto* image = cover->getComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    const auto* fade = cover->getComponent<staging::FadeOut>();
    ASSERT_NE(fade, nullptr);
    const float step = 1.0f / 60 / fade->fadeTime;
    float last = image->color().a;
    EXPECT_LE(last, step + 1e-4f) << "the run end's fade-out began dark instead of clear";
    int frames = 1;
    for (; last < 1.0f && frames < 200; ++frames) {
        app.run("frames 1");
        const float a = image->color().a;
        EXPECT_NEAR(a - last, step, 1e-4f)
            << "the run end's fade-out, frame " << frames << ": " << last << " then " << a;
        last = a;
        if (HasFailure()) break;
    }
    EXPECT_NEAR(static_cast<float>(frames) / 60.0f, fade->fadeTime, 1.5f / 60)
        << "the run end's fade-out took " << frames << " frames";
    app.run("frames 5");
    EXPECT_EQ(image->color().a, last) << "the run end's fade-out went on after reaching black";
    EXPECT_EQ(image->color().r + image->color().g + image->color().b, 0.0f)
        << "the run end fades to black";
}

TEST(PageLoop, ARetryTappedTwiceRewindsOnceAfterOneSecond) {
    AppHarness app(3, 312);
    app.run("until result max 3");
    auto r = app.since(0, "result");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["text"], "3日目\nゲームオーバー");
    EXPECT_EQ(r[0]["retry"], true);
    const std::size_t from = app.mark();
    app.run("tap Yarinaoshi\nframes 10\ntap Yarinaoshi\nwait 0.8");
    EXPECT_TRUE(app.since(from, "screen").empty());
    app.run("wait 0.1");
    auto screens = app.since(from, "screen");
    ASSERT_EQ(screens.size(), 2u);  // StartAdmob, then Main
    EXPECT_EQ(screens[0]["name"], "StartAdmob");
    EXPECT_EQ(app.lastPage()["line"], 282);  // marker "25"
    EXPECT_FALSE(app.game().story.result.ResultF);
}

TEST(PageLoop, APendingRetryIsCarriedIntoTheNextResultScreen) {
    AppHarness app(1, 64);
    app.run("until result max 3\ntap Yarinaoshi\nframes 5\ntap Day1\nframes 1");
    // The day button went straight to the page: the retry is still pending.
    EXPECT_EQ(app.lastPage()["line"], 0);
    EXPECT_TRUE(app.game().story.result.ResultF);
    // A later run end (here reached by a jump, as a reader would by pages):
    // its result screen rewinds by itself 1 s after it starts.
    app.game().story.main.I = 25;
    app.engine().loadScreen("Main");
    app.run("frames 1\nuntil result max 3");
    const std::size_t from = app.mark();
    app.run("wait 1.05");
    EXPECT_EQ(app.lastPage()["line"], 7);  // 25 rewinds to marker "1"
    EXPECT_FALSE(app.game().story.result.ResultF);
    EXPECT_FALSE(app.since(from, "page").empty());
}

TEST(PageLoop, MergeLinesJumpToTheirCheckpointsOnEveryDay) {
    struct Case {
        int day, merge, target;
    } cases[] = {{1, 100, 115}, {2, 188, 211}, {3, 78, 126}, {4, 98, 117}};
    for (auto c : cases) {
        AppHarness app(c.day, c.merge);
        auto pages = app.since(0, "page");
        ASSERT_EQ(pages.size(), 2u) << "day " << c.day;
        EXPECT_EQ(pages[0]["line"], c.merge);
        EXPECT_EQ(pages[0]["i"], c.target);
        EXPECT_EQ(pages[0]["checkpoint"], false);  // only the target page is one
        EXPECT_EQ(pages[1]["line"], c.target);
        EXPECT_EQ(pages[1]["checkpoint"], true);
        EXPECT_GE(pages[1]["inter"].get<int>(), 1);
        EXPECT_LE(pages[1]["inter"].get<int>(), 3);
    }
}

TEST(PageLoop, SliderShowsTheSegmentValueOrTheLine) {
    struct Case {
        int day, line, value, max;
    } cases[] = {{2, 480, 480, 487}, {2, 500, 468, 487}, {3, 520, 520, 546},
                 {1, 447, 437, 447}, {4, 605, 517, 648}, {4, 606, 606, 648}};
    for (auto c : cases) {
        AppHarness app(c.day, c.line);
        Json s = app.since(0, "page").at(0)["slider"];
        EXPECT_EQ(s["value"], c.value) << c.day << ":" << c.line;
        EXPECT_EQ(s["max"], c.max);
        EXPECT_EQ(s["label"], "DAY " + std::to_string(c.day));
    }
}

TEST(PageControls, DayButtonsLinksAndTheFirstPageEver) {
    AppHarness app(1, 447);
    // The first page ever registers the reminder flag before the text shows.
    EXPECT_EQ(app.store().getInt("PushF", 0), 1);
    app.run("until result max 3");
    EXPECT_EQ(app.store().getInt("DAYS", 1), 2);
    const std::size_t from = app.mark();
    app.run("tap PraivasyURL\ntap ReviewURL");
    auto opened = app.since(from, "open");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]["handler"], "PraivasyURL");
    EXPECT_EQ(opened[0]["url"].get<std::string>().rfind("https://", 0), 0u);
    EXPECT_EQ(app.since(from, "haptic").at(0)["strength"], "medium");
    EXPECT_EQ(app.since(from, "screen").size(), 0u);
    app.run("tap Day2\nframes 1");
    EXPECT_EQ(app.store().getInt("NowDAYS", 1), 2);
    EXPECT_EQ(app.lastPage()["day"], 2);
    EXPECT_EQ(app.lastPage()["line"], 0);
    // The first day-2 page starts the review prompt once.
    EXPECT_EQ(app.store().getInt("ReviewInt", 0), 1);
}

}  // namespace

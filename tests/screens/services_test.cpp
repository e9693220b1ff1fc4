// Ads, the return reminder and the review prompt, with the stand-ins.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "app_harness.h"
#include "services/ad_mob.h"
#include "story/state/main_state.h"
#include "story/state/result_state.h"

namespace {

using services::AdMob;
using services::AdsSettings;
using services::ReviewSettings;
using testsupport::AppConfig;
using testsupport::AppHarness;
using Json = AppHarness::Json;

std::vector<std::string> adEvents(const AppHarness& app, std::size_t from = 0) {
    std::vector<std::string> out;
    for (auto& e : app.since(from, "ad")) out.push_back(e["event"]);
    return out;
}

using Delivery = AdsSettings::Delivery;

AdsSettings ads(const std::string& text, Delivery delivery = Delivery::Lockstep) {
    std::string error;
    auto s = AdsSettings::parse(text, error);
    EXPECT_TRUE(s) << error;
    AdsSettings out = s.value_or(AdsSettings{});
    out.delivery = delivery;
    return out;
}

std::string deliveryName(Delivery d) {
    switch (d) {
        case Delivery::Lockstep: return "Lockstep";
        case Delivery::FreeRunning: return "FreeRunning";
        case Delivery::OnCaller: return "OnCaller";
    }
    return "?";
}

// The app's ad flow with each delivery that keeps in step with the frames:
// from the stand-in's thread in lockstep (the desktop's), and on the caller
// with no thread at all (the browser's). Each case runs under both.
class Ads : public ::testing::TestWithParam<Delivery> {
protected:
    static AdsSettings settings(const std::string& text) { return ads(text, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Deliveries, Ads, ::testing::Values(Delivery::Lockstep, Delivery::OnCaller),
                         [](const auto& p) { return deliveryName(p.param); });

TEST(AdsSettings, ParsesEverySettingAndRejectsTheRest) {
    auto s = ads("banner=fail,interstitial=never,latency=2,close=1.5");
    EXPECT_FALSE(s.bannerLoads);
    EXPECT_EQ(s.interstitial, AdsSettings::Interstitial::Never);
    EXPECT_FLOAT_EQ(s.latency, 2);
    EXPECT_FLOAT_EQ(*s.closeAfter, 1.5f);
    EXPECT_FALSE(ads("").closeAfter);  // the reader closes it
    // The defaults as written out are the defaults.
    const AdsSettings none = ads(""), written = ads(AdsSettings::kDefaults);
    EXPECT_EQ(written.bannerLoads, none.bannerLoads);
    EXPECT_EQ(written.interstitial, none.interstitial);
    EXPECT_FLOAT_EQ(written.latency, none.latency);
    EXPECT_EQ(written.closeAfter, none.closeAfter);
    for (const char* bad : {"banner=maybe", "latency=-1", "latency=soon", "close=", "colour=red"}) {
        std::string error;
        EXPECT_FALSE(AdsSettings::parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST_P(Ads, BannerWidthIsTheSafeAreaOverTheDeviceScaleTruncated) {
    EXPECT_EQ(AdMob::bannerWidth(1080, 1080, 2.625f), 411);
    EXPECT_EQ(AdMob::bannerWidth(0, 1440, 3.5f), 411);  // no safe area: the full width
    EXPECT_EQ(AdMob::bannerWidth(1000, 1080, 2.0f), 500);
    AppConfig c;
    c.ads = settings("");
    c.display.safeWidth = 0;
    c.display.width = 1080;
    AppHarness app(c);
    bool logged = false;
    for (auto& e : app.since(0, "log")) logged = logged || e["msg"] == "requesting width: 411";
    EXPECT_TRUE(logged);
}

TEST_P(Ads, TwoPassesThroughSetUpLeaveOneBannerTheNewer) {
    AppConfig c;
    c.ads = settings("latency=0.5");
    AppHarness app(c);
    app.run("wait 1");
    EXPECT_TRUE(app.ads()->bannerOnDisplay());
    const std::size_t from = app.mark();
    app.engine().loadScreen("StartAdmob");
    app.run("frames 1\nwait 1");
    EXPECT_EQ(adEvents(app, from), (std::vector<std::string>{
                                       "banner-destroyed", "banner-created", "interstitial-destroyed",
                                       "interstitial-created", "banner-loaded", "interstitial-loaded"}));
    EXPECT_TRUE(app.ads()->bannerOnDisplay());
    EXPECT_EQ(app.lastPage()["line"], 0);  // the page is built again where it was
}

TEST_P(Ads, ACheckpointPageShowsTheInterstitialOnlyOnADrawOfTwoAndComesBack) {
    bool sawTwo = false, sawOther = false;
    for (std::uint64_t seed = 1; seed <= 12 && !(sawTwo && sawOther); ++seed) {
        AppConfig c;
        c.line = 33;  // a checkpoint of day 1
        c.seed = seed;
        c.ads = settings("latency=0.2,close=1");
        AppHarness app(c);
        if (app.lastPage()["inter"] != 2) {
            sawOther = true;
            app.run("wait 1");
            for (auto& e : adEvents(app)) EXPECT_NE(e, "interstitial-shown");
            continue;
        }
        sawTwo = true;
        app.run("until ad event=interstitial-shown max 1");
        EXPECT_TRUE(app.game().ads.ClearF);
        const std::size_t from = app.mark();
        app.run("until page max 2");
        EXPECT_FALSE(app.game().ads.ClearF);
        auto screens = app.since(from, "screen");
        ASSERT_GE(screens.size(), 2u);
        EXPECT_EQ(screens[0]["name"], "StartAdmob");
        EXPECT_EQ(app.lastPage()["line"], 33);  // the same page, drawn again
    }
    EXPECT_TRUE(sawTwo && sawOther);
}

// Closing the interstitial takes the app through set-up back to the same
// page: the same visit, which has had its ad. Before, that build drew again
// and showed another ad one time in three, as often as the reader closed it.
TEST_P(Ads, AClosedInterstitialDoesNotComeBackOnTheSameVisit) {
    int shownVisits = 0;
    for (std::uint64_t seed = 1; seed <= 40 && shownVisits < 4; ++seed) {
        AppConfig c;
        c.line = 33;  // a checkpoint of day 1
        c.seed = seed;
        c.ads = settings("latency=0.2,close=1");
        AppHarness app(c);
        if (app.lastPage()["inter"] != 2) continue;
        ++shownVisits;
        app.run("until ad event=interstitial-shown max 1\nuntil page max 2");
        EXPECT_EQ(app.lastPage()["line"], 33);
        EXPECT_EQ(app.lastPage()["checkpoint"], true);
        EXPECT_EQ(app.lastPage()["inter"], 0) << "seed " << seed << ": the page drew again";
        const std::size_t back = app.mark();
        app.run("wait 3");  // the new set-up's interstitial loads meanwhile
        EXPECT_TRUE(app.game().ads.interstitialLoaded());
        for (auto& e : adEvents(app, back)) EXPECT_NE(e, "interstitial-shown") << "seed " << seed;
        // The next visit of a checkpoint draws afresh (here the same line built anew).
        app.engine().loadScreen("Main");
        app.run("frames 1");
        EXPECT_GE(app.lastPage()["inter"].get<int>(), 1) << "seed " << seed;
    }
    EXPECT_EQ(shownVisits, 4);
}

TEST_P(Ads, NoInterstitialOnAPageThatIsNoCheckpoint) {
    AppConfig c;
    c.line = 32;
    c.ads = settings("latency=0");
    AppHarness app(c);
    app.run("wait 2");
    EXPECT_EQ(app.lastPage()["inter"], 0);
    for (auto& e : adEvents(app)) EXPECT_NE(e, "interstitial-shown");
}

TEST_P(Ads, ALoadedInterstitialShowsOnTheResultScreenAndClosingItStaysThere) {
    AppConfig c;
    c.line = 25;  // a run end
    c.ads = settings("latency=3");
    AppHarness app(c);
    app.run("until result max 3\nuntil ad event=interstitial-shown max 2");
    EXPECT_FALSE(app.game().ads.ClearF);
    const std::size_t from = app.mark();
    app.run("close-ad\nwait 0.5");
    EXPECT_EQ(adEvents(app, from), (std::vector<std::string>{"interstitial-closed", "interstitial-destroyed"}));
    EXPECT_TRUE(app.since(from, "screen").empty());
    EXPECT_FALSE(app.game().ads.ClearF);
}

TEST_P(Ads, AnInterstitialThatNeverClosesLeavesTheFlagForTheNextClose) {
    AppConfig c;
    c.line = 25;
    c.ads = settings("latency=0");
    AppHarness app(c);
    app.game().ads.ClearF = true;  // as left by a page-loop interstitial that never closed
    app.run("until result max 3\nuntil ad event=interstitial-shown max 1\nclose-ad");
    const std::size_t from = app.mark();
    app.run("frames 2");
    auto screens = app.since(from, "screen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0]["name"], "StartAdmob");
    EXPECT_FALSE(app.game().ads.ClearF);
}

// A pass through set-up while an interstitial is still on screen destroys
// it: its close, coming later, would otherwise run the closed handler, which
// destroys the interstitial of the day: the new one, never shown.
TEST_P(Ads, ANewSetUpDestroysTheInterstitialStillShownSoItsCloseCannotDestroyTheNewOne) {
    AppConfig c;
    c.line = 25;  // a run end
    c.ads = settings("latency=0");
    AppHarness app(c);
    app.game().story.result.ResultF = true;  // a retry still pending: it leaves 1 s into the result screen
    app.run("until result max 3\nuntil ad event=interstitial-shown max 1");
    ASSERT_TRUE(app.ads()->interstitialShowing());
    const std::size_t from = app.mark();
    app.run("until screen name=StartAdmob max 2\nframes 2");
    const auto events = adEvents(app, from);
    const auto destroyed = std::find(events.begin(), events.end(), "interstitial-destroyed");
    const auto created = std::find(events.begin(), events.end(), "interstitial-created");
    ASSERT_NE(destroyed, events.end()) << "the shown interstitial is left in place";
    EXPECT_LT(destroyed, created);
    EXPECT_FALSE(app.ads()->interstitialShowing()) << "its panel goes with it";
    EXPECT_FALSE(app.ads()->closeShown()) << "nothing is left to close";
    app.run("frames 2");
    EXPECT_TRUE(app.game().ads.interstitialLoaded()) << "the new interstitial is there for the next checkpoint";
}

TEST_P(Ads, AFailedBannerSendsAnyScreenToErrorAndBackGoesThroughSetUp) {
    AppConfig c;
    c.line = 3;
    c.ads = settings("banner=fail,latency=0.5");
    AppHarness app(c);
    app.run("until screen name=Error max 1");
    EXPECT_EQ(app.game().story.main.I, 3);
    EXPECT_EQ(app.game().story.main.StoryInt, 1);
    const std::size_t from = app.mark();
    app.run("tap Back\nframes 1");
    auto screens = app.since(from, "screen");
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[0]["name"], "StartAdmob");
    EXPECT_EQ(app.lastPage()["line"], 3);
}

// The threads the process has now (one entry each under /proc/self/task).
std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The same, once threads just joined have left the list (a thread is listed
// for a moment after its join has returned).
std::size_t settledThreadCount() {
    std::size_t n = threadCount();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t again = threadCount();
        if (again == n) break;
        n = again;
    }
    return n;
}

// Where each delivery calls the app's handlers and what it starts: only on
// the caller does the stand-in run without a thread of its own, calling them
// inside advance() itself.
TEST(AdsDelivery, EachDeliveryCallsTheHandlersOnItsThreadAndStartsOnlyThat) {
    struct Case {
        Delivery delivery;
        std::size_t threadsStarted;
        bool onCaller;  // the handler runs on the thread that calls advance()
    };
    for (const Case& k : {Case{Delivery::Lockstep, 1, false}, Case{Delivery::FreeRunning, 1, false},
                          Case{Delivery::OnCaller, 0, true}}) {
        SCOPED_TRACE(deliveryName(k.delivery));
        engine::NullTrace trace;
        // A runtime that starts a helper with the process's first thread
        // (ThreadSanitizer's) has done so by now.
        std::thread([] {}).join();
        const std::size_t before = settledThreadCount();
        services::AdsStandIn standIn(ads("banner=fail,latency=0.5", k.delivery), engine::DisplayMetrics{}, trace);
        EXPECT_EQ(threadCount() - before, k.threadsStarted);
        std::promise<std::thread::id> calledOn;
        std::future<std::thread::id> seen = calledOn.get_future();
        auto banner = standIn.createBanner("unit", {411, 62}, services::AdPosition::Bottom);
        banner->onFailedToLoad([&calledOn] { calledOn.set_value(std::this_thread::get_id()); });
        banner->load({});
        standIn.advance(engine::ticksOf(0.4));
        EXPECT_EQ(seen.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
            << "reported before it was due";
        standIn.advance(engine::ticksOf(0.5));
        if (k.delivery != Delivery::FreeRunning) {
            EXPECT_EQ(seen.wait_for(std::chrono::seconds(0)), std::future_status::ready)
                << "advance() returned before the handler had run";
        }
        ASSERT_EQ(seen.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(seen.get() == std::this_thread::get_id(), k.onCaller);
        banner->destroy();
    }
}

// On the caller the stand-in reports what lockstep reports, line for line:
// the same events at the same frames, and the app goes the same way.
TEST(AdsDelivery, OnTheCallerTheTraceIsLockstepsLineForLine) {
    struct Run {
        const char* settings;
        std::int32_t line;
        const char* script;
    };
    const Run runs[] = {
        // Loads, the result screen's interstitial closed by the reader, the retry.
        {"latency=0.3", 25,
         "until result max 3\nuntil ad event=interstitial-shown max 2\nclose-ad\nwait 0.5\n"
         "tap Yarinaoshi\nuntil page max 3"},
        // An interstitial that closes by itself.
        {"latency=0,close=0.5", 25, "until result max 3\nwait 2"},
        // A failed banner, the Error screen and back through set-up.
        {"banner=fail,latency=0.2", 3, "until screen name=Error max 1\ntap Back\nwait 0.5"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.settings);
        std::vector<Json> traces[2];
        const Delivery deliveries[2] = {Delivery::Lockstep, Delivery::OnCaller};
        for (int i = 0; i < 2; ++i) {
            AppConfig c;
            c.line = r.line;
            c.ads = ads(r.settings, deliveries[i]);
            AppHarness app(c);
            app.run(r.script);
            traces[i] = app.events();
            EXPECT_GE(adEvents(app).size(), 5u) << "the run reports too little to compare";
        }
        ASSERT_EQ(traces[0].size(), traces[1].size());
        for (std::size_t n = 0; n < traces[0].size(); ++n) EXPECT_EQ(traces[0][n], traces[1][n]) << "line " << n;
    }
}

TEST(Reminder, TheFirstPageEverRegistersOneReminderADayAheadAndNeverAgain) {
    std::map<std::string, std::int32_t> saved;
    {
        AppHarness app;
        app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1");
        auto n = app.since(0, "notify");
        ASSERT_EQ(n.size(), 1u);
        EXPECT_EQ(n[0]["delay"], 86400);
        EXPECT_EQ(n[0]["title"], "ルミテラ");
        EXPECT_EQ(n[0]["message"], "今日時間ある？これからご飯どうかな？");
        saved = app.store().values();
    }
    AppConfig again;
    again.saved = saved;  // a restart
    AppHarness app(again);
    EXPECT_TRUE(app.since(0, "notify").empty());
    EXPECT_EQ(app.store().getInt("PushF", 0), 1);
}

std::vector<std::string> reviewEvents(const AppHarness& app) {
    std::vector<std::string> out;
    for (auto& e : app.since(0, "review")) out.push_back(e["event"]);
    return out;
}

TEST(Review, OnlyTheFirstDayTwoPageAsksOncePerInstallation) {
    for (int day : {1, 3, 4}) {
        AppConfig c;
        c.day = day;
        c.review = ReviewSettings{};
        AppHarness app(c);
        app.run("wait 0.5");
        EXPECT_TRUE(reviewEvents(app).empty()) << "day " << day;
    }
    AppConfig c;
    c.day = 2;
    c.review = ReviewSettings{};
    std::map<std::string, std::int32_t> saved;
    {
        AppHarness app(c);
        app.run("wait 0.5");
        EXPECT_EQ(reviewEvents(app), (std::vector<std::string>{"request", "done", "launch", "done"}));
        app.run("tap NextPage\ntap NextPage\nwait 0.5");
        EXPECT_EQ(reviewEvents(app).size(), 4u);  // the next day-2 page asks nothing
        saved = app.store().values();
    }
    c.saved = saved;
    AppHarness restarted(c);
    restarted.run("wait 0.5");
    EXPECT_TRUE(reviewEvents(restarted).empty());
}

TEST(Review, AFailedRequestOrAPageTurnBeforeItIsDoneLaunchesNothing) {
    AppConfig c;
    c.day = 2;
    std::string error;
    c.review = ReviewSettings::parse("fail-request", error);
    {
        AppHarness app(c);
        app.run("wait 0.5");
        EXPECT_EQ(reviewEvents(app), (std::vector<std::string>{"request", "done"}));
    }
    c.review = ReviewSettings::parse("ok,frames=30", error);
    c.line = 1;
    AppHarness app(c);
    app.run("frames 13\ntap NextPage\ntap NextPage\nwait 1");
    EXPECT_EQ(reviewEvents(app), (std::vector<std::string>{"request"}));
    EXPECT_EQ(app.store().getInt("ReviewInt", 0), 1);
}

}  // namespace

namespace {

// Stands between the app and the ads stand-in and keeps every handler the app
// registers, so that a test can call one as an SDK may: from a thread of its
// own, at a moment the main thread does not expect.
class HandlerRecorder final : public services::AdsSdk {
public:
    struct Registered {
        std::string event;  // "banner failed" or "interstitial closed"
        std::function<void()> handler;
    };
    // Puts the recorder between the app and its stand-in and runs the ad
    // set-up again, so that the app registers its handlers through it.
    void attach(AppHarness& app) {
        inner_ = app.ads();
        services::phone().setAds(this);
        app.engine().loadScreen("StartAdmob");
        app.run("frames 1");
    }

    void initializeMediation() override { inner_->initializeMediation(); }
    void initialize(std::function<void()> done) override { inner_->initialize(std::move(done)); }
    float deviceScale() const override { return inner_->deviceScale(); }
    services::AdSize anchoredAdaptiveBannerSize(int width) override {
        return inner_->anchoredAdaptiveBannerSize(width);
    }
    std::shared_ptr<services::BannerView> createBanner(const std::string& unit, services::AdSize size,
                                                     services::AdPosition at) override {
        return std::make_shared<Banner>(*this, inner_->createBanner(unit, size, at));
    }
    std::shared_ptr<services::InterstitialAd> createInterstitial(const std::string& unit) override {
        return std::make_shared<Interstitial>(*this, inner_->createInterstitial(unit));
    }

    std::vector<Registered> registered;
    // When set, the SDK calls this with the app's handler instead of the
    // handler itself.
    std::function<void(const std::function<void()>&)> wrap;

private:
    std::function<void()> wrapped(std::function<void()> h) {
        if (!wrap) return h;
        return [w = wrap, h] { w(h); };
    }
    struct Banner final : services::BannerView {
        Banner(HandlerRecorder& r, std::shared_ptr<services::BannerView> b) : rec(r), inner(std::move(b)) {}
        void onFailedToLoad(std::function<void()> h) override {
            rec.registered.push_back({"banner failed", h});
            inner->onFailedToLoad(rec.wrapped(std::move(h)));
        }
        void load(const services::AdRequest& r) override { inner->load(r); }
        void destroy() override { inner->destroy(); }
        HandlerRecorder& rec;
        std::shared_ptr<services::BannerView> inner;
    };
    struct Interstitial final : services::InterstitialAd {
        Interstitial(HandlerRecorder& r, std::shared_ptr<services::InterstitialAd> i)
            : rec(r), inner(std::move(i)) {}
        void onClosed(std::function<void()> h) override {
            rec.registered.push_back({"interstitial closed", h});
            inner->onClosed(rec.wrapped(std::move(h)));
        }
        void load(const services::AdRequest& r) override { inner->load(r); }
        bool isLoaded() const override { return inner->isLoaded(); }
        void show() override { inner->show(); }
        void destroy() override { inner->destroy(); }
        HandlerRecorder& rec;
        std::shared_ptr<services::InterstitialAd> inner;
    };
    services::AdsSdk* inner_ = nullptr;
};

AdsSettings freeRunning(const std::string& text) {
    AdsSettings s = ads(text);
    s.delivery = AdsSettings::Delivery::FreeRunning;
    return s;
}

// Whatever the handler does happens later on the main thread: called between
// frames from another thread, it leaves the screen and the ad state as they
// were and one job in the main-thread queue, which the next frame carries out.
TEST(AdsThreads, EachHandlerCalledFromAnotherThreadOnlyQueuesItsWork) {
    HandlerRecorder recorder;  // outlives the app, which holds its ad objects
    AppConfig c;
    c.line = 3;
    c.ads = freeRunning("latency=1000");  // the stand-in itself reports nothing
    AppHarness app(c);
    recorder.attach(app);
    const std::vector<HandlerRecorder::Registered> handlers = recorder.registered;
    ASSERT_EQ(handlers.size(), 2u);

    // The screen each handler's queued job loads.
    const std::map<std::string, std::string> loads = {{"banner failed", "Error"},
                                                      {"interstitial closed", "StartAdmob"}};
    for (const auto& r : handlers) {
        SCOPED_TRACE(r.event);
        app.engine().loadScreen("StartAdmob");  // a fresh set-up: on the page, both ads there
        app.run("frames 1");
        ASSERT_EQ(app.engine().screenName(), "Main");
        ASSERT_TRUE(app.engine().mainThread().empty());
        app.game().ads.ClearF = true;  // as the page loop leaves it when it shows the interstitial
        const auto interstitial = app.game().ads.interstitial;
        ASSERT_NE(interstitial, nullptr);
        const std::size_t from = app.mark();

        std::thread sdk(r.handler);
        sdk.join();
        EXPECT_FALSE(app.engine().mainThread().empty())
            << "the handler did not post its work to the main-thread queue";
        EXPECT_EQ(app.engine().screenName(), "Main") << "the screen changed off the main thread";
        EXPECT_EQ(app.game().ads.interstitial, interstitial) << "the ad state was touched on the SDK's thread";
        EXPECT_TRUE(app.game().ads.ClearF) << "the ad state was touched on the SDK's thread";

        app.run("frames 1");
        auto screens = app.since(from, "screen");
        ASSERT_FALSE(screens.empty()) << "the queued job loaded no screen";
        EXPECT_EQ(screens[0]["name"], loads.at(r.event));
        if (r.event == "interstitial closed") {
            // Destroyed, and replaced by the set-up that the flag asked for.
            EXPECT_NE(app.game().ads.interstitial, interstitial);
            EXPECT_FALSE(app.game().ads.ClearF);
        }
    }
}

// Free-running, the main thread is not held up by a handler that is still
// running on the stand-in's thread.
TEST(AdsThreads, FreeRunningFramesGoOnWhileAHandlerRuns) {
    // The banner's handler, called by the stand-in's thread, holds that thread
    // until the main thread has run frames meanwhile (or gives up waiting).
    std::atomic<bool> entered{false}, returned{false}, gaveUp{false};
    std::promise<void> framesRan;
    std::shared_future<void> framesRanSeen = framesRan.get_future().share();
    HandlerRecorder recorder;
    recorder.wrap = [&](const std::function<void()>& h) {
        entered = true;
        if (framesRanSeen.wait_for(std::chrono::seconds(5)) != std::future_status::ready) gaveUp = true;
        h();
        returned = true;
    };
    AppConfig c;
    c.line = 3;
    c.ads = freeRunning("latency=0.2,banner=fail");
    AppHarness app(c);
    recorder.attach(app);

    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!entered && std::chrono::steady_clock::now() < giveUpAt) app.run("frames 1");
    ASSERT_TRUE(entered) << "the banner's failure was never reported";
    app.run("frames 10");
    EXPECT_FALSE(returned) << "the frames waited for the handler";
    framesRan.set_value();
    while (!returned && std::chrono::steady_clock::now() < giveUpAt) std::this_thread::yield();
    EXPECT_FALSE(gaveUp) << "the main thread was held up while the handler ran";
    app.run("frames 2");
    EXPECT_EQ(app.engine().screenName(), "Error");
}

// The stand-in reports loads, failures and closes from its own thread while
// the main thread runs frames and screen loads; run under the tsan preset.
TEST(AdsThreads, EventsFromTheStandInsThreadWhileFramesAndLoadsRun) {
    AppConfig c;
    c.line = 25;  // run ends come round fast: result screens show interstitials
    c.ads = freeRunning("latency=0,close=0");
    AppHarness app(c);
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 60; ++round) {
        app.game().story.main.I = round % 2 ? 25 : 33;
        app.engine().loadScreen("StartAdmob");
        app.run("frames 3");
        // Nothing leaves a screen while the panel is up; the close comes from the
        // stand-in's thread whenever that thread runs.
        while (app.ads()->interstitialShowing() && std::chrono::steady_clock::now() < giveUpAt)
            app.run("frames 1");
    }
    // The last round's run end reaches the result screen, which shows the
    // interstitial as soon as the stand-in's thread has reported it loaded.
    auto count = [&app](const char* event) {
        int n = 0;
        for (auto& e : adEvents(app)) n += e == event;
        return n;
    };
    app.run("wait 3");
    while ((count("interstitial-shown") == 0 || app.ads()->interstitialShowing()) &&
           std::chrono::steady_clock::now() < giveUpAt)
        app.run("frames 1");
    app.run("frames 1");  // the trace lines of what the stand-in's thread fired last
    const int shown = count("interstitial-shown"), closed = count("interstitial-closed");
    EXPECT_GT(shown, 0);
    EXPECT_EQ(shown, closed);
}

}  // namespace

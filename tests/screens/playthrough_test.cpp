// Every day played to every one of its eleven endings through taps alone,
// reading only the trace: each bad end is reached by answering every earlier
// choice right and its own choice wrong, then retried from that choice; the
// clear line unlocks the next day, whose button starts it at line 0.
#include <gtest/gtest.h>

#include <array>

#include "app_harness.h"

namespace {

using testsupport::AppHarness;
using Json = AppHarness::Json;

struct Day {
    int day;
    int clearLine;
    std::array<int, 10> markers;  // marker lines
    std::array<int, 10> wrong;    // the answer that ends in the bad end
    std::array<int, 10> badEnds;  // their run-end lines
};

const Day kDays[] = {
    {1, 447, {7, 46, 89, 134, 187, 234, 270, 329, 389, 437}, {1, 1, 2, 1, 2, 1, 2, 2, 1, 2},
     {25, 64, 114, 148, 223, 249, 309, 364, 414, 463}},
    {2, 487, {20, 88, 139, 172, 224, 279, 336, 380, 423, 468}, {1, 2, 1, 2, 2, 2, 1, 2, 1, 2},
     {54, 127, 149, 210, 257, 323, 357, 409, 435, 508}},
    {3, 546, {17, 58, 144, 228, 282, 330, 381, 417, 462, 510}, {2, 2, 2, 1, 2, 1, 1, 2, 2, 1},
     {46, 125, 218, 255, 312, 354, 395, 446, 487, 536}},
    {4, 648, {18, 67, 132, 193, 242, 299, 344, 397, 464, 517}, {2, 2, 2, 1, 2, 1, 2, 2, 2, 1},
     {57, 116, 174, 209, 268, 317, 378, 432, 496, 558}},
};

std::string dayText(int day, bool cleared) {
    return std::to_string(day) + (cleared ? "日目\nゲームクリア" : "日目\nゲームオーバー");
}

// Plays `d` from its line 0 (already on screen) to its clear line, taking
// every bad end on the way; returns the number of endings seen.
int playDay(AppHarness& app, const Day& d) {
    int endings = 0;
    std::size_t nextBad = 0;  // the marker whose bad end comes next
    for (int pages = 0; pages < 8000; ++pages) {
        // The interstitial's panel takes every tap while it is up: a reader
        // closes it before playing on.
        if (app.ads() && app.ads()->interstitialShowing()) app.run("close-ad\nframes 1");
        const Json page = app.lastPage();
        EXPECT_EQ(page["day"], d.day);
        const int line = page["line"];
        if (!page["choice"].is_null()) {
            auto it = std::find(d.markers.begin(), d.markers.end(), line);
            EXPECT_NE(it, d.markers.end()) << "a choice on line " << line;
            if (it == d.markers.end()) return endings;
            const auto k = static_cast<std::size_t>(it - d.markers.begin());
            const int answer = k == nextBad ? d.wrong[k] : 3 - d.wrong[k];
            // The guard keeps taps off the answers for 0.7 s.
            app.run("wait 0.75\ntap Sentaku" + std::to_string(answer) + "\nframes 1");
        } else if (page["GameEndF"] == true) {
            const std::size_t from = app.mark();
            app.run("until result max 3");
            auto results = app.since(from, "result");
            EXPECT_EQ(results.size(), 1u);
            if (results.empty()) return endings;
            const Json& r = results[0];
            ++endings;
            const bool cleared = line == d.clearLine;
            EXPECT_EQ(r["text"], dayText(d.day, cleared)) << "line " << line;
            EXPECT_EQ(r["retry"], !cleared) << "line " << line;
            const int unlocked = app.store().getInt("DAYS", 1);
            EXPECT_EQ(unlocked, cleared ? std::min(d.day + 1, 4) : d.day);
            Json days = Json::array();  // day 1's button, then each unlocked day's
            for (int n = 1; n <= unlocked; ++n) days.push_back(n);
            EXPECT_EQ(r["days"], days);
            if (cleared) {
                EXPECT_EQ(nextBad, 10u) << "cleared before every bad end was seen";
                return endings;
            }
            EXPECT_LT(nextBad, 10u);
            if (nextBad >= 10) return endings;
            EXPECT_EQ(line, d.badEnds[nextBad]);
            // Retry: back to the marker's choice panel.
            const std::size_t before = app.mark();
            app.run("tap Yarinaoshi\nuntil page max 3");
            const Json back = app.lastPage();
            EXPECT_EQ(back["line"], d.markers[nextBad]);
            EXPECT_FALSE(back["choice"].is_null());
            EXPECT_EQ(app.firstSince(before, "screen")["name"], "StartAdmob");
            ++nextBad;
        } else if (page["SceneNextF"] == true) {
            app.run("until page max 2");
        } else {
            // The control shows after 0.2 s; a first tap may only complete
            // the line, so tap twice (the second is harmless once a load is on).
            app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1");
        }
    }
    ADD_FAILURE() << "day " << d.day << " did not end";
    return endings;
}

// What a few pages switch on, as a reader reaches them (the first build of
// each line seen): whole lists, or objects the list must hold.
struct StagedPage {
    int day, line;
    std::vector<std::string> on;
    bool whole;
};
const StagedPage kStaged[] = {
    {1, 0, {"Haikei01", "FadeStart", "BGM14"}, true},
    {1, 34, {"Haikei02", "S03", "BGM15"}, true},
    {1, 247, {"Haikei03", "S13", "ChiShibuki", "ChiOto"}, true},
    {1, 401, {"Haikei03", "S10", "ChiShibuki", "SE02"}, true},
    {2, 48, {"K14", "ChiShibuki", "ChiOto"}, true},
    {2, 312, {"Haikei01", "SE02"}, true},
    {3, 78, {"FadeStart", "BGM14"}, false},
    {4, 505, {"S07", "K07"}, false},
};

void checkStaging(const AppHarness& app) {
    for (const StagedPage& s : kStaged) {
        const Json* first = nullptr;
        for (auto& e : app.events())
            if (e["ev"] == "page" && e["day"] == s.day && e["line"] == s.line) {
                first = &e;
                break;
            }
        ASSERT_NE(first, nullptr) << "day " << s.day << " line " << s.line << " never built";
        const auto on = (*first)["on"].get<std::vector<std::string>>();
        if (s.whole) {
            EXPECT_EQ(on, s.on) << "day " << s.day << " line " << s.line;
        } else {
            for (auto& name : s.on)
                EXPECT_NE(std::find(on.begin(), on.end(), name), on.end())
                    << name << " on day " << s.day << " line " << s.line;
        }
    }
}

// With no ads SDK at all, with the ads stand-in's defaults (interstitials wait
// for the reader, who closes each as it shows), and with interstitials that
// close by themselves after 2 s and take the app back to the same page.
class Playthrough : public ::testing::TestWithParam<const char*> {};

TEST_P(Playthrough, EveryDayReachesAllElevenEndingsAndUnlocksTheNext) {
    testsupport::AppConfig config;
    if (std::string(GetParam()) != "none") {
        std::string error;
        config.ads = services::AdsSettings::parse(GetParam(), error);
        ASSERT_TRUE(config.ads) << error;
    }
    AppHarness app(config);
    // A fresh install starts on day 1, line 0.
    ASSERT_EQ(app.lastPage()["day"], 1);
    ASSERT_EQ(app.lastPage()["line"], 0);
    for (const Day& d : kDays) {
        SCOPED_TRACE("day " + std::to_string(d.day));
        EXPECT_EQ(playDay(app, d), 11);
        if (d.day == 4) break;
        // The next day's button, unlocked by the clear, starts it at line 0.
        app.run("tap Day" + std::to_string(d.day + 1) + "\nuntil page max 1");
        EXPECT_EQ(app.store().getInt("NowDAYS", 1), d.day + 1);
        EXPECT_EQ(app.lastPage()["day"], d.day + 1);
        EXPECT_EQ(app.lastPage()["line"], 0);
    }
    checkStaging(app);
    if (std::string(GetParam()) == "close=2") {
        // Checkpoint interstitials were shown, closed, and led back to their page.
        int closed = 0;
        for (auto& e : app.since(0, "ad")) closed += e["event"] == "interstitial-closed";
        EXPECT_GT(closed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ads, Playthrough, ::testing::Values("none", "", "close=2"),
                         [](const auto& param) {
                             const std::string p = param.param;
                             return p == "none" ? std::string("NoAdsSdk")
                                    : p.empty() ? std::string("AdsDefaults")
                                                : std::string("AdsCloseAfter2s");
                         });

}  // namespace

// The phone's stand-ins and the frame time as a user sets them on the
// command line: every kind of value of --ads, --review, --display and --dt
// (good, malformed, empty, out of range), each with what it must do. A value
// that is taken changes what the run does; any other is one line and exit
// status 2, never an abort, and nothing is written.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_command.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The story's own start (the ad set-up, then day 1's first page), for `seconds`
// of frame time, in a fresh folder; the trace's events.
struct Played {
    apptest::Run run;
    std::vector<Json> events;
    std::vector<Json> of(const std::string& ev) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    std::vector<std::string> adEvents() const {
        std::vector<std::string> out;
        for (const Json& e : of("ad")) out.push_back(e["event"]);
        return out;
    }
};

Played play(const std::string& args, const std::string& script = "wait 1\nquit\n") {
    Played p;
    p.run = apptest::run("printf '" + script + "' >DIR/play.txt && " +
                         apptest::lumitera("--headless --store DIR/p.dat --script DIR/play.txt "
                                           "--trace DIR/trace.jsonl " +
                                           args));
    std::ifstream trace(p.run.dir / "trace.jsonl");
    for (std::string l; std::getline(trace, l);) p.events.push_back(Json::parse(l));
    return p;
}

// A value refused: one line naming the option, exit 2, nothing written.
struct Refused {
    std::string args;
    std::string says;  // found in that line
};

TEST(StandInSettings, AMalformedOrOutOfRangeValueIsOneLineAndExitTwo) {
    const Refused cases[] = {
        // --ads: malformed, empty parts, out of range, not decimal.
        {"--ads banner=maybe", "--ads: unknown ads setting 'banner=maybe'"},
        {"--ads interstitial=", "--ads: unknown ads setting 'interstitial='"},
        {"--ads latency", "--ads: latency needs a number of seconds from 0 to 86400, not ''"},
        {"--ads latency=", "--ads: latency needs a number of seconds"},
        {"--ads latency=-1", "--ads: latency needs a number of seconds"},
        {"--ads latency=1e300", "--ads: latency needs a number of seconds from 0 to 86400"},
        {"--ads latency=86401", "--ads: latency needs a number of seconds from 0 to 86400"},
        {"--ads latency=0x10", "--ads: latency needs a number of seconds"},
        {"--ads latency=nan", "--ads: latency needs a number of seconds"},
        {"--ads close=inf", "--ads: close needs a number of seconds"},
        {"--ads close=", "--ads: close needs a number of seconds"},
        {"--ads banner=ok,,latency=1", "--ads: an empty setting in 'banner=ok,,latency=1'"},
        {"--ads ,", "--ads: an empty setting"},
        // --review: the outcome, then only frames=N with N from 0 to 100000.
        {"--review never", "--review: unknown review setting 'never'"},
        {"--review ok,frames=", "--review: expected frames=N"},
        {"--review ok,", "--review: expected frames=N"},
        {"--review ok,frames=-1", "--review: expected frames=N"},
        {"--review ok,frames=0x10", "--review: expected frames=N"},
        {"--review ok,frames=100001", "--review: expected frames=N (a whole number from 0 to 100000)"},
        {"--review ok,frames=99999999999999999999", "--review: expected frames=N"},
        {"--review ok,frames=3,frames=4", "--review: expected frames=N"},
        {"--review ,frames=3", "--review: unknown review setting ''"},
        // --display: WIDTHxHEIGHT@SCALE[,safe=W] with sides 1..16384, scale 0.5..10, safe 0..W.
        {"--display ''", "--display needs WIDTHxHEIGHT@SCALE"},
        {"--display 1080x1920", "--display needs WIDTHxHEIGHT@SCALE"},
        {"--display 99999999x99999999@1e308", "--display needs WIDTHxHEIGHT@SCALE"},
        {"--display 99999999999x1920@2", "--display needs WIDTHxHEIGHT@SCALE"},
        {"--display 16385x1920@2", "--display needs"},
        {"--display 0x1920@2", "--display needs"},
        {"--display 1080x1920@inf", "--display needs"},
        {"--display 1080x1920@0", "--display needs"},
        {"--display 1080x1920@0.4", "--display needs"},
        {"--display 1080x1920@10.5", "--display needs"},
        {"--display 1080x1920@0x2", "--display needs"},
        {"--display 1080x1920@2.625,safe=1081", "--display needs"},
        {"--display 1080x1920@2.625,safe=-1", "--display needs"},
        {"--display 1080x1920@2.625,safe=", "--display needs"},
        {"--display 1080x1920@2.625,width=5", "--display needs"},
        {"--display ' 1080x1920@2'", "--display needs"},
        // --dt: from 0.0001 to 1 s, decimal.
        {"--dt 1e-300", "--dt needs a number of seconds from 0.0001 to 1, not '1e-300'"},
        {"--dt 0.00005", "--dt needs a number of seconds from 0.0001 to 1"},
        {"--dt 1.01", "--dt needs a number of seconds from 0.0001 to 1"},
        {"--dt 0x1p-4", "--dt needs a number of seconds from 0.0001 to 1"},
        {"--dt ''", "--dt needs a number of seconds from 0.0001 to 1"},
        // --store: a file; an empty name would be the user's own, a folder no save can replace.
        {"--store ''", "--store needs the name of a file"},
        {"--store DIR/new/", "--store needs a file, not a folder: '"},
        {"--store DIR/.", "--store needs a file, not a folder"},
        {"--window 99999999999x10", "--window needs a size such as 540x960"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.args);
        // The option after --store, so that it is the one in force.
        const apptest::Run r = apptest::run(
            apptest::lumitera("--headless --store DIR/p.dat --script - " + c.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_EQ(r.err.rfind("lumitera: " + c.says, 0), 0u) << r.err;
        EXPECT_TRUE(fs::is_empty(r.dir)) << "nothing is written";
        fs::remove_all(r.dir);
    }
}

TEST(StandInSettings, EachAdsValueDoesWhatItSays) {
    struct Case {
        std::string ads;
        std::vector<std::string> within;  // ad events in the first second, in order
    };
    const Case cases[] = {
        // Empty is the defaults: both load after half a second.
        {"", {"banner-created", "interstitial-created", "banner-loaded", "interstitial-loaded"}},
        {"banner=ok,interstitial=ok,latency=0.5,close=manual",
         {"banner-created", "interstitial-created", "banner-loaded", "interstitial-loaded"}},
        // A failing interstitial is reported failed; one that never loads reports nothing.
        {"interstitial=fail",
         {"banner-created", "interstitial-created", "banner-loaded", "interstitial-failed"}},
        {"interstitial=never", {"banner-created", "interstitial-created", "banner-loaded"}},
        {"banner=fail", {"banner-created", "interstitial-created", "banner-failed", "interstitial-loaded"}},
        // The longest latency taken: nothing loads in the first second.
        {"latency=86400", {"banner-created", "interstitial-created"}},
        {"latency=0,close=0",
         {"banner-created", "interstitial-created", "banner-loaded", "interstitial-loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--ads '" + c.ads + "'");
        const Played p = play("--ads '" + c.ads + "'");
        EXPECT_EQ(p.run.status, 0) << p.run.err;
        EXPECT_EQ(p.adEvents(), c.within);
        if (c.ads == "banner=fail") {
            bool error = false;
            for (const Json& s : p.of("screen")) error = error || s["name"] == "Error";
            EXPECT_TRUE(error) << "a failed banner shows the error screen";
        }
        fs::remove_all(p.run.dir);
    }
    // The latency is the time from the set-up to the load, in frame time.
    for (const double latency : {0.0, 0.25, 0.75}) {
        SCOPED_TRACE(latency);
        const Played p = play("--ads latency=" + std::to_string(latency));
        double at = -1;
        for (const Json& e : p.of("ad"))
            if (e["event"] == "banner-loaded") at = e["t"].get<double>();
        EXPECT_NEAR(at, latency, 1.0 / 60 + 1e-6);
        fs::remove_all(p.run.dir);
    }
}

TEST(StandInSettings, TheDisplayGivesTheBannersWidthAndTheFrameTimeItsFrames) {
    struct Case {
        std::string display;
        int width;  // the banner's width asked for, in points
    };
    const Case cases[] = {
        {"1080x1920@2.625", 411},
        {"1080x1920@2.625,safe=0", 411},  // no safe area: the full width
        {"1440x3040@3.5,safe=1400", 400},
        {"1x1@0.5", 2},
        {"16384x16384@10,safe=16384", 1638},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        const Played p = play("--display " + c.display, "frames 1\\nquit\\n");
        EXPECT_EQ(p.run.status, 0) << p.run.err;
        std::vector<std::string> asked;
        for (const Json& l : p.of("log"))
            if (l["msg"].get<std::string>().rfind("requesting width: ", 0) == 0) asked.push_back(l["msg"]);
        EXPECT_EQ(asked, std::vector<std::string>{"requesting width: " + std::to_string(c.width)});
        fs::remove_all(p.run.dir);
    }
    // The help's range holds at both ends: 1 s is a frame of a second, 0.0001 s
    // ten thousand frames a second.
    for (const auto& [dt, wait, frame] : {std::tuple{"1", "2", 2}, std::tuple{"0.0001", "0.001", 10}}) {
        SCOPED_TRACE(dt);
        const Played p = play(std::string("--dt ") + dt, std::string("wait ") + wait + "\\necho done\\nquit\\n");
        EXPECT_EQ(p.run.status, 0) << p.run.err;
        const auto echo = p.of("echo");
        ASSERT_EQ(echo.size(), 1u);
        EXPECT_EQ(echo[0]["frame"], frame);
        fs::remove_all(p.run.dir);
    }
    const apptest::Run help = apptest::run(apptest::lumitera("--help"));
    EXPECT_NE(help.out.find("Frame time in seconds, from 0.0001 to 1"), std::string::npos) << help.out;
    fs::remove_all(help.dir);
}

TEST(StandInSettings, EveryReviewValueTakenStartsTheRun) {
    for (const char* review : {"''", "ok", "fail-request", "fail-launch", "ok,frames=0",
                               "fail-launch,frames=100000"}) {
        SCOPED_TRACE(review);
        const Played p = play(std::string("--review ") + review, "frames 1\\nquit\\n");
        EXPECT_EQ(p.run.status, 0) << p.run.err;
        EXPECT_EQ(p.of("page").size(), 1u);
        fs::remove_all(p.run.dir);
    }
}

// The reminder a fresh start records beside the progress file falls due a
// day later, in seconds since 1970 as the README says.
TEST(StandInSettings, TheRemindersDueTimeIsInSecondsSince1970) {
    const std::time_t before = std::time(nullptr);
    const Played p = play("", "frames 1\\nquit\\n");
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    std::ifstream in(p.run.dir / "reminders.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const Json reminder = Json::parse(line);
    EXPECT_GE(reminder["due"].get<long long>(), before + 86400);
    EXPECT_LE(reminder["due"].get<long long>(), after + 86400);
    EXPECT_EQ(reminder["title"], "ルミテラ");
    fs::remove_all(p.run.dir);
}

// Started where neither XDG_DATA_HOME nor HOME is set (a service, a cron
// job): the progress file goes where a login would have put it, under the
// home folder the user database gives, never into the current folder; and
// --verbose says where and why.
TEST(StandInSettings, WithoutHomeTheProgressFileIsInTheUsersHomeFolderAndVerboseSaysSo) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_TRUE(user && user->pw_dir);
    // A screen that saves nothing: the user's own progress file is not touched.
    const apptest::Run r = apptest::run(
        "cd DIR && env -u HOME -u XDG_DATA_HOME " +
        apptest::lumitera("--headless --verbose --layouts " LUMITERA_TEST_FIXTURES
                          "/layouts --screen Demo --trace DIR/trace.jsonl"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string said = std::string("progress file: ") + user->pw_dir +
                             "/.local/share/lumitera/progress.dat (HOME is not set: the home folder of " +
                             user->pw_name + " in the user database)\n";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(r.dir / "lumitera")) << "nothing in the folder it was started in";
    fs::remove_all(r.dir);
}

}  // namespace

// The headless app as a controlling program sees it: a script in, a trace out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/app_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using testsupport::AppRun;

// Runs `lumitera --headless` on the demo layout with the script.
AppRun runScript(const std::string& script, const std::vector<std::string>& extra = {}) {
    // Script, store and trace share one scratch directory, so each run starts with its own
    // progress store.
    const fs::path dir = testsupport::scratchDir("headless");
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the app starts.
    std::ofstream(dir / "script.txt") << script;
    std::string cmd = std::string(LUMITERA_BINARY) + " --headless --layouts " LUMITERA_TEST_FIXTURES
                      "/layouts --screen Demo --store " + (dir / "p.dat").string() + " --script " +
                      (dir / "script.txt").string() + " --trace " + (dir / "trace.jsonl").string();
    // Extra options come last, so a test can name a second --screen that counts over "Demo".
    for (auto& e : extra) cmd += " " + e;
    AppRun r = testsupport::runApp(cmd, dir);
    // The result already holds the status, errors and trace lines, so the files can go before it
    // is returned.
    fs::remove_all(dir);
    return r;
}

std::vector<json> events(const AppRun& r, const std::string& ev) { return r.events(ev); }

TEST(HeadlessApp, EveryTraceLineCarriesTimeFrameAndEvent) {
    AppRun r = runScript("frames 3\ntap Hello\necho one\nwait 0.5\necho two\nquit\nframes 100\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.trace.empty());
    for (auto& l : r.trace) {
        EXPECT_TRUE(l.contains("t") && l.contains("frame") && l.contains("ev")) << l.dump();
    }
    EXPECT_EQ(r.trace[0]["ev"], "screen");
    EXPECT_EQ(r.trace[0]["name"], "Demo");
    auto echoes = events(r, "echo");
    ASSERT_EQ(echoes.size(), 2u);
    // The tap before this echo takes no frame of its own, so the count is still the 3 from the
    // first line.
    EXPECT_EQ(echoes[0]["frame"], 3);
    // wait 0.5 at 1/60 s a frame is 30 frames; quit stops before the last line.
    EXPECT_EQ(echoes[1]["frame"], 33);
    // 33 frames at 1/60 s each are 0.55 s.
    EXPECT_NEAR(echoes[1]["t"].get<double>(), 0.55, 1e-4);
}

TEST(HeadlessApp, TapsHitTheFrontMostTargetOrNothing) {
    AppRun r = runScript("tap Hello\ntap Hidden\ntap 5 5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto taps = events(r, "tap");
    ASSERT_EQ(taps.size(), 3u);
    // A tap by name is traced with the canvas point it was aimed at, as well as the object that
    // took it.
    EXPECT_EQ(taps[0]["target"], "Hello");
    EXPECT_EQ(taps[0]["x"], 540.0);
    EXPECT_EQ(taps[0]["y"], 1550.0);
    // An object that is not active: nothing is tapped.
    EXPECT_EQ(taps[1]["name"], "Hidden");
    // The tap still leaves a trace line with the name asked for; only its target is null.
    EXPECT_TRUE(taps[1]["target"].is_null());
    // The background has no button: the tap reaches nothing.
    EXPECT_TRUE(taps[2]["target"].is_null());
}

TEST(HeadlessApp, AnUntilThatRunsOutOfTimeExitsOneWithAClearMessage) {
    AppRun r = runScript("until active max 1\necho never\n");
    EXPECT_EQ(r.status, 1);
    // The message gives the script's file name and line, then the event that was waited for and
    // the limit.
    EXPECT_NE(r.err.find("script.txt:1: no 'active' event within 1 s"), std::string::npos) << r.err;
    // A failed wait ends the script, so the echo after it must not run.
    EXPECT_TRUE(events(r, "echo").empty());
}

TEST(HeadlessApp, MalformedScriptLinesStopWithStatusTwoAndTheLine) {
    AppRun r = runScript("frames 1\n\n# fine\nfly away\nframes 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script.txt:4: unknown command 'fly'"), std::string::npos) << r.err;
}

// Lines that would run longer than any run can, never match, tap a name the
// screen lacks or write a number that is not plain decimal, stop at once with
// the line and the reason, before any frame of theirs runs.
TEST(HeadlessApp, ScriptLinesBeyondWhatARunCanDoAreMalformed) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"until screen name=\"Demo", "a quoted value is not closed"},
        {"wait 1e18", "more than 86400 s"},
        {"wait 1e15", "more than 86400 s"},
        {"until page max 1e19", "more than 86400 s"},
        {"frames 1000000000", "more than 100000000 frames"},
        {"tap 1e300 5", "pixels from the canvas"},
        // A tap on a name the screen does not have would go nowhere.
        {"tap NoSuchName", "tap: the screen has no object named 'NoSuchName'"},
        // Numbers are decimal: strtod would read 0x10 as 16 and inf as forever.
        {"wait 0x10", "usage: wait SECONDS"},
        {"wait inf", "usage: wait SECONDS"},
        {"wait 1e999", "usage: wait SECONDS"},
        {"wait +1", "usage: wait SECONDS"},
        {"frames 0x10", "usage: frames N"},
        {"until page max 0x1p4", "until: 'max' takes one positive number"},
        {"tap 0x10 5", "usage: tap NAME, or tap X Y"},
        {"drag 540 0x10 5", "drag: not a number: 0x10"},
        {"drag 540 1e300 5", "drag: more than 1e6 pixels from the canvas"},
    };
    for (const auto& c : cases) {
        AppRun r = runScript(std::string("frames 1\n") + c.line + "\necho after\n");
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find("script.txt:2: "), std::string::npos) << c.line << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << ": " << r.err;
        EXPECT_TRUE(events(r, "echo").empty()) << c.line;
        EXPECT_LE(r.trace.back()["frame"].get<int>(), 1) << c.line << " ran frames";
    }
    // At a tiny frame time, a day is more frames than one line runs.
    AppRun tiny = runScript("wait 86400\n", {"--dt", "0.0001"});
    EXPECT_EQ(tiny.status, 2);
    EXPECT_NE(tiny.err.find("script.txt:1: more than 100000000 frames"), std::string::npos)
        << tiny.err;
}

TEST(HeadlessApp, BadOptionsAndBadLayoutsExitTwo) {
    // The scripts are empty, so status 2 can only come from the options.
    EXPECT_EQ(runScript("", {"--dt", "0"}).status, 2);
    EXPECT_EQ(runScript("", {"--seed", "-3"}).status, 2);
    EXPECT_EQ(runScript("", {"--bogus"}).status, 2);
    AppRun missing = runScript("", {"--screen", "Nowhere"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Nowhere"), std::string::npos);
}

// A controlling program writes one line, reads the trace up to the answer, and
// only then writes the next: the driver must act on each line as it arrives.
TEST(HeadlessApp, CarriesOutLinesAsTheyArriveOnStandardInput) {
    // In each pair, index 0 is the end to read from and index 1 the end to write to.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    fs::path dir = testsupport::scratchDir("headless");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard input and output become the pipes; these descriptors survive the
        // exec.
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // If the child kept a write end of its own input, closing the parent's end would never
        // show it the end of input.
        close(toChild[1]);
        close(fromChild[0]);
        std::string store = (dir / "p.dat").string();
        // Neither --script nor --trace is given, so the app takes its commands from standard input
        // and writes the trace to standard output.
        execl(LUMITERA_BINARY, LUMITERA_BINARY, "--headless", "--layouts",
              LUMITERA_TEST_FIXTURES "/layouts", "--screen", "Demo", "--store", store.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the exec failed. _exit skips the exit handlers and buffered output
        // copied from the test process.
        _exit(127);
    }
    close(toChild[0]);
    // With this write end still open here, a read could not report end of file after the child had
    // gone.
    close(fromChild[1]);
    // Lines are read straight from the pipe (no stdio buffer), so poll sees
    // exactly what has not been read yet.
    std::string pending;
    auto readUntilEcho = [&](const std::string& text) {
        for (;;) {
            // Only whole lines are parsed. A partial line waits in the buffer for the next read,
            // and lines after the matching echo stay for the next call.
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                json l = json::parse(pending.substr(0, nl));
                pending.erase(0, nl + 1);
                if (l["ev"] == "echo" && l["text"] == text) return true;
            }
            pollfd p{fromChild[0], POLLIN, 0};
            // Five seconds without any output count as no answer, so a silent child fails the test
            // instead of hanging it.
            if (poll(&p, 1, 5000) <= 0) return false;
            char buf[4096];
            ssize_t n = read(fromChild[0], buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
        }
    };
    for (const char* step : {"a", "b", "c"}) {
        std::string line = std::string("frames 2\necho ") + step + "\n";
        ASSERT_EQ(write(toChild[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        // The echo also has to leave the app's output buffer at once; held back there, it would
        // run into the time limit.
        EXPECT_TRUE(readUntilEcho(step)) << "no answer to " << step << " while stdin stays open";
    }
    ASSERT_EQ(write(toChild[1], "quit\n", 5), 5);
    close(toChild[1]);
    int status = 0;
    // Collects the child, so that no zombie is left and its exit status can be checked.
    waitpid(pid, &status, 0);
    close(fromChild[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fs::remove_all(dir);
}


TEST(HeadlessApp, WhileTheInterstitialIsUpItTakesEveryTapAsTheWindowsDoes) {
    const fs::path dir = testsupport::scratchDir("headless");
    // The opening part of the script plays to a result screen with the interstitial up. The echoes
    // "up" and "closed" then mark sections of the trace for the checks below.
    std::ofstream(dir / "script.txt") << testsupport::playToTheFirstResultScreen()
                                      << "echo up\n"
                                         "tap Yarinaoshi\n"
                                         "tap 540 1500\n"
                                         "frames 5\n"
                                         "tap 985 115\n"  // the panel's close control
                                         "frames 5\n"
                                         "echo closed\n"
                                         "tap Yarinaoshi\n"
                                         "until screen name=Main max 3\n";
    // No layouts or screen are named here, so the app runs on its own story instead of the demo.
    // Zero latency is asked of the ads.
    AppRun r = testsupport::runApp(std::string(LUMITERA_BINARY) + " --headless --ads latency=0 --store " +
                                       (dir / "p.dat").string() + " --script " +
                                       (dir / "script.txt").string() + " --trace " +
                                       (dir / "trace.jsonl").string(),
                                   dir);
    fs::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<json> afterUp;
    bool up = false, shown = false, onResult = false;
    for (auto& l : r.trace) {
        if (l["ev"] == "echo" && l["text"] == "up") up = true;
        // Up to the echo these two flags follow the latest screen and the latest ad event, so they
        // tell what holds at that moment. An interstitial shown and closed again would leave the
        // second one false.
        if (!up && l["ev"] == "screen") onResult = l["name"] == "Result";
        if (!up && l["ev"] == "ad") shown = l["event"] == "interstitial-shown";
        if (up) afterUp.push_back(l);
    }
    // Checks the starting point first: without the panel over the result screen, the tap checks
    // below would prove nothing.
    ASSERT_TRUE(onResult && shown) << "the story no longer reaches a result screen this way";
    std::vector<json> taps, screens;
    for (auto& l : afterUp) {
        if (l["ev"] == "tap") taps.push_back(l);
        if (l["ev"] == "screen") screens.push_back(l);
    }
    ASSERT_EQ(taps.size(), 4u);
    EXPECT_EQ(taps[0]["name"], "Yarinaoshi");
    // The tap is aimed at the button by name, but it goes through the same hit test as a tap by
    // point.
    EXPECT_EQ(taps[0]["target"], "Interstitial") << "the retry under the panel is not reached";
    EXPECT_EQ(taps[1]["target"], "Interstitial");
    // The close control also counts as the panel, so this target alone does not show that the
    // panel closed; the ad event does.
    EXPECT_EQ(taps[2]["target"], "Interstitial");
    EXPECT_EQ(taps[3]["target"], "Yarinaoshi") << "once the panel is closed";
    // The panel's own close control closed it; nothing under it changed screen.
    bool closedBeforeEcho = false;
    // The search stops at the "closed" echo, so a close that came only with the last tap would not
    // count.
    for (auto& l : afterUp) {
        if (l["ev"] == "ad" && l["event"] == "interstitial-closed") closedBeforeEcho = true;
        if (l["ev"] == "echo" && l["text"] == "closed") break;
    }
    EXPECT_TRUE(closedBeforeEcho);
    ASSERT_FALSE(screens.empty());
    // Greater than the tap's frame minus one means the same frame or a later one: for a tap on
    // frame 1000, a screen event on 1000 passes and one on 999 fails.
    EXPECT_GT(screens[0]["frame"].get<long>(), taps[3]["frame"].get<long>() - 1)
        << "no screen changed while the panel was up";
}

// The app checks the story as `lumitera check` does and refuses bad data at
// start, with the same messages and status 2.
TEST(HeadlessApp, BadStoryDataStopsTheAppAtStartWithTheCheckersMessages) {
    fs::path dir = testsupport::scratchDir("headless");
    // The fault is put into a copy, so the real story data stays as it is for other tests.
    fs::copy(LUMITERA_DATA_DIR, dir / "data", fs::copy_options::recursive);
    {
        std::ifstream in(dir / "data" / "Bun01.txt");
        std::stringstream all;
        all << in.rdbuf();
        // The whole text is in memory before the file is opened again, since opening it with trunc
        // empties it.
        std::string text = all.str();
        text.insert(0, "\xEF\xBB\xBF");  // a byte-order mark
        std::ofstream(dir / "data" / "Bun01.txt", std::ios::binary | std::ios::trunc) << text;
    }
    const std::string data = (dir / "data").string();
    const std::string store = (dir / "p.dat").string();
    auto runIt = [&](const std::string& args, const std::string& err) {
        // Returns a wait status, not an exit code, hence the WIFEXITED and WEXITSTATUS below.
        // Input comes from /dev/null, so an app that wrongly started would meet the end of its
        // script at once instead of waiting for commands.
        return std::system((std::string(LUMITERA_BINARY) + " " + args + " --data " + data +
                            " 2>" + err + " </dev/null >/dev/null").c_str());
    };
    const std::string appErr = (dir / "app.txt").string(), checkErr = (dir / "check.txt").string();
    const int app = runIt("--headless --store " + store, appErr);
    const int check = runIt("check", checkErr);
    EXPECT_TRUE(WIFEXITED(app) && WEXITSTATUS(app) == 2);
    EXPECT_TRUE(WIFEXITED(check) && WEXITSTATUS(check) == 2);
    std::stringstream a, c;
    a << std::ifstream(appErr).rdbuf();
    c << std::ifstream(checkErr).rdbuf();
    EXPECT_NE(a.str().find("Bun01.txt:1: the file begins with a byte-order mark"), std::string::npos)
        << a.str();
    // The same fault lines (the checker adds its one-line summary).
    EXPECT_NE(c.str().find(a.str().substr(0, a.str().find('\n'))), std::string::npos);
    // The refusal must come before the progress store is created.
    EXPECT_FALSE(fs::exists(store));  // nothing was written
    fs::remove_all(dir);
}

}  // namespace

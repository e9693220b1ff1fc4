// `lumitera` with its window, as a script or a tester sees it: SDL's dummy
// video and audio devices stand in for a desktop.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sdl/sdl_test_support.h"
#include "support/app_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using testsupport::AppRun;

// Runs lumitera on the fixture layouts; `env` goes before the command.
AppRun run(const std::string& args, const std::string& script = {},
           const std::string& env =
               "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
               "SDL_RENDER_DRIVER=software") {
    // The store, the trace and the script share one scratch folder, so a run starts without
    // reading the user's own progress.
    const fs::path dir = sdltest::scratchDir("app");
    std::string cmd = env + " " + LUMITERA_BINARY + " --layouts " + sdltest::fixture("").string() +
                      " --store " + (dir / "p.dat").string() + " --trace " +
                      (dir / "trace.jsonl").string() + " " + args;
    // With no script the option is left out altogether, and the run is steered by `args` alone.
    // The stream closes at the end of its statement, before the app reads the file.
    if (!script.empty()) {
        std::ofstream(dir / "script.txt") << script;
        cmd += " --script " + (dir / "script.txt").string();
    }
    return testsupport::runApp(cmd, dir);
}

std::vector<json> events(const AppRun& r, const std::string& ev) { return r.events(ev); }

// Collects the folders of a test's runs and removes them at its end. Tests wrap each run in keep()
// at once, before their first ASSERT: TearDown runs after a failed ASSERT too, so the folder goes
// either way. Screenshot folders made separately are removed by the tests themselves.
class WindowApp : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& d : dirs) fs::remove_all(d);
    }
    AppRun keep(AppRun r) {
        dirs.push_back(r.dir);
        return r;
    }
    std::vector<fs::path> dirs;
};

TEST_F(WindowApp, SavesTheCanvasAfterItsFramesAndTracesTheFirstPictureShown) {
    AppRun r = keep(run("--screen Buttons --window 300x300 --frames 5 --screenshot " +
                        (sdltest::scratchDir("shot") / "shot.png").string()));
    ASSERT_EQ(r.status, 0) << r.err;
    auto shots = events(r, "screenshot");
    ASSERT_EQ(shots.size(), 1u);
    // The screenshot comes at the end of the fifth and last frame, while `shown` is traced once,
    // for the first.
    EXPECT_EQ(shots[0]["frame"], 5);
    auto shown = events(r, "shown");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["frame"], 1);
    EXPECT_GT(shown[0]["ms"].get<double>(), 0);

    // The whole canvas, whatever the window's size.
    const fs::path file = shots[0]["file"].get<std::string>();
    // The path is taken from the trace and not from the command line, so this also checks that the
    // trace names the file really written.
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 1080);
    EXPECT_EQ(png->h, 1920);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0);
    // A byte address: 1500 rows of `pitch` bytes, then 540 pixels of four. ABGR8888 lies in memory
    // as red, green, blue, alpha on a little-endian machine, so px[0] is the red. The tolerance of
    // 2 allows for rounding in the blending.
    const auto* px = static_cast<const Uint8*>(rgba->pixels) + 1500 * rgba->pitch + 540 * 4;
    EXPECT_NEAR(px[0], 51, 2) << "the background";
    EXPECT_NEAR(px[1], 77, 2);
    EXPECT_NEAR(px[2], 128, 2);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    fs::remove_all(file.parent_path());
}

// The mean of the red, green and blue bytes of a picture file, 0..255.
double meanBrightness(const fs::path& file) {
    SDL_Surface* png = IMG_Load(file.string().c_str());
    // A file that cannot be read gives -1, below any real mean, so a test for brightness fails on
    // it.
    if (!png) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    double sum = 0;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by the pitch, which may be wider than four bytes a pixel. RGBA32 has
        // red, green, blue, alpha in this byte order on any machine; the alpha is left out of the
        // mean.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) sum += (row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0;
    }
    const double mean = sum / (rgba->w * rgba->h);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    return mean;
}

TEST_F(WindowApp, AScreenshotWithoutFramesWaitsForTheFirstPageDrawnWhole) {
    // The game's own first page, as `lumitera --screenshot FILE` starts it:
    // its black fade-in lasts a second; the screenshot shows the page after
    // it, not the dark first frame.
    const fs::path dir = sdltest::scratchDir("app-shot");
    const fs::path shot = dir / "page.png";
    AppRun r = keep(testsupport::runApp(
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
            LUMITERA_BINARY + " --store " + (dir / "p.dat").string() + " --trace " +
            (dir / "trace.jsonl").string() + " --screenshot " + shot.string(),
        dir));
    ASSERT_EQ(r.status, 0) << r.err;
    auto shots = events(r, "screenshot");
    ASSERT_EQ(shots.size(), 1u);
    // The lower bound is the length of the fade-in; the upper one leaves two seconds for a slow
    // machine, yet still catches a screenshot that waits for something else.
    EXPECT_GE(shots[0]["t"].get<double>(), 1.0) << "saved before the fade-in was over";
    EXPECT_LT(shots[0]["t"].get<double>(), 3.0) << "waited past the fade-in";
    // A single page event: waiting for the picture did not turn the page.
    ASSERT_EQ(events(r, "page").size(), 1u);
    // Well above the near-black of the first frames.
    EXPECT_GT(meanBrightness(shot), 25.0);
}

TEST_F(WindowApp, BadStoryDataStopsTheWindowAtStartWithTheCheckersMessages) {
    // The story is checked while the display is being connected; its faults
    // are still reported as they are without a window, and nothing opens.
    const fs::path dir = sdltest::scratchDir("app-bad-data");
    // The fault is put into a copy, so the real story data stays as it is for the other tests.
    fs::copy(LUMITERA_DATA_DIR, dir / "data", fs::copy_options::recursive);
    {
        // The file is read completely into `text` before the next statement opens the same path
        // with trunc, which empties it. The other way round the story text would be lost.
        std::ifstream in(dir / "data" / "Bun01.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(dir / "data" / "Bun01.txt", std::ios::binary | std::ios::trunc)
            << "\xEF\xBB\xBF" << text;  // a byte-order mark
    }
    AppRun r = keep(testsupport::runApp(
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
            LUMITERA_BINARY + " --data " + (dir / "data").string() + " --store " +
            (dir / "p.dat").string() + " --trace " + (dir / "trace.jsonl").string(),
        dir));
    // The checker's fault ends the run with 2, the status also given for a bad script line or a
    // missing display.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Bun01.txt:1: the file begins with a byte-order mark"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.events("shown").empty());
    // No progress file either: the run stopped before it wrote one.
    EXPECT_FALSE(fs::exists(dir / "p.dat"));
}

// Taps are given once by name and twice by place. The places are in canvas pixels, not window
// pixels: y = 980 lies below the bottom of a window 600 high and still hits Sentaku2.
TEST_F(WindowApp, AScriptPlaysThroughTheWindowsInputInRealTime) {
    AppRun r = keep(run("--screen Buttons --window 800x600",
                        "frames 2\n"
                        "tap Sentaku1\n"
                        "tap 540 980\n"
                        "tap 1 1\n"
                        "wait 0.3\n"
                        "echo waited\n"
                        "until tap max 0.2\n"));
    // An `until` that runs out of time ends the run with 1, apart from the 2 of a line that cannot
    // be carried out. The three earlier taps do not satisfy it; it waits for one that comes after
    // it.
    EXPECT_EQ(r.status, 1) << "the last line waits for a tap that never comes";
    EXPECT_NE(r.err.find("script.txt:7: no 'tap' event"), std::string::npos) << r.err;
    auto taps = events(r, "tap");
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps[0]["name"], "Sentaku1");
    EXPECT_EQ(taps[0]["target"], "Sentaku1");
    EXPECT_EQ(taps[1]["target"], "Sentaku2");
    EXPECT_EQ(taps[2]["target"], "Corner");
    // All three carry frame 2, the last frame drawn by `frames 2`: a tap takes no frame of its
    // own.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(taps[i]["frame"], 2) << "taps come between frames";
    auto echo = events(r, "echo");
    ASSERT_EQ(echo.size(), 1u);
    // Both times come from the trace, so the app's start-up does not count. The small allowance
    // covers rounding when two times are subtracted.
    EXPECT_GE(echo[0]["t"].get<double>() - taps[0]["t"].get<double>(), 0.3 - 1e-6)
        << "wait counts real frame time";
}

TEST_F(WindowApp, AScriptSavesScreenshotsAndStopsAtABadLine) {
    const fs::path shot = sdltest::scratchDir("shot") / "mid.png";
    AppRun r = keep(run("--screen Letters",
                        "frames 1\nscreenshot " + shot.string() + "\nfrobnicate\necho never\n"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script.txt:3: unknown command 'frobnicate'"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_TRUE(events(r, "echo").empty());
    fs::remove_all(shot.parent_path());
    // A tap on a name the screen does not have stops the run as a bad line does.
    AppRun tap = keep(run("--screen Buttons", "frames 1\ntap NoSuchThing\necho never\n"));
    EXPECT_EQ(tap.status, 2);
    EXPECT_NE(tap.err.find("script.txt:2: tap: the screen has no object named 'NoSuchThing'"),
              std::string::npos)
        << tap.err;
    EXPECT_TRUE(events(tap, "echo").empty());
}

TEST_F(WindowApp, HeadlessScriptsSaveScreenshotsToo) {
    // SDL has no video driver called `none`, so a headless run that tried to open a display would
    // fail here.
    const fs::path shot = sdltest::scratchDir("shot") / "headless.png";
    AppRun r = keep(run("--headless --screen Overlay",
                        "frames 1\nscreenshot " + shot.string() + "\n", "SDL_VIDEODRIVER=none"));
    ASSERT_EQ(r.status, 0) << r.err;
    SDL_Surface* png = IMG_Load(shot.string().c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 1080);
    SDL_FreeSurface(png);
    EXPECT_EQ(events(r, "screenshot").size(), 1u);
    fs::remove_all(shot.parent_path());
}

// The canvas of a saved screenshot, as RGB rows.
struct Shot {
    std::vector<std::array<Uint8, 3>> px;
    explicit Shot(const fs::path& file) {
        SDL_Surface* png = IMG_Load(file.string().c_str());
        // EXPECT and not ASSERT, as a constructor cannot use the returning kind. With no picture
        // px stays empty and at() answers black.
        EXPECT_NE(png, nullptr) << file << ": " << IMG_GetError();
        if (!png) return;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0);
        EXPECT_EQ(rgba->w, 1080);
        EXPECT_EQ(rgba->h, 1920);
        for (int y = 0; y < 1920; ++y)
            for (int x = 0; x < 1080; ++x) {
                const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
                px.push_back({p[0], p[1], p[2]});
            }
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(png);
    }
    // Does not check its arguments: x must be in 0..1079 and y in 0..1919. The point 540,1700 is
    // entry 1700 * 1080 + 540 = 1836540.
    std::array<Uint8, 3> at(int x, int y) const { return px.empty() ? std::array<Uint8, 3>{} : px[static_cast<std::size_t>(y * 1080 + x)]; }
    // Brightness in whole numbers, weighted 3:6:1 for red, green and blue, so that it stays within
    // 0..255: white gives 2550 / 10 = 255, and pure blue 25.
    int luma(int x, int y) const {
        auto p = at(x, y);
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
};

// The app on the committed story and layouts, headless or in a window.
AppRun runStory(bool headless, const std::string& script) {
    // Unlike run(), this passes no --layouts, so the app uses its own. Headless runs get a video
    // driver that does not exist, which shows that they need none; window runs get the dummy
    // devices.
    const fs::path dir = sdltest::scratchDir("ads");
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = std::string(headless ? "SDL_VIDEODRIVER=none " : "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
                            LUMITERA_BINARY + (headless ? " --headless" : "") + " --ads latency=0 --store " +
                            (dir / "p.dat").string() + " --trace " + (dir / "trace.jsonl").string() +
                            " --script " + (dir / "script.txt").string();
    return testsupport::runApp(cmd, dir);
}

TEST_F(WindowApp, TheBannerIsALabelledAdStripDrawnAlikeInBothFrontEnds) {
    const std::string script = "frames 40\nscreenshot SHOT\nquit\n";
    // Runs the same script in either front end and returns the canvas. The placeholder is replaced
    // by the real path for each run, and the file is removed only after Shot has copied its
    // pixels. The failure check is an EXPECT because ASSERT cannot be used in a lambda that
    // returns a value.
    auto shoot = [&](bool headless) {
        const fs::path file = sdltest::scratchDir("shot") / "banner.png";
        std::string s = script;
        s.replace(s.find("SHOT"), 4, file.string());
        AppRun r = keep(runStory(headless, s));
        EXPECT_EQ(r.status, 0) << r.err;
        Shot shot(file);
        fs::remove_all(file.parent_path());
        return shot;
    };
    const Shot headless = shoot(true), window = shoot(false);
    // A 62 dp banner at 2.625 pixels a dp: the bottom 163 rows of the canvas.
    const int top = 1920 - 162;
    int differ = 0, gold = 0, bright = 0;
    for (int y = top; y < 1920; ++y)
        for (int x = 0; x < 1080; ++x) {
            // Each comparison adds 0 or 1. Two blank canvases would also be alike, so the gold and
            // bright counts are needed to show that a banner was drawn at all. Bright pixels count
            // only to the right of x = 200, so that light ones at the left edge are not taken for
            // the small print.
            differ += headless.at(x, y) != window.at(x, y);
            const auto p = window.at(x, y);
            gold += p[0] > 200 && p[1] > 150 && p[2] < 120;
            bright += x > 200 && window.luma(x, y) > 120;
        }
    EXPECT_EQ(differ, 0) << "headless screenshots draw the banner as the window does";
    EXPECT_GT(gold, 2000) << "the 広告 badge";
    EXPECT_GT(bright, 2000) << "the small print beside it";
    EXPECT_LT(window.luma(540, top + 4), 60) << "the strip itself is dark, over the page";
}

TEST_F(WindowApp, AHeadlessScreenshotShowsTheInterstitialWithItsDrawnCloseControl) {
    const fs::path file = sdltest::scratchDir("shot") / "panel.png";
    // The shared prefix plays up to the first result screen, where the interstitial stands; the
    // screenshot follows at once.
    AppRun r = keep(runStory(true, testsupport::playToTheFirstResultScreen() + "screenshot " +
                                       file.string() + "\nquit\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Shot shot(file);
    fs::remove_all(file.parent_path());
    // The close control is the light square at 900,40, 140 canvas pixels a side,
    // with a dark × across it: dark on both diagonals, light between them.
    for (auto [x, y] : {std::pair{905, 45}, {1035, 45}, {905, 175}, {1035, 175}, {970, 55}, {915, 110}})
        EXPECT_GT(shot.luma(x, y), 180) << x << "," << y << " is the control's light ground";
    for (auto [x, y] : {std::pair{970, 110}, {955, 95}, {985, 125}, {985, 95}, {955, 125}})
        EXPECT_LT(shot.luma(x, y), 60) << x << "," << y << " is on the ×";
    // A point far outside the control, in the lower part of the canvas.
    EXPECT_LT(shot.luma(540, 1700), 40) << "the panel covers the result screen";
}

TEST_F(WindowApp, WithoutADisplayItSaysHowToRunItAndExits2) {
    // Both drivers are named, but neither has a display to connect to once the two variables are
    // gone from the environment.
    AppRun r = keep(run("--screen Buttons --frames 1", {},
                        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11,wayland"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("desktop session"), std::string::npos) << r.err;
    // Exactly one line: the advice must not come with messages from SDL or be repeated.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// As a user starts it on a machine without a display (over ssh, in a
// container): nothing names SDL's drivers, and SDL would fall back to its
// offscreen one, where a window "opens" that nobody can see.
TEST_F(WindowApp, StartedAsAUserStartsItWithoutADisplayItSaysSoAtOnce) {
    // `timeout` kills a run that hangs after 20 seconds, so a window opened where nobody sees it
    // shows up as a wrong status and not as a stuck test. LUMITERA_BINARY stands between literals
    // without a plus here, so it has to be a string literal itself.
    const fs::path dir = sdltest::scratchDir("nodisplay");
    AppRun r = keep(testsupport::runApp(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER "
        "-u SDL_AUDIODRIVER timeout -s KILL 20 " LUMITERA_BINARY " --store " +
            (dir / "p.dat").string(),
        dir));
    EXPECT_EQ(r.status, 2) << "it never ended, or ended otherwise: " << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Neither file may exist: progress is not to be touched by a run that could show nothing.
    EXPECT_FALSE(fs::exists(dir / "p.dat")) << "no progress without a window";
    EXPECT_FALSE(fs::exists(dir / "reminders.jsonl"));
}

TEST_F(WindowApp, WithoutASoundDeviceItPlaysSilentAndSaysSoOnce) {
    // No audio driver is called `none`, so opening the sound fails while the video works. Missing
    // sound is a warning and not an error: the status stays 0, and the two frames are played.
    AppRun r = keep(run("--screen Buttons --frames 2", {},
                        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=none SDL_RENDER_DRIVER=software"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no sound device"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace

TEST_F(WindowApp, TheMenuAndTheBacklogOpenThroughTheWindowsKeyLines) {
    // The game's own screens, steered by the script's key lines as by the keys.
    const fs::path dir = sdltest::scratchDir("app-keys");
    std::ofstream(dir / "script.txt") << "frames 2\nkey escape\nframes 2\ntap BacklogButton\nframes 2\n"
                                         "key escape\nframes 2\nkey bogus\n";
    AppRun r = keep(testsupport::runApp(
        std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ") +
            LUMITERA_BINARY + " --store " + (dir / "p.dat").string() + " --trace " +
            (dir / "trace.jsonl").string() + " --script " + (dir / "script.txt").string(),
        dir));
    EXPECT_EQ(r.status, 2) << r.err;  // the last line names no key
    EXPECT_NE(r.err.find(":8: key: no key named \"bogus\""), std::string::npos) << r.err;
    auto menu = events(r, "menu");
    // Two menu events, not three: the second Escape went to the backlog, which was on top, and did
    // not open the menu again.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0]["open"], true);
    EXPECT_EQ(menu[1]["open"], false);  // choosing the backlog closed it
    auto backlog = events(r, "backlog");
    // One event for its opening and one for its closing by that Escape.
    ASSERT_EQ(backlog.size(), 2u);
    EXPECT_EQ(backlog[0]["lines"].size(), 1u);  // the first page's line
}

// The window on a real X display (an Xvfb of the test's own): the loop
// sleeps on the X connection, and still wakes at once for a click, for work
// from another thread and for an event queued by the program itself.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/progress_store.h"
#include "story/checks/story_loader.h"
#include "story/model/all_novel.h"
#include "story/state/read_lines.h"
#include "frontends/sdl/font_file.h"
#include "frontends/sdl/window.h"
#include "sdl/sdl_test_support.h"
#include "sdl/x_click.h"
#include "support/engine_fixture.h"

namespace {

namespace sdl = frontends::sdl;
using Clock = std::chrono::steady_clock;

// An Xvfb on a display number it picks itself; empty when Xvfb cannot start.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "800x1000x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        std::size_t got = 0;
        while (got < sizeof buf - 1) {
            const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
            if (buf[got - 1] == '\n') break;
        }
        close(fds[0]);
        if (got > 0 && buf[0] >= '0' && buf[0] <= '9') display_ = ":" + std::string(buf, got - 1);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class XDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no Xvfb (tools/install-deps.sh installs it)";
        xvfb = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", xvfb->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        sdltest::openWindow(f.engine, "Buttons", assets, window);
        if (HasFatalFailure()) return;
        // Until the window is on screen and drawn, and the display's first
        // events are taken.
        for (int i = 0; i < 20; ++i) {
            window->drawIfChanged();
            window->waitUntil(SDL_GetPerformanceCounter() + SDL_GetPerformanceFrequency() / 50);
        }
    }
    void TearDown() override {
        window.reset();
        SDL_Quit();
        if (!assets.empty()) std::filesystem::remove_all(assets);
        unsetenv("DISPLAY");
        sdltest::useDummyDevices();
    }

    // Waits for up to 20 s; returns how long it took.
    Clock::duration waitLong() {
        const auto start = Clock::now();
        window->waitUntil(SDL_GetPerformanceCounter() + 20 * SDL_GetPerformanceFrequency());
        return Clock::now() - start;
    }
    std::string lastTapTarget() const {
        auto taps = f.trace.named("tap");
        if (taps.empty()) return "-";
        auto& t = taps.back().fields["target"];
        return t.is_null() ? "" : t.get<std::string>();
    }

    std::unique_ptr<Xvfb> xvfb;
    testsupport::EngineFixture f;
    std::filesystem::path assets;
    std::unique_ptr<sdl::Window> window;
};

TEST_F(XDisplayTest, AClickFromTheDisplayWakesTheSleepingLoopAndLands) {
    const unsigned long id = sdltest::x11WindowId(window->sdlWindow());
    ASSERT_NE(id, 0u) << "not on the X display";
    // Another client of the display clicks at the first answer's point.
    const engine::Rect r = f.engine.find("Sentaku1")->worldRect();
    const engine::Vec2 at = window->letterbox().windowPointOf({r.x + r.w / 2, r.y + r.h / 2});
    bool sent = false;
    std::thread clicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sent = sdltest::sendX11Click(xvfb->display(), id, static_cast<int>(at.x),
                                     static_cast<int>(at.y));
    });
    const Clock::duration took = waitLong();
    clicker.join();
    ASSERT_TRUE(sent);
    // The release, which makes the press a tap, may come in a read of its own.
    for (int i = 0; i < 50 && lastTapTarget() != "Sentaku1"; ++i)
        window->waitUntil(SDL_GetPerformanceCounter() + SDL_GetPerformanceFrequency() / 10);
    EXPECT_LT(took, std::chrono::seconds(10)) << "slept to its deadline through the click";
    EXPECT_EQ(lastTapTarget(), "Sentaku1");
}

TEST_F(XDisplayTest, WorkFromAnotherThreadAndQueuedEventsWakeItAtOnce) {
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sdl::Window::wake();
    });
    EXPECT_LT(waitLong(), std::chrono::seconds(10)) << "a wake from another thread";
    poster.join();

    const engine::Rect r = f.engine.find("Sentaku2")->worldRect();
    window->postTap({r.x + r.w / 2, r.y + r.h / 2}, "Sentaku2");
    EXPECT_LT(waitLong(), std::chrono::seconds(10)) << "a tap queued before the wait";
    EXPECT_EQ(lastTapTarget(), "Sentaku2");
}

// SDL turns SIGTERM and SIGINT into a quit only when its events are pumped:
// a window asleep on a still page still ends on one, within about a second.
class XDisplaySignalTest : public XDisplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(XDisplaySignalTest, ATerminationSignalEndsALongSleep) {
    ASSERT_FALSE(window->closed());
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        raise(GetParam());
    });
    const auto start = Clock::now();
    while (!window->closed() && Clock::now() - start < std::chrono::seconds(5)) waitLong();
    signaller.join();
    EXPECT_TRUE(window->closed()) << "slept on through the signal";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Signals, XDisplaySignalTest, ::testing::Values(SIGTERM, SIGINT));

TEST_F(XDisplayTest, TheWheelAndAKeyHeldOnTheDisplayReachTheGameOnceEach) {
    const unsigned long id = sdltest::x11WindowId(window->sdlWindow());
    ASSERT_NE(id, 0u) << "not on the X display";
    struct Recorder final : engine::ReaderInput {
        std::vector<engine::ReaderCommand> got;
        bool command(engine::ReaderCommand c) override {
            got.push_back(c);
            return true;
        }
        bool drag(float, float, float) override { return false; }
    } rec;
    f.engine.setReaderInput(&rec);
    // Reads what the display sends for a while.
    const auto settle = [&](int tenths) {
        for (int i = 0; i < tenths; ++i)
            window->waitUntil(SDL_GetPerformanceCounter() + SDL_GetPerformanceFrequency() / 10);
    };
    using C = engine::ReaderCommand;
    const engine::Vec2 at = window->letterbox().windowPointOf({540, 1400});
    ASSERT_TRUE(sdltest::sendX11Wheel(xvfb->display(), id, static_cast<int>(at.x),
                                      static_cast<int>(at.y), true, 1));
    settle(5);
    ASSERT_TRUE(sdltest::sendX11Wheel(xvfb->display(), id, static_cast<int>(at.x),
                                      static_cast<int>(at.y), false, 2));
    settle(5);
    EXPECT_EQ(rec.got, (std::vector<C>{C::OlderLines, C::NewerLines, C::NewerLines}))
        << "the wheel up, then two notches down";

    // Space held while the page-turn control is up: one tap, however many
    // times the server repeats it.
    f.engine.forEachObject([](engine::Object& o) {
        if (o.name() == "NextPage") o.setActive(true);
        if (o.name() == "Sentaku2") o.setActive(false);
    });
    const std::size_t before = f.trace.named("tap").size();
    ASSERT_TRUE(sdltest::sendX11KeyHeld(xvfb->display(), id, 0x20 /* XK_space */, 8));
    for (int i = 0; i < 50 && f.trace.named("tap").size() == before; ++i) settle(1);
    settle(5);
    EXPECT_EQ(f.trace.named("tap").size(), before + 1) << "Space held on the display";
    EXPECT_EQ(lastTapTarget(), "NextPage");
    f.engine.setReaderInput(nullptr);
}

// `lumitera` as a user starts it on a desktop (its window on the X display,
// no driver named, the progress file in the user's data folder) closes on
// Ctrl-C or SIGTERM, idle or not, and saves what it had not saved yet.
TEST(WindowSignals, CtrlCOrSigtermClosesTheWindowAtOnceAndSavesWhatIsPending) {
    namespace fs = std::filesystem;
    if (!story::AllNovel::isBuilt()) {
        auto loaded = story::loadStory(fs::path(LUMITERA_DATA_DIR));
        ASSERT_TRUE(loaded.story) << "the committed story does not load";
        story::AllNovel::build(std::move(*loaded.story));
    }
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb (tools/install-deps.sh installs it)";
    Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    struct Case {
        const char* name;
        int signal;
        // How long after its first page is built the signal comes: at once,
        // while the line read is not yet saved, or once the line is revealed
        // and the window sits idle, drawing nothing and reading no events.
        std::chrono::milliseconds after;
    } cases[] = {
        {"SIGINT when idle", SIGINT, std::chrono::milliseconds(8000)},
        {"SIGTERM when idle", SIGTERM, std::chrono::milliseconds(8000)},
        {"SIGTERM at the first page", SIGTERM, std::chrono::milliseconds(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = testsupport::scratchDir("signal");
        const fs::path store = home / ".local/share/lumitera/progress.dat";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("DISPLAY", xvfb.display().c_str(), 1);
            for (const char* v : {"XDG_DATA_HOME", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_AUDIODRIVER",
                                  "WAYLAND_DISPLAY"})
                unsetenv(v);
            const std::string err = (home / "err.txt").string();
            freopen(err.c_str(), "w", stderr);
            execl(LUMITERA_BINARY, LUMITERA_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        // The first page build saves the progress file.
        const auto started = Clock::now();
        while (!fs::exists(store) && Clock::now() - started < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(fs::exists(store)) << "the window never built its first page";
        std::this_thread::sleep_for(c.after);

        ASSERT_EQ(kill(pid, c.signal), 0);
        const auto sent = Clock::now();
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - sent < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "still open 10 s after the signal";
            continue;
        }
        std::cout << c.name << ": closed " << took.count() << " ms after the signal\n";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "not a clean exit: status " << status;
        // The first line of day 1 is read, saved a moment into its page or at the quit.
        engine::FileProgressStore saved(store);
        EXPECT_TRUE(story::ReadLines(saved).isRead(1, 0)) << "the line read was lost";
        fs::remove_all(home);
    }
}

}  // namespace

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
#include <string>
#include <thread>
#include <vector>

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

}  // namespace

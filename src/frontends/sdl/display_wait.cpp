#include "frontends/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace frontends::sdl {
namespace {

// One per process, made on first use and kept: wake() may be called from any
// thread at any time, even while no window is open.
int wakeFd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

volatile sig_atomic_t g_quitSignalled = 0;
// The wake's descriptor as the signal handler sees it (made before the
// handler is installed: the handler may not make it).
volatile sig_atomic_t g_signalWakeFd = -1;
bool g_caught = false;
struct sigaction g_previous[2];
constexpr int kQuitSignals[2] = {SIGINT, SIGTERM};

extern "C" void onQuitSignal(int) {
    const int savedErrno = errno;
    g_quitSignalled = 1;
    if (g_signalWakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(g_signalWakeFd, &one, sizeof one);
    }
    errno = savedErrno;
}

}  // namespace

void DisplayWait::catchQuitSignals() {
    if (g_caught) return;
    g_signalWakeFd = wakeFd();
    g_quitSignalled = 0;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Once: a second signal ends the process even if the quit hangs. Other
    // system calls go on as if nothing happened (a save's writes), only the
    // wait returns.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kQuitSignals[i], &action, &g_previous[i]);
    g_caught = true;
}

void DisplayWait::releaseQuitSignals() {
    if (!g_caught) return;
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        sigaction(kQuitSignals[i], nullptr, &now);
        // Already back at the default after a signal: left so, so that a
        // second signal during the shutdown still ends the process.
        if (now.sa_handler == onQuitSignal) sigaction(kQuitSignals[i], &g_previous[i], nullptr);
    }
    g_caught = false;
}

bool DisplayWait::quitSignalled() { return g_quitSignalled != 0; }

std::unique_ptr<DisplayWait> DisplayWait::open(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display || wakeFd() < 0)
        return nullptr;
    const int fd = XConnectionNumber(info.info.x11.display);
    if (fd < 0) return nullptr;
    return std::unique_ptr<DisplayWait>(new DisplayWait(fd));
#else
    (void)window;
    return nullptr;
#endif
}

DisplayWait::~DisplayWait() = default;

DisplayWait::Woke DisplayWait::wait(int ms) {
    pollfd fds[2] = {{displayFd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    // A signal (EINTR) counts as a wake: what it asked for is read next.
    const int n = poll(fds, 2, ms);
    if (n < 0) return errno == EINTR ? Woke::Wake : Woke::Timeout;
    if (n == 0) return Woke::Timeout;
    if (fds[1].revents & POLLIN) {
        std::uint64_t count;
        while (read(wakeFd(), &count, sizeof count) == sizeof count) {
        }
        return Woke::Wake;
    }
    return Woke::Display;
}

void DisplayWait::wake() {
    const int fd = wakeFd();
    if (fd < 0) return;
    const std::uint64_t one = 1;
    // A full counter still wakes the reader: nothing to do when it fails.
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

}  // namespace frontends::sdl

// Click-to-present latency of the window, as a user meets it: a real click
// sent to the X server (XTest), timed until the X server reports the window's
// pixels changed (XDamage), both on this program's own clock.
//
// It plays the day it is given through the app's trace: on a page it waits
// until the page-turn control is there (0.3 s), clicks once to complete the
// line, waits until nothing is drawn for 150 ms, then clicks again and times
// that click until the next page is on screen. A choice page is answered
// (unmeasured) with the next answer of --answers.
//
// Usage: click_latency --pid PID --trace FILE --pages N [--answers 2,2,1,...]
//        click_latency --pid PID --trace FILE --to-end [--answers ...]
// Prints one latency in milliseconds a line; exits 1 when it cannot go on.
// With --to-end it plays until the run ends (the result screen) and exits 0 there.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The app's top-level window, by the process id it sets on it.
Window findWindow(Display* d, Window parent, long pid) {
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    if (pidAtom == None || !XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid)
            found = children[i];
        if (data) XFree(data);
        if (!found) found = findWindow(d, children[i], pid);
    }
    if (children) XFree(children);
    return found;
}

// Follows the trace as the app writes it.
class TraceTail {
public:
    explicit TraceTail(const std::string& file) : file_(file) {}
    // The next complete line, if one has been written.
    std::optional<std::string> next() {
        std::ifstream in(file_, std::ios::binary);
        if (!in) return std::nullopt;
        in.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        if (!std::getline(in, line) || in.eof()) return std::nullopt;
        offset_ += line.size() + 1;
        return line;
    }

private:
    std::string file_;
    std::size_t offset_ = 0;
};

struct Args {
    long pid = 0;
    std::string trace;
    int pages = 200;
    bool toEnd = false;
    std::vector<int> answers;
};

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; i += 2) {
        if (std::string(argv[i]) == "--to-end") {
            a.toEnd = true;
            a.pages = 1 << 30;
            --i;
            continue;
        }
        if (i + 1 >= argc) break;
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--pid") a.pid = std::atol(v.c_str());
        else if (k == "--trace") a.trace = v;
        else if (k == "--pages") a.pages = std::atoi(v.c_str());
        else if (k == "--answers") {
            std::stringstream s(v);
            for (std::string x; std::getline(s, x, ',');) a.answers.push_back(std::atoi(x.c_str()));
        }
    }
    Display* d = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0, xtEvent = 0, xtError = 0, major = 0, minor = 0;
    if (!d || !XDamageQueryExtension(d, &damageEvent, &damageError) ||
        !XTestQueryExtension(d, &xtEvent, &xtError, &major, &minor)) {
        std::fprintf(stderr, "click_latency: no X display with XTest and XDamage\n");
        return 1;
    }
    Window w = 0;
    for (int i = 0; i < 1000 && !w; ++i) {
        w = findWindow(d, DefaultRootWindow(d), a.pid);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!w) {
        std::fprintf(stderr, "click_latency: no window of process %ld\n", a.pid);
        return 1;
    }
    XDamageCreate(d, w, XDamageReportRawRectangles);
    XSync(d, False);

    // Canvas points in root coordinates, through the window's letterbox.
    const auto rootPoint = [&](double cx, double cy) {
        XWindowAttributes wa{};
        XGetWindowAttributes(d, w, &wa);
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
        const double scale = std::min(wa.width / 1080.0, wa.height / 1920.0);
        const double ox = (wa.width - 1080.0 * scale) / 2, oy = (wa.height - 1920.0 * scale) / 2;
        return std::pair{rx + static_cast<int>(ox + cx * scale), ry + static_cast<int>(oy + cy * scale)};
    };
    const auto moveTo = [&](double cx, double cy) {
        const auto [x, y] = rootPoint(cx, cy);
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XFlush(d);
    };
    const auto press = [&] {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
    };
    // Waits up to `ms` for the window to be drawn; true when it was.
    const auto damaged = [&](double ms) {
        const auto start = Clock::now();
        for (;;) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == damageEvent + XDamageNotify) return true;
            }
            const double left = ms - msSince(start);
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, static_cast<int>(left) + 1);
        }
    };
    const auto settle = [&] {
        for (int i = 0; i < 40 && damaged(150); ++i) {
        }
    };

    TraceTail trace(a.trace);
    std::size_t answer = 0;
    int measured = 0;
    const double kCentreX = 540, kCentreY = 960;  // NextPage; the first answer on a choice
    const double kAnswer2Y = 1190;
    moveTo(kCentreX, kCentreY);
    auto waitingSince = Clock::now();
    std::optional<std::string> pending;  // a line read ahead
    while (measured < a.pages) {
        // The next page, from the trace.
        std::optional<std::string> line = pending ? pending : trace.next();
        pending.reset();
        if (!line) {
            if (msSince(waitingSince) > 10000) {
                std::fprintf(stderr, "click_latency: no page for 10 s after %d\n", measured);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (line->find("\"ev\":\"screen\"") != std::string::npos &&
            line->find("\"name\":\"Result\"") != std::string::npos) {
            if (a.toEnd) {
                XCloseDisplay(d);
                return 0;
            }
            std::fprintf(stderr, "click_latency: the run ended after %d page turns\n", measured);
            return 1;
        }
        if (line->find("\"ev\":\"page\"") == std::string::npos) continue;
        const auto shownAt = Clock::now();
        if (line->find("\"choice\":{") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            const int which = answer < a.answers.size() ? a.answers[answer++] : 1;
            moveTo(kCentreX, which == 2 ? kAnswer2Y : kCentreY);
            press();
            moveTo(kCentreX, kCentreY);
            waitingSince = Clock::now();
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300) - (Clock::now() - shownAt));
        press();  // completes the line
        settle();
        // A page that moved on meanwhile (a line complete before the first
        // click, a page that advances by itself) is taken as it comes.
        for (std::optional<std::string> l; !pending && (l = trace.next());)
            if (l->find("\"ev\":\"page\"") != std::string::npos ||
                l->find("\"ev\":\"screen\"") != std::string::npos)
                pending = l;
        if (pending) continue;
        const auto clicked = Clock::now();
        press();
        if (!damaged(1000)) {
            std::fprintf(stderr, "click_latency: nothing drawn within 1 s of a click\n");
            return 1;
        }
        std::printf("%.3f\n", msSince(clicked));
        std::fflush(stdout);
        ++measured;
        waitingSince = Clock::now();
    }
    XCloseDisplay(d);
    return 0;
}

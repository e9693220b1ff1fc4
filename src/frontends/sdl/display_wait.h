#pragma once
// Sleeping between frames on an X display without asking the display for
// news: the loop sleeps on the display connection itself and on a wake that
// other threads can give, so a frame with no input costs no round of reads
// from the X connection (SDL's own timed wait reads it two or three times).
//
// Only what the display has sent is seen this way, not what Xlib already
// read into its own queue; so the window pumps SDL's events after any frame
// in which it called into the display (a present), and whenever the
// connection has something to read.

#include <SDL.h>

#include <memory>

namespace frontends::sdl {

class DisplayWait {
public:
    // Null when the window is not on an X display (other drivers use SDL's
    // own wait).
    static std::unique_ptr<DisplayWait> open(SDL_Window* window);
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    enum class Woke { Timeout, Display, Wake };
    // Sleeps up to `ms` milliseconds; a wake given before the call counts.
    Woke wait(int ms);

    // Any thread: ends the current or the next wait at once.
    static void wake();

    // Ctrl-C and SIGTERM close the window, however idle it is: from
    // catchQuitSignals() on, the first of them marks the quit (quitSignalled())
    // and wakes the wait at once, as wake() does; a second one ends the
    // process as it would without a window. releaseQuitSignals() puts back
    // what was there before (SDL's own handlers, which only note the signal
    // for the next read of events, and so leave an idle window open).
    static void catchQuitSignals();
    static void releaseQuitSignals();
    static bool quitSignalled();

private:
    explicit DisplayWait(int displayFd) : displayFd_(displayFd) {}
    int displayFd_;
};

}  // namespace frontends::sdl

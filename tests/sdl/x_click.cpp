#include "sdl/x_click.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace sdltest {

unsigned long x11WindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool sendX11Click(const std::string& display, unsigned long window, int x, int y) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // The pointer moves there first: a press is taken where the pointer is.
    XEvent m{};
    m.xmotion = {MotionNotify, 0, False, d, window, DefaultRootWindow(d), 0, 0, x, y, 0, 0, 0, 0, True};
    XEvent e{};
    e.xbutton = {ButtonPress, 0, False, d, window, DefaultRootWindow(d), 0, 0, x, y, 0, 0, 0, Button1, True};
    // Let go where it was pressed: the window taps on the release.
    XEvent u{};
    u.xbutton = {ButtonRelease, 0, False, d, window, DefaultRootWindow(d), 0, 0, x, y, 0, 0, Button1Mask, Button1, True};
    const bool sent = XSendEvent(d, window, True, PointerMotionMask, &m) != 0 &&
                      XSendEvent(d, window, True, ButtonPressMask, &e) != 0 &&
                      XSendEvent(d, window, True, ButtonReleaseMask, &u) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

}  // namespace sdltest

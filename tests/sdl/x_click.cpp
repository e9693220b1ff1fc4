/*
 * Builds X pointer and key events by hand and puts them on a window with XSendEvent. The caller
 * first gets the window's X id from SDL, then passes it with the display's name to a send
 * function. Each send opens its own connection and closes it before returning, so calls share no
 * state. A true result means the events were sent, not that the window acted on them.
 */
#include "sdl/x_click.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace sdltest {

unsigned long x11WindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    // The window data is a union: its x11 member holds good only under this subsystem.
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
    // X's state field gives the buttons down just before the event, so the release carries
    // Button1Mask and the press 0.
    u.xbutton = {ButtonRelease, 0, False, d, window, DefaultRootWindow(d), 0, 0, x, y, 0, 0, Button1Mask, Button1, True};
    const bool sent = XSendEvent(d, window, True, PointerMotionMask, &m) != 0 &&
                      XSendEvent(d, window, True, ButtonPressMask, &e) != 0 &&
                      XSendEvent(d, window, True, ButtonReleaseMask, &u) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

namespace {

XButtonEvent buttonEvent(Display* d, unsigned long window, int type, unsigned int button, int x,
                         int y) {
    XButtonEvent b{};
    b.type = type;
    b.display = d;
    b.window = window;
    b.root = DefaultRootWindow(d);
    b.x = x;
    b.y = y;
    b.button = button;
    b.same_screen = True;
    return b;
}

XKeyEvent keyEvent(Display* d, unsigned long window, int type, unsigned int code, Time at) {
    XKeyEvent k{};
    k.type = type;
    k.display = d;
    k.window = window;
    k.root = DefaultRootWindow(d);
    k.time = at;
    k.x = k.y = k.x_root = k.y_root = 10;
    k.keycode = code;
    k.same_screen = True;
    return k;
}

}  // namespace

bool sendX11Wheel(const std::string& display, unsigned long window, int x, int y, bool up,
                  int notches) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const unsigned int button = up ? Button4 : Button5;
    bool sent = true;
    // With 0 notches nothing is sent and the result is true; after a failed send the remaining
    // turns send nothing.
    for (int i = 0; i < notches; ++i) {
        XEvent e{}, u{};
        e.xbutton = buttonEvent(d, window, ButtonPress, button, x, y);
        u.xbutton = buttonEvent(d, window, ButtonRelease, button, x, y);
        sent = sent && XSendEvent(d, window, True, ButtonPressMask, &e) != 0 &&
               XSendEvent(d, window, True, ButtonReleaseMask, &u) != 0;
    }
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

bool sendX11KeyHeld(const std::string& display, unsigned long window, unsigned long keysym,
                    int repeats) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // Keycode 0 means no key on this display's keyboard gives the keysym; then neither press nor
    // release is sent.
    const unsigned int code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    bool sent = code != 0;
    // Each repeat a little later than the last, as the server's own are.
    for (int i = 0; sent && i <= repeats; ++i) {
        XEvent e{};
        // With 8 repeats, nine presses go out, timed 1000, 1030 and so on to 1240, and the release
        // follows at 1340.
        e.xkey = keyEvent(d, window, KeyPress, code, static_cast<Time>(1000 + 30 * i));
        sent = XSendEvent(d, window, True, KeyPressMask, &e) != 0;
    }
    XEvent u{};
    u.xkey = keyEvent(d, window, KeyRelease, code, static_cast<Time>(1000 + 30 * repeats + 100));
    sent = sent && XSendEvent(d, window, True, KeyReleaseMask, &u) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

}  // namespace sdltest

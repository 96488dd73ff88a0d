#include "bench/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

X11Screen::X11Screen() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
        std::fprintf(stderr, "no X display\n");
        std::exit(1);
    }
}

X11Screen::~X11Screen() {
    XCloseDisplay(display_);
}

unsigned long X11Screen::Pixel(int x, int y) const {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

void X11Screen::Press(Key key, unsigned long window) const {
    const KeySym symbol = key == Key::kEscape ? XK_Escape
                          : key == Key::kF11  ? XK_F11
                          : key == Key::kF12  ? XK_F12
                                              : XK_Right;
    XKeyEvent event{};
    event.display = display_;
    event.root = DefaultRootWindow(display_);
    event.window = window;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display_, symbol);
    for (const int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    }
    XFlush(display_);
}

void X11Screen::PressOnceFocusLeaves(Key key, unsigned long other) const {
    Window focus = None;
    for (int revert = 0; focus == None || focus == PointerRoot || focus == other ||
                         focus == DefaultRootWindow(display_);) {
        XGetInputFocus(display_, &focus, &revert);
    }
    Press(key, focus);
}

X11Screen::Clock::time_point X11Screen::Until(int x, int y, unsigned long pixel,
                                              bool changed) const {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if ((Pixel(x, y) != pixel) == changed) return Clock::now();
        // A breath between asks, so that the server serves the program too.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (Clock::now() - start > std::chrono::seconds(10)) {
            std::fprintf(stderr, "the screen at (%d, %d) did not %s %06lx\n", x, y,
                         changed ? "change from" : "come to", pixel);
            std::exit(1);
        }
    }
}

#pragma once

// The screen of the X server the benchmark runs in, seen from a connection of its own: its
// pixels, and keys sent to whichever window has the focus. Kept apart because X11's headers
// define macros that clash with Qt's names.

#include <chrono>

struct _XDisplay;

class X11Screen {
public:
    using Clock = std::chrono::steady_clock;
    enum class Key { kEscape, kF11, kF12, kRight };

    X11Screen();
    ~X11Screen();
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    unsigned long Pixel(int x, int y) const;
    // A press and a release, as a keyboard would send them, to the window.
    void Press(Key key, unsigned long window) const;
    // The same to the window that has the focus, once that is a window other than `other`.
    void PressOnceFocusLeaves(Key key, unsigned long other) const;
    // Polls until the pixel has changed from `pixel` (or is `pixel`); the moment it was seen.
    Clock::time_point Until(int x, int y, unsigned long pixel, bool changed) const;

private:
    _XDisplay* display_;
};

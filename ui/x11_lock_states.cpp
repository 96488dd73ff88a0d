#include "ui/x11_lock_states.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif

namespace ui {

std::optional<bool> X11Indicator(const char* name) {
#if QT_CONFIG(xcb)
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) return std::nullopt;
    Display* display = x11->display();
    Bool on = False;
    if (!XkbGetNamedIndicator(display, XInternAtom(display, name, False), nullptr, &on, nullptr,
                              nullptr)) {
        return std::nullopt;
    }
    return on != False;
#else
    (void)name;
    return std::nullopt;
#endif
}

}  // namespace ui

#include "ui/x11_lock_states.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif

namespace ui {

namespace {

#if QT_CONFIG(xcb)
// Xkb events reach Qt's connection as events of the extension's first code; the second byte of
// each tells its kind.
class IndicatorWatcher final : public QAbstractNativeEventFilter {
public:
    IndicatorWatcher(int xkbEvent, std::function<void()> changed)
        : xkbEvent_(xkbEvent), changed_(std::move(changed)) {
        qApp->installNativeEventFilter(this);
    }
    ~IndicatorWatcher() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* bytes = static_cast<const unsigned char*>(message);
        if ((bytes[0] & 0x7F) == xkbEvent_ && bytes[1] == XkbIndicatorStateNotify) changed_();
        return false;
    }

private:
    int xkbEvent_;
    std::function<void()> changed_;
};
#endif

Display* X11Display() {
#if QT_CONFIG(xcb)
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
#else
    return nullptr;
#endif
}

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> X11IndicatorWatcher(std::function<void()> changed) {
#if QT_CONFIG(xcb)
    Display* display = X11Display();
    int opcode = 0;
    int xkbEvent = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (display == nullptr ||
        !XkbQueryExtension(display, &opcode, &xkbEvent, &error, &major, &minor) ||
        !XkbSelectEvents(display, XkbUseCoreKbd, XkbIndicatorStateNotifyMask,
                         XkbIndicatorStateNotifyMask)) {
        return nullptr;
    }
    XFlush(display);
    return std::make_unique<IndicatorWatcher>(xkbEvent, std::move(changed));
#else
    (void)changed;
    return nullptr;
#endif
}

std::optional<bool> X11Indicator(const char* name) {
#if QT_CONFIG(xcb)
    Display* display = X11Display();
    if (display == nullptr) return std::nullopt;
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

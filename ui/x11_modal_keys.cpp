#include "ui/x11_modal_keys.h"

#include <QGuiApplication>
#include <QWindow>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace ui {

namespace {

#if QT_CONFIG(xcb)
class ModalKeys final : public QAbstractNativeEventFilter {
public:
    explicit ModalKeys(xcb_connection_t* connection) : connection_(connection) {
        qApp->installNativeEventFilter(this);
    }
    ~ModalKeys() override { qApp->removeNativeEventFilter(this); }
    ModalKeys(const ModalKeys&) = delete;
    ModalKeys& operator=(const ModalKeys&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const QWindow* modal = QGuiApplication::modalWindow();
        if (modal == nullptr) return false;
        const auto modalId = static_cast<xcb_window_t>(modal->winId());
        switch (event->response_type & 0x7F) {
            case XCB_FOCUS_IN: {
                const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
                if (focus->event == modalId && focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                    focused_ = modalId;
                    SendKept(modalId);
                }
                return false;
            }
            case XCB_KEY_PRESS:
            case XCB_KEY_RELEASE:
                if (focused_ == modalId) return false;
                kept_.push_back(*reinterpret_cast<const xcb_key_press_event_t*>(event));
                return true;
            default:
                return false;
        }
    }

private:
    // Sent to the window itself and to no other client; X marks them as sent, and Qt reads the
    // modifiers from each event's own state.
    void SendKept(xcb_window_t window) {
        for (xcb_key_press_event_t key : std::exchange(kept_, {})) {
            key.event = window;
            key.child = XCB_NONE;
            xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_window_t focused_ = XCB_NONE;
    std::vector<xcb_key_press_event_t> kept_;
};
#endif

}  // namespace

std::unique_ptr<QAbstractNativeEventFilter> X11KeysForTheModalWindow() {
#if QT_CONFIG(xcb)
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return nullptr;
    return std::make_unique<ModalKeys>(x11->connection());
#else
    return nullptr;
#endif
}

}  // namespace ui

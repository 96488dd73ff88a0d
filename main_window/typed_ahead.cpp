#include "main_window/typed_ahead.h"

#include <QCoreApplication>
#include <QWidget>

TypedAhead::TypedAhead(QWidget* window) : QObject(window), window_(window) {}

void TypedAhead::Start() {
    held_.clear();
    QCoreApplication::instance()->installEventFilter(this);
}

ui::TypedKeys TypedAhead::Stop() {
    QCoreApplication::instance()->removeEventFilter(this);
    return std::exchange(held_, {});
}

bool TypedAhead::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();  // a shortcut (Alt+Q) must not act now: it comes as a key press
            return true;
        // Taken at the first object that receives it, the native window for a typed key.
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            held_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: {
            auto* widget = qobject_cast<QWidget*>(watched);
            return widget != nullptr && widget->window() == window_;
        }
        default:
            return false;
    }
}

#include "ui/key_ascii.h"

#include <QKeyEvent>

namespace ui {

int KeyAsciiOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyEnter;
        case Qt::Key_Backspace:
            return kKeyBackspace;
        case Qt::Key_Escape:
            return kKeyEscape;
        default:
            return event.text().isEmpty() ? 0 : event.text().front().unicode();
    }
}

}  // namespace ui

#include "main_window/text_box.h"

#include <QKeyEvent>

#include "ui/key_ascii.h"

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (ui::SwallowedBy(*event, [this](int& keyAscii) { emit KeyPress(keyAscii); })) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

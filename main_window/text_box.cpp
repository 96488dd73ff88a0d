#include "main_window/text_box.h"

#include <QKeyEvent>

#include "app/key_ascii.h"

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (int keyAscii = app::KeyAsciiOf(*event); keyAscii != 0) {
        emit KeyPress(keyAscii);
        if (keyAscii == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

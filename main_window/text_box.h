#pragma once

#include <QLineEdit>

// A line edit that offers each typed character to its window first: a KeyPress handler that sets
// keyAscii to 0 swallows the key, so it is neither inserted nor acted on.
class TextBox final : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void KeyPress(int& keyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

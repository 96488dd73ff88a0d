#pragma once

// The look the windows share: Qt's own texts in Japanese, the fish icon and the rainbow pointer;
// the faces themselves are in faces/.

#include <QCursor>
#include <QFont>
#include <QIcon>

class QApplication;
class QDialog;

namespace ui {

// Qt's Japanese translations and the Japanese locale, the Gothic face as the application font,
// and the fish as the icon of every window, made once and shared; called once, before the first
// window is made.
void PrepareApplication(QApplication& application);
QCursor RainbowPointer();

// A window opened over another: modal, with its title and a close button only.
void PrepareModal(QDialog& dialog);

// Sizes in the layouts are in twips; 15 twips make one pixel at 96 dpi.
constexpr int Px(int twips) {
    return twips / 15;
}

}  // namespace ui

#pragma once

// The look the windows share: the Japanese faces, Qt's own texts in Japanese, the fish icon and the
// rainbow pointer.

#include <QCursor>
#include <QFont>
#include <QIcon>

class QApplication;

namespace ui {

// "ＭＳ Ｐ明朝" where it is installed, else the IPA face that stands in for it, else another
// Japanese face: listing Japanese faces first keeps kanji from being drawn in a Chinese face.
QFont MinchoFont(qreal pointSize, bool bold);
// "ＭＳ Ｐゴシック" with its stand-ins in the same way.
QFont GothicFont(qreal pointSize, bool bold);

// Qt's Japanese translations and the Gothic face as the application font; called once, before the
// first window is made.
void UseJapaneseThroughout(QApplication& application);

QIcon FishIcon();
QCursor RainbowPointer();

// Sizes in the layouts are in twips; 15 twips make one pixel at 96 dpi.
constexpr int Px(int twips) {
    return twips / 15;
}

}  // namespace ui

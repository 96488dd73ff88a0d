#pragma once

// The Japanese faces of the windows and the printed pages.

#include <QFont>

namespace faces {

// "ＭＳ Ｐ明朝" where it is installed, else the IPA face that stands in for it, else another
// Japanese face: listing Japanese faces first keeps kanji from being drawn in a Chinese face.
QFont MinchoFont(qreal pointSize, bool bold);
// "ＭＳ Ｐゴシック" with its stand-ins in the same way.
QFont GothicFont(qreal pointSize, bool bold);

}  // namespace faces

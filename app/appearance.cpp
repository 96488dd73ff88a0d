#include "app/appearance.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QStringList>
#include <QtMath>
#include <algorithm>

namespace app {

namespace {

QFont JapaneseFont(const QStringList& families, QFont::StyleHint hint, qreal pointSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Pixel art grows by whole pixels, so it stays crisp where smooth scaling would blur it.
QPixmap Enlarged(const QPixmap& art, int factor) {
    return art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

QFont MinchoFont(qreal pointSize, bool bold) {
    return JapaneseFont({QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("MS PMincho"),
                         QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
                         QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAPGothic")},
                        QFont::Serif, pointSize, bold);
}

QFont GothicFont(qreal pointSize, bool bold) {
    return JapaneseFont({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                         QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                         QStringLiteral("Noto Sans CJK JP")},
                        QFont::SansSerif, pointSize, bold);
}

QIcon FishIcon() {
    const QPixmap fish(QStringLiteral(":/images/fish.xpm"));
    QIcon icon(fish);
    for (const int factor : {2, 3, 4}) icon.addPixmap(Enlarged(fish, factor));
    return icon;
}

QCursor RainbowPointer() {
    const QPixmap arrow(QStringLiteral(":/images/rainbow_arrow.xpm"));
    const int factor = std::max(1, qCeil(qApp->devicePixelRatio()));
    QPixmap sized = Enlarged(arrow, factor);
    sized.setDevicePixelRatio(factor);
    return QCursor(sized, 2, 4);  // the hot spot in the art's own pixels
}

}  // namespace app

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
    return QIcon(QStringLiteral(":/images/fish.xpm"));
}

QCursor RainbowPointer() {
    return QCursor(QPixmap(QStringLiteral(":/images/rainbow_arrow.xpm")), 2, 4);
}

}  // namespace app

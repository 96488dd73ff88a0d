#include "faces/japanese_faces.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

namespace faces {

namespace {

// The first installed family of the list: a family that is not installed would send fontconfig
// looking for fallbacks each time text is laid out. Where none is, the list is left to Qt.
QFont JapaneseFont(const QStringList& families, QFont::StyleHint hint, qreal pointSize, bool bold) {
    QFont font;
    const auto installed = std::find_if(families.begin(), families.end(), [](const QString& f) {
        return QFontDatabase::hasFamily(f);
    });
    if (installed != families.end()) {
        font.setFamily(*installed);
    } else {
        font.setFamilies(families);
    }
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

}  // namespace faces

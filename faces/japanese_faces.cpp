#include "faces/japanese_faces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <mutex>

namespace faces {

namespace {

// The IPA faces where the program carries them (a fonts folder beside it, as the Windows
// installer puts them): a Windows PC without the Japanese supplement has no Japanese face that
// prints, and every PC then draws and prints the same.
void AddShippedFaces() {
    static std::once_flag added;
    std::call_once(added, [] {
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        for (const QString& file : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(folder.filePath(file));
    });
}

// The first installed family of the list: a family that is not installed would send fontconfig
// looking for fallbacks each time text is laid out. Where none is, the list is left to Qt. Looked
// up among the installed families' names: asking for each by name makes fontconfig match it, a
// millisecond a face that is not there.
QStringList Installed(const QStringList& families) {
    AddShippedFaces();
    const QStringList known = QFontDatabase::families();
    const auto installed = std::find_if(families.begin(), families.end(), [&](const QString& f) {
        return known.contains(f, Qt::CaseInsensitive);
    });
    return installed != families.end() ? QStringList{*installed} : families;
}

QFont JapaneseFont(const QStringList& families, QFont::StyleHint hint, qreal pointSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace

// Each list is resolved once: asking fontconfig whether a family is there costs more than
// laying out a window's text.
QFont MinchoFont(qreal pointSize, bool bold) {
    static const QStringList mincho =
        Installed({QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("MS PMincho"),
                   QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
                   QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAPGothic")});
    return JapaneseFont(mincho, QFont::Serif, pointSize, bold);
}

QFont GothicFont(qreal pointSize, bool bold) {
    static const QStringList gothic =
        Installed({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                   QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                   QStringLiteral("Noto Sans CJK JP")});
    return JapaneseFont(gothic, QFont::SansSerif, pointSize, bold);
}

}  // namespace faces

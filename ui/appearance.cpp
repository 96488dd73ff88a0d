#include "ui/appearance.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QStringList>
#include <QTranslator>
#include <QtMath>
#include <algorithm>

#include "faces/japanese_faces.h"

namespace ui {

namespace {

// Compiled in, as XPM is C: read from a file, the first image would have Qt load every image
// format plugin to find its reader, two milliseconds of each start.
#include "ui/images/fish.xpm"
#include "ui/images/rainbow_arrow.xpm"

// Pixel art grows by whole pixels, so it stays crisp where smooth scaling would blur it.
QPixmap Enlarged(const QPixmap& art, int factor) {
    return art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QIcon FishIcon() {
    const QPixmap fish(fish_xpm);
    QIcon icon(fish);
    for (const int factor : {2, 3, 4}) icon.addPixmap(Enlarged(fish, factor));
    return icon;
}

}  // namespace

void PrepareApplication(QApplication& application) {
    // Qt's own texts: the fields' context menus, the file and print dialogs, the message boxes;
    // and their dates and numbers in the Japanese forms, as the file dialog's list shows them.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    auto* qtTexts = new QTranslator(&application);
    if (qtTexts->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qtTexts);
    }
    // Menus, tool tips, the status bar and message boxes in the Gothic face, so that digits and
    // kana come from one face; controls that set their own faces keep them.
    QApplication::setFont(faces::GothicFont(QApplication::font().pointSizeF(), false));
    // Each window would otherwise make its own, and leave its scaled copies in the pixmap cache.
    QApplication::setWindowIcon(FishIcon());
}

QCursor RainbowPointer() {
    const QPixmap arrow(rainbow_arrow_xpm);
    const int factor = std::max(1, qCeil(qApp->devicePixelRatio()));
    QPixmap sized = Enlarged(arrow, factor);
    sized.setDevicePixelRatio(factor);
    return QCursor(sized, 2, 4);  // the hot spot in the art's own pixels
}

void PrepareModal(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setModal(true);
}

}  // namespace ui

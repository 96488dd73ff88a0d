// Writes the program's icon, drawn at 32 x 32, at the sizes desktops ask for: whole multiples
// pixel for pixel, so the drawing stays crisp, the rest smoothly.
//   icon_sizes ICON.xpm FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/tolbek.png
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QImage icon(arguments.value(1));
    if (arguments.size() < 4 || icon.isNull()) {
        std::fputs("usage: icon_sizes ICON.xpm FOLDER SIZE...\n", stderr);
        return 2;
    }
    for (const QString& text : arguments.mid(3)) {
        const int size = text.toInt();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        const Qt::TransformationMode mode =
            size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        if (size <= 0 || !QDir().mkpath(folder) ||
            !icon.scaled(size, size, Qt::KeepAspectRatio, mode)
                 .save(folder + QStringLiteral("/tolbek.png"))) {
            std::fprintf(stderr, "icon_sizes: cannot write the %s icon\n", qPrintable(text));
            return 1;
        }
    }
    return 0;
}

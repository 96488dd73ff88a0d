/*
 * Gives the plain store-file functions a Qt face: paths go in through PlainPath, and error texts
 * come back as QString failures. CreateStoreFile makes the missing folders from the outermost
 * inwards, then the file, and ends with the same SafeToUse test that callers can ask for
 * themselves. MoveAside renames the database and then its companion files, so that they stay
 * together under one new name.
 */
#include "records/store_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "records/plain/files.h"

namespace records {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

std::string PlainPath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

Fallible<> SafeToUse(const QString& path, Use use) {
    if (const auto safe = plain::SafeToUse(PlainPath(path), use); !safe)
        return Failure(Text(safe.error()));
    return {};
}

Fallible<> CreateStoreFile(const QString& path) {
    const QString folder = QFileInfo(path).path();
    // The data folders above it as a desktop makes them, the store's own the user's alone; the
    // first that cannot be made is named with its own reason (a read-only home, say).
    QStringList missing;
    // Climbs until a folder exists or a path is its own parent, as the root is. With /home/u there
    // and a/b/store wanted under it, missing becomes /home/u/a, /home/u/a/b, and the flag is true
    // for the last alone.
    for (QString above = folder; !QFileInfo::exists(above) && above != QFileInfo(above).path();
         above = QFileInfo(above).path()) {
        missing.prepend(above);
    }
    for (const QString& each : missing) {
        if (const auto made = plain::files::MakeFolder(PlainPath(each), each == folder); !made)
            return Failure(Text(made.error()));
    }
    if (const auto made = plain::files::MakeFile(PlainPath(path)); !made)
        return Failure(Text(made.error()));
    return SafeToUse(path, Use::kWrite);
}

Fallible<QString> MoveAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    // The stamp counts whole seconds, so a second move within one second finds the name taken and
    // gets -2, then -3.
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    // The database goes first: if it cannot be moved, its companions have not been touched.
    if (const auto moved = plain::files::Rename(PlainPath(path), PlainPath(aside)); !moved) {
        return Failure(QStringLiteral("記録ファイル %1 が壊れていて、移すこともできません（%2）")
                           .arg(path, Text(moved.error())));
    }
    // A hot journal belongs with its file, and the head with the records it names.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                  QStringLiteral("-shm"), QStringLiteral(".head")}) {
        if (!QFileInfo::exists(path + suffix)) continue;
        const auto moved =
            plain::files::Rename(PlainPath(path + suffix), PlainPath(aside + suffix));
        if (!moved) {
            return Failure(QStringLiteral("%1 を %2 に移せません（%3）")
                               .arg(path + suffix, aside + suffix, Text(moved.error())));
        }
    }
    return aside;
}

std::string FileStamp(const QString& path) {
    return plain::FileStamp(PlainPath(path));
}

HeadFile::HeadFile(const QString& storePath) : file_(PlainPath(storePath)) {}

QString HeadFile::Path() const {
    return QFile::decodeName(file_.Path().c_str());
}

Fallible<std::optional<Head>> HeadFile::Read() const {
    const auto head = file_.Read();
    if (!head) return Failure(QString::fromStdString(head.error()));
    // An empty inner optional is a success, a store without a head; a failed read has already left
    // as a Failure.
    if (!*head) return std::optional<Head>();
    return std::optional<Head>(
        Head{(*head)->number, QString::fromStdString((*head)->hash), (*head)->stamp});
}

}  // namespace records

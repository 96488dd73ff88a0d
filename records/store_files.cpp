#include "records/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace records {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

Fallible<> SafeToUse(const QString& path, Use use) {
    if (const auto safe = plain::SafeToUse(Native(path).toStdString(), use); !safe)
        return Failure(QString::fromStdString(safe.error()));
    return {};
}

Fallible<> CreateStoreFile(const QString& path) {
    const QString folder = QFileInfo(path).path();
    // The data folders above it as a desktop makes them, the store's own the user's alone; the
    // first that cannot be made is named with its own reason (a read-only home, say).
    QStringList missing;
    for (QString above = folder; !QFileInfo::exists(above) && above != QFileInfo(above).path();
         above = QFileInfo(above).path()) {
        missing.prepend(above);
    }
    for (const QString& each : missing) {
        if (::mkdir(Native(each).constData(), each == folder ? 0700 : 0777) != 0 &&
            errno != EEXIST) {
            return Failure(
                QStringLiteral("フォルダー %1 を作れません（%2）").arg(each, SystemError()));
        }
    }
    const int fd = ::open(Native(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {  // EEXIST: another process made it meanwhile
        return Failure(QStringLiteral("%1 を作れません（%2）").arg(path, SystemError()));
    }
    if (fd >= 0) ::close(fd);
    return SafeToUse(path, Use::kWrite);
}

Fallible<QString> MoveAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (::rename(Native(path).constData(), Native(aside).constData()) != 0) {
        return Failure(QStringLiteral("記録ファイル %1 が壊れていて、移すこともできません（%2）")
                           .arg(path, SystemError()));
    }
    // A hot journal belongs with its file, and the head with the records it names.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                  QStringLiteral("-shm"), QStringLiteral(".head")}) {
        if (QFileInfo::exists(path + suffix) &&
            ::rename(Native(path + suffix).constData(), Native(aside + suffix).constData()) != 0) {
            return Failure(QStringLiteral("%1 を %2 に移せません（%3）")
                               .arg(path + suffix, aside + suffix, SystemError()));
        }
    }
    return aside;
}

std::string FileStamp(const QString& path) {
    return plain::FileStamp(Native(path).toStdString());
}

HeadFile::HeadFile(const QString& storePath) : file_(Native(storePath).toStdString()) {}

QString HeadFile::Path() const {
    return QFile::decodeName(file_.Path().c_str());
}

Fallible<std::optional<Head>> HeadFile::Read() const {
    const auto head = file_.Read();
    if (!head) return Failure(QString::fromStdString(head.error()));
    if (!*head) return std::optional<Head>();
    return std::optional<Head>(
        Head{(*head)->number, QString::fromStdString((*head)->hash), (*head)->stamp});
}

}  // namespace records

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

QString UnsafeStoreReason(const QString& path, Use use) {
    return QString::fromStdString(plain::UnsafeStoreReason(Native(path).toStdString(), use));
}

bool CreateStoreFile(const QString& path, QString& error) {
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
            error = QStringLiteral("フォルダー %1 を作れません（%2）").arg(each, SystemError());
            return false;
        }
    }
    const int fd = ::open(Native(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {  // EEXIST: another process made it meanwhile
        error = QStringLiteral("%1 を作れません（%2）").arg(path, SystemError());
        return false;
    }
    if (fd >= 0) ::close(fd);
    error = UnsafeStoreReason(path, Use::kWrite);
    return error.isEmpty();
}

QString MoveAside(const QString& path, QString& error) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (::rename(Native(path).constData(), Native(aside).constData()) != 0) {
        error = QStringLiteral("記録ファイル %1 が壊れていて、移すこともできません（%2）")
                    .arg(path, SystemError());
        return {};
    }
    // A hot journal belongs with its file, and the head with the records it names.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                  QStringLiteral("-shm"), QStringLiteral(".head")}) {
        if (QFileInfo::exists(path + suffix) &&
            ::rename(Native(path + suffix).constData(), Native(aside + suffix).constData()) != 0) {
            error = QStringLiteral("%1 を %2 に移せません（%3）")
                        .arg(path + suffix, aside + suffix, SystemError());
            return {};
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

std::optional<Head> HeadFile::Read(QString& error) const {
    std::string why;
    const std::optional<plain::Head> head = file_.Read(why);
    if (!why.empty()) error = QString::fromStdString(why);
    if (!head) return std::nullopt;
    return Head{head->number, QString::fromStdString(head->hash), head->stamp};
}

bool HeadFile::Advance(const Head& head, QString& error) const {
    std::string why;
    if (file_.Advance({head.number, head.hash.toStdString(), head.stamp}, why)) return true;
    error = QString::fromStdString(why);
    return false;
}

}  // namespace records

#include "records/store_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// Closes a descriptor when it goes out of scope.
class Descriptor final {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString HeadText(const Head& head) {
    return QStringLiteral("tolbek head\nnumber=%1\nhash=%2\n").arg(head.number).arg(head.hash);
}

std::optional<Head> HeadOf(const QByteArray& text) {
    static const QRegularExpression form(
        QStringLiteral("^tolbek head\nnumber=([1-9][0-9]{0,17})\nhash=([0-9a-f]{64})\n$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch()) return std::nullopt;
    return Head{match.captured(1).toLongLong(), match.captured(2)};
}

QByteArray ReadAll(int fd) {
    QByteArray text;
    char buffer[512];
    for (ssize_t got; (got = ::pread(fd, buffer, sizeof buffer, text.size())) > 0;) {
        text.append(buffer, got);
        if (text.size() > 4096) break;  // no head is this long
    }
    return text;
}

}  // namespace

QString UnsafeStoreReason(const QString& path, Use use) {
    const QString folder = QFileInfo(path).path();
    for (const bool isFolder : {true, false}) {
        const QString name = isFolder ? folder : path;
        struct stat info {};
        if (::lstat(Native(name).constData(), &info) != 0) {
            if (errno == ENOENT) return {};
            return QStringLiteral("%1 を調べられません（%2）").arg(name, SystemError());
        }
        if (S_ISLNK(info.st_mode)) {
            return QStringLiteral(
                       "%1 はシンボリックリンクです。記録はリンクの先を読み書きしません。リンクを"
                       "実際の%2に置き換えてください")
                .arg(name, isFolder ? QStringLiteral("フォルダー") : QStringLiteral("ファイル"));
        }
        if (isFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
            return QStringLiteral("%1 は%2ではありません")
                .arg(name, isFolder ? QStringLiteral("フォルダー") : QStringLiteral("ファイル"));
        }
        if (info.st_uid != ::geteuid()) {
            return QStringLiteral(
                       "%1 は別のユーザー（uid %2）のものです。他人の記録には読み書きしません")
                .arg(name)
                .arg(info.st_uid);
        }
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            return QStringLiteral(
                       "%1 は他のユーザーも書き込めるため使いません（chmod go-w %1 で直せます）")
                .arg(name);
        }
        if (!isFolder && use == Use::kWrite && (info.st_mode & 077) != 0) {
            return QStringLiteral(
                       "%1 は他のユーザーも読めるため、記録を書き足しません（chmod 600 %1 で直せ"
                       "ます）")
                .arg(name);
        }
    }
    return {};
}

bool CreateStoreFile(const QString& path, QString& error) {
    const QString folder = QFileInfo(path).path();
    QDir().mkpath(QFileInfo(folder).path());  // the data folder above it, as a desktop makes it
    if (::mkdir(Native(folder).constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("フォルダー %1 を作れません（%2）").arg(folder, SystemError());
        return false;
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

HeadFile::HeadFile(const QString& storePath) : path_(storePath + QStringLiteral(".head")) {}

std::optional<Head> HeadFile::Read(QString& error) const {
    const Descriptor fd(::open(Native(path_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT) {
            error = QStringLiteral("%1 を読めません（%2）").arg(path_, SystemError());
        }
        return std::nullopt;
    }
    ::flock(fd.get(), LOCK_SH);
    const QByteArray text = ReadAll(fd.get());
    // Empty: made by a first commit that has not written it yet, or stopped before it did.
    if (text.isEmpty()) return std::nullopt;
    std::optional<Head> head = HeadOf(text);
    if (!head) error = QStringLiteral("%1 は先頭ファイルの形をしていません").arg(path_);
    return head;
}

bool HeadFile::Advance(const Head& head, QString& error) const {
    const Descriptor fd(
        ::open(Native(path_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    const auto failed = [&] {
        error = QStringLiteral("%1 に書き込めません（%2）").arg(path_, SystemError());
        return false;
    };
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX) != 0) return failed();
    if (const std::optional<Head> kept = HeadOf(ReadAll(fd.get()));
        kept && kept->number >= head.number) {
        return true;
    }
    // In place, under the lock: the text only grows with the number, so a reader never sees the
    // tail of an older, longer one. Not synced: a head that a power loss leaves behind its store
    // names a record that is still there, which a check accepts; only one ahead would not be.
    const QByteArray text = HeadText(head).toLatin1();
    if (::pwrite(fd.get(), text.constData(), static_cast<std::size_t>(text.size()), 0) !=
            text.size() ||
        ::ftruncate(fd.get(), text.size()) != 0) {
        return failed();
    }
    return true;
}

}  // namespace records

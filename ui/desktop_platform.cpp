#include "ui/desktop_platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <cstdlib>
#include <cstring>

#include "ui/x11_lock_states.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ui {

void DesktopMessageBoxes::Critical(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? ApplicationTitle() : title, text,
                    QMessageBox::Ok, parent);
    // Japanese has no spaces to break at, so the box would break a line anywhere, even before its
    // last character: a box whose lines fit the screen is made wide enough for its longest line.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        const int widest = screen != nullptr ? screen->availableGeometry().width() / 2 : 500;
        const int longestLine = label->fontMetrics().boundingRect(QRect(), 0, text).width() + 1;
        if (longestLine <= widest) label->setMinimumWidth(longestLine);
    }
    box.exec();
}

DesktopLockStates::DesktopLockStates() = default;
DesktopLockStates::~DesktopLockStates() = default;

bool DesktopLockStates::Watch(std::function<void()> changed) {
#ifdef Q_OS_WIN
    (void)changed;
    return false;  // an unfocused window hears of no lock key
#else
    watcher_.reset();
    if (changed) watcher_ = X11IndicatorWatcher(std::move(changed));
    return watcher_ != nullptr;
#endif
}

std::optional<bool> DesktopLockStates::CapsLock() const {
#ifdef Q_OS_WIN
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
#else
    return X11Indicator("Caps Lock");
#endif
}

std::optional<bool> DesktopLockStates::NumLock() const {
#ifdef Q_OS_WIN
    return (GetKeyState(VK_NUMLOCK) & 1) != 0;
#else
    return X11Indicator("Num Lock");
#endif
}

void DesktopHelpViewer::Open(const QString& fileName, std::function<void()> failed) {
#if defined(Q_OS_WIN)
    const QString viewer = QStringLiteral("Notepad.exe");
    const QStringList arguments{fileName};
#elif defined(Q_OS_MACOS)
    const QString viewer = QStringLiteral("open");
    const QStringList arguments{QStringLiteral("-t"), fileName};
#else
    const QString viewer = QStringLiteral("xdg-open");
    const QStringList arguments{fileName};
#endif
    if (QFile file(fileName);
        !file.open(QIODevice::ReadOnly) || QStandardPaths::findExecutable(viewer).isEmpty()) {
        failed();
        return;
    }
    // An argument list and no shell, so the file name is never read as a command.
    auto* process = new QProcess(this);
    process->setProgram(viewer);
    process->setArguments(arguments);
    process->setWorkingDirectory(QDir::currentPath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::errorOccurred, process,
            [process, failed](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart) return;
                failed();
                process->deleteLater();
            });
    connect(process, &QProcess::finished, process,
            [process, failed](int exitCode, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || exitCode != 0) failed();
                process->deleteLater();
            });
    process->start();
}

namespace {

#ifdef Q_OS_UNIX
// The user's own folder in the temporary folder: made private when new, and refused when it is
// a link, another user's, or open to others, since then another user could hold or plant the lock.
QString PrivateTempFolder(QString& error) {
    const QString folder = QDir::tempPath() + QStringLiteral("/tolbek-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("フォルダー %1 を作れません（%2）")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        error = info.st_uid != getuid()
                    ? QStringLiteral("フォルダー %1 は別のユーザー（uid %2）が先に作ったものです")
                          .arg(folder)
                          .arg(info.st_uid)
                    : QStringLiteral(
                          "フォルダー %1 はこのユーザーだけのフォルダーではありません"
                          "（リンクか、他のユーザーも使えるフォルダー）")
                          .arg(folder);
        return {};
    }
    return folder;
}

bool IsLink(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}
#endif

// Unreadable and not just being written by a copy that is starting this moment.
bool IsUnreadableLeftover(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) return false;
    qint64 pid = 0;
    QString host;
    QString application;
    if (QLockFile(path).getLockInfo(&pid, &host, &application)) return false;
    return std::abs(file.lastModified().secsTo(QDateTime::currentDateTime())) >= 2;
}

}  // namespace

InstanceGuard::Status LockFileGuard::Claim() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#ifdef Q_OS_UNIX
    if (folder.isEmpty()) folder = PrivateTempFolder(error_);
    if (folder.isEmpty()) return Status::kFailed;
    const QString path = folder + QStringLiteral("/tolbek.lock");
    // The folder is the user's alone: a link there was never made by this program.
    if (IsLink(path)) QFile::remove(path);
#else
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QString path = folder + QStringLiteral("/tolbek.lock");
#endif
    if (IsUnreadableLeftover(path)) QFile::remove(path);
    lock_ = std::make_unique<QLockFile>(path);
    lock_->setStaleLockTime(0);  // a running copy holds it however long it runs
    if (lock_->tryLock(0)) return Status::kOnlyCopy;
    if (lock_->error() == QLockFile::LockFailedError) return Status::kAnotherCopyRunning;
    error_ = lock_->error() == QLockFile::PermissionError
                 ? QStringLiteral("ロックファイル %1 を作る権限がありません").arg(path)
                 : QStringLiteral("ロックファイル %1 を作れません").arg(path);
    return Status::kFailed;
}

QString LockFileGuard::ErrorText() const {
    return error_;
}

}  // namespace ui

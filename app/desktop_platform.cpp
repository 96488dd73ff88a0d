#include "app/desktop_platform.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "app/x11_lock_states.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace app {

void DesktopMessageBoxes::Critical(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? ApplicationTitle() : title, text,
                    QMessageBox::Ok, parent);
    box.exec();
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

bool DesktopHelpViewer::Open(const QString& fileName) {
    // An argument list and no shell, so the file name is never read as a command.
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
    return QProcess::startDetached(viewer, arguments, QDir::currentPath());
}

InstanceGuard::Status LockFileGuard::Claim() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(folder + QStringLiteral("/tolbek.lock"));
    lock_->setStaleLockTime(0);  // a running copy holds it however long it runs
    if (lock_->tryLock(0)) return Status::kOnlyCopy;
    return lock_->error() == QLockFile::LockFailedError ? Status::kAnotherCopyRunning
                                                        : Status::kFailed;
}

QString LockFileGuard::ErrorText() const {
    if (!lock_) return {};
    return lock_->error() == QLockFile::PermissionError
               ? QStringLiteral("lock file: permission denied (%1)").arg(lock_->fileName())
               : QStringLiteral("lock file: unknown error (%1)").arg(lock_->fileName());
}

}  // namespace app

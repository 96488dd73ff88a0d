#pragma once

// The real platform: Qt's message boxes, the lock states from Xkb (X11) or GetKeyState
// (Windows), the desktop's opener for text files, a per-user lock file, and the system's proof
// of an account's password.

#include <QAbstractNativeEventFilter>
#include <QFile>
#include <QObject>
#include <memory>

#include "ui/platform.h"

namespace ui {

class DesktopMessageBoxes final : public MessageBoxes {
public:
    void Critical(QWidget* parent, const QString& text, const QString& title) override;
};

// On X11 the changes come as Xkb indicator events, so that an idle window wakes for nothing.
class DesktopLockStates final : public LockStates {
public:
    DesktopLockStates();
    ~DesktopLockStates() override;
    std::optional<bool> CapsLock() const override;
    std::optional<bool> NumLock() const override;
    bool Watch(std::function<void()> changed) override;

private:
    std::unique_ptr<QAbstractNativeEventFilter> watcher_;
};

// The viewer runs detached, in a session of its own, never waited for; its exit status, watched
// from the event loop, tells whether it could show the file. It outlives the program.
class DesktopHelpViewer final : public QObject, public HelpViewer {
public:
    void Open(const QString& fileName, std::function<void()> failed) override;
};

// A lock file beside the user's records (the data folder of the application, where the record
// store is), so that copies sharing a store exclude each other whatever their environments' runtime
// folders; used only while it is a real folder that the user owns and others cannot write. On Unix
// the lock is an flock on that file, which the kernel gives to exactly one of two copies started at
// once and lets go of whenever its copy ends, so none is ever stale and nothing is synced at start;
// the file is removed while still locked, at the end. On Windows a mutex named in the session's
// namespace, which needs no file at all.
class LockFileGuard final : public InstanceGuard {
public:
    LockFileGuard() = default;
    ~LockFileGuard() override;
    LockFileGuard(const LockFileGuard&) = delete;
    LockFileGuard& operator=(const LockFileGuard&) = delete;
    Status Claim() override;
    QString ErrorText() const override;

private:
#ifdef Q_OS_UNIX
    std::unique_ptr<QFile> lock_;  // open, and locked, while this copy runs
    bool held_ = false;
#else
    void* mutex_ = nullptr;  // a HANDLE, held while this copy runs
#endif
    QString error_;
};

// The system's own proof: PAM or a Windows logon, as the store's account names are made.
class DesktopReauthentication final : public Reauthentication {
public:
    QString SessionLogin() const override;
    records::Fallible<QString> Proved(const QString& login, const QString& password) override;
};

// Ends the process with `status`, once the program has destroyed all it made and nothing is left
// to write. On Windows without the DLLs' teardown: under Wine that at times never finishes for a
// process whose threads have ended, and the window would be gone with the process still there,
// holding its files.
[[noreturn]] void EndProcess(int status);

}  // namespace ui

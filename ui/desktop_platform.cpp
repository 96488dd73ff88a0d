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
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/fallible.h"
#include "records/plain/files.h"
#include "ui/x11_lock_states.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <vector>

extern char** environ;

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

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
namespace {

// Whether the desktop opens plain text in a program that runs in a terminal (vim, nano): help
// would land in a terminal editor, where the tool's own help window reads better.
bool TextOpensInATerminal() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    if (!query.waitForFinished(3000) || query.exitCode() != 0) return false;
    const QString entry = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    if (entry.isEmpty() || entry.contains(QLatin1Char('/'))) return false;
    QFile file(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line == "Terminal=true") {
            return true;
        }
    }
    return false;
}

}  // namespace
#endif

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
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (TextOpensInATerminal()) {
        failed();
        return;
    }
#endif
#ifdef Q_OS_UNIX
    // Detached: a shell in a session of its own runs the viewer and writes its exit status to a
    // pipe watched here, so the tool's exit ends neither, and a failing viewer is still told.
    // The file name is an argument of the shell's, never read as a command.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        failed();
        return;
    }
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(viewer));
    std::vector<QByteArray> words{"/bin/sh", "-c", "\"$0\" \"$@\" </dev/null 3>&-; echo $? >&3",
                                  program};
    for (const QString& argument : arguments) words.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, status[1], 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t shell = 0;
    const bool started =
        ::posix_spawn(&shell, "/bin/sh", &actions, &attributes, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(status[1]);
    if (!started) {
        ::close(status[0]);
        failed();
        return;
    }
    auto* watch = new QSocketNotifier(status[0], QSocketNotifier::Read, this);
    connect(watch, &QObject::destroyed, [fd = status[0]] { ::close(fd); });
    connect(watch, &QSocketNotifier::activated, this, [watch, shell, failed, fd = status[0]] {
        char said[16] = {};
        const ssize_t length = ::read(fd, said, sizeof said - 1);
        ::waitpid(shell, nullptr, 0);  // it ends as it writes
        if (length <= 0 || qstrcmp(said, "0\n") != 0) failed();
        watch->deleteLater();
    });
#else
    if (!QProcess::startDetached(viewer, arguments, QDir::currentPath())) failed();
#endif
}

namespace {

#ifdef Q_OS_UNIX
// The folder of the user's records: made private when new, and refused when it is a link,
// another user's, or writable by others, since then another user could hold or plant the lock.
records::Fallible<QString> RecordsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(QFileInfo(folder).path());  // the data folder above it, as a desktop makes it
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return records::Failure(QStringLiteral("フォルダー %1 を作れません（%2）")
                                    .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 022) != 0) {
        return records::Failure(
            info.st_uid != getuid()
                ? QStringLiteral("フォルダー %1 は別のユーザー（uid %2）が先に作ったものです")
                      .arg(folder)
                      .arg(info.st_uid)
                : QStringLiteral("フォルダー %1 はこのユーザーだけのフォルダーではありません"
                                 "（リンクか、他のユーザーも使えるフォルダー）")
                      .arg(folder));
    }
    return folder;
}

bool IsLink(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}
#endif

}  // namespace

// One copy for the records the copies would share, whatever else their environments say (a
// runtime folder of each, or none): on Unix a lock beside the records, on Windows the session's
// mutex.
InstanceGuard::Status LockFileGuard::Claim() {
#ifdef Q_OS_UNIX
    const records::Fallible<QString> folder = RecordsFolder();
    if (!folder) {
        error_ = folder.error();
        return Status::kFailed;
    }
    const QString path = *folder + QStringLiteral("/tolbek.lock");
    // The folder is the user's alone: a link there was never made by this program.
    if (IsLink(path)) QFile::remove(path);
    // The file locked must still be the one of that name: a copy that was ending may have removed
    // it between the open and the lock, and another copy may have made it anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        lock_ = std::make_unique<QFile>(path);
        if (!lock_->open(QIODevice::ReadWrite)) break;
        if (flock(lock_->handle(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return Status::kAnotherCopyRunning;
            break;
        }
        struct stat locked {};
        struct stat named {};
        if (fstat(lock_->handle(), &locked) == 0 &&
            stat(QFile::encodeName(path).constData(), &named) == 0 &&
            locked.st_ino == named.st_ino && locked.st_dev == named.st_dev) {
            held_ = true;
            return Status::kOnlyCopy;
        }
    }
    const bool refused = lock_->error() == QFileDevice::PermissionsError;
    error_ = refused ? QStringLiteral("ロックファイル %1 を作る権限がありません").arg(path)
                     : QStringLiteral("ロックファイル %1 を作れません").arg(path);
#else
    // A mutex named in the session's own namespace: Windows gives it to one copy and lets go of
    // it when that copy ends, however it ends.
    mutex_ = CreateMutexW(nullptr, FALSE, L"Local\\Tolbek-records");
    if (mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return Status::kOnlyCopy;
    if (mutex_ != nullptr) return Status::kAnotherCopyRunning;
    error_ = QStringLiteral("ほかに起動しているかどうかを確かめられません（エラー %1）")
                 .arg(GetLastError());
#endif
    return Status::kFailed;
}

LockFileGuard::~LockFileGuard() {
#ifdef Q_OS_UNIX
    if (held_) QFile::remove(lock_->fileName());
#else
    if (mutex_ != nullptr) CloseHandle(mutex_);
#endif
}

QString LockFileGuard::ErrorText() const {
    return error_;
}

void EndProcess(int status) {
    std::fflush(nullptr);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    std::exit(status);
}

QString DesktopReauthentication::SessionLogin() const {
    return QString::fromStdString(records::plain::files::Login());
}

records::Fallible<QString> DesktopReauthentication::Proved(const QString& login,
                                                           const QString& password) {
    std::string secret = password.toStdString();
    const auto proved = records::plain::files::Reauthenticated(login.toStdString(), secret);
    std::fill(secret.begin(), secret.end(), '\0');
    if (!proved) return records::Failure(QString::fromStdString(proved.error()));
    return QString::fromStdString(*proved);
}

}  // namespace ui

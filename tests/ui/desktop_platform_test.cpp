#include "ui/desktop_platform.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "core/entries.h"
#include "tests/qt_print.h"

namespace {

// Sets an environment variable, or with no value unsets it, for the life of the object.
class ScopedEnvironment final {
public:
    ScopedEnvironment(const char* name, const std::optional<QByteArray>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(DesktopMessageBoxes, KeepsAJapaneseLineWhole) {
    const core::RejectionBox r1 = core::BoxOf(core::Rejection::kNotNumeric);
    const QString text = QString::fromUtf8(r1.message.data(), r1.message.size());
    int lines = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        lines = label->height() / label->fontMetrics().lineSpacing();
        box->accept();
    });
    ui::DesktopMessageBoxes().Critical(nullptr, text, QStringLiteral("エラー"));
    EXPECT_EQ(lines, 1);
}

// A stand-in for xdg-open on PATH: it writes down its arguments and folder, then waits to be
// released and exits with the status it is told.
class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bin_.isValid() && current_.isValid());
        WriteFile(bin_.filePath(QStringLiteral("xdg-open")),
                  "#!/bin/sh\n"
                  "printf '%s\\n' \"$#\" \"$1\" \"$PWD\" > \"$OPENER_RECORD.tmp\"\n"
                  "mv \"$OPENER_RECORD.tmp\" \"$OPENER_RECORD\"\n"
                  "while [ ! -e \"$OPENER_RECORD.release\" ]; do sleep 0.05; done\n"
                  "exit \"$(cat \"$OPENER_RECORD.release\")\"\n");
        QFile::setPermissions(bin_.filePath(QStringLiteral("xdg-open")),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        previous_ = QDir::currentPath();
        QDir::setCurrent(current_.path());
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString Record() const { return current_.filePath(QStringLiteral("record")); }
    void Release(const char* status) const { WriteFile(Record() + ".release", status); }
    QStringList Recorded() const {
        QFile file(Record());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir bin_;
    QTemporaryDir current_;
    QString previous_;
    ui::DesktopHelpViewer viewer_;
};

TEST_F(HelpViewerTest, StartsTheOpenerWithOneArgumentAndReturnsWhileItRuns) {
    const ScopedEnvironment path("PATH", bin_.path().toLocal8Bit() + ":/usr/bin:/bin");
    const ScopedEnvironment record("OPENER_RECORD", Record().toLocal8Bit());
    const QString name = QStringLiteral("Help $(touch pwned); x.txt");
    WriteFile(current_.filePath(name), "help");
    int failures = 0;
    viewer_.Open(name, [&] { ++failures; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorded().isEmpty(); }, 10000));
    // Open came back while the opener still waits for its release.
    EXPECT_EQ(Recorded(), QStringList({"1", name, current_.path()}));
    EXPECT_FALSE(QFile::exists(current_.filePath(QStringLiteral("pwned"))));
    Release("0");
    QTest::qWait(300);
    EXPECT_EQ(failures, 0);
}

TEST_F(HelpViewerTest, TellsWhenTheOpenerFails) {
    const ScopedEnvironment path("PATH", bin_.path().toLocal8Bit() + ":/usr/bin:/bin");
    const ScopedEnvironment record("OPENER_RECORD", Record().toLocal8Bit());
    WriteFile(current_.filePath(QStringLiteral("Help.txt")), "help");
    Release("3");  // what xdg-open says when no tool can open the file
    int failures = 0;
    viewer_.Open(QStringLiteral("Help.txt"), [&] { ++failures; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, 10000));
}

TEST_F(HelpViewerTest, TellsAtOnceWhenThereIsNoOpenerOrNoReadableFile) {
    WriteFile(current_.filePath(QStringLiteral("Help.txt")), "help");
    int failures = 0;
    {
        const ScopedEnvironment path("PATH", current_.path().toLocal8Bit());
        viewer_.Open(QStringLiteral("Help.txt"), [&] { ++failures; });
        EXPECT_EQ(failures, 1);
    }
    const ScopedEnvironment path("PATH", bin_.path().toLocal8Bit());
    viewer_.Open(QStringLiteral("Missing.txt"), [&] { ++failures; });
    EXPECT_EQ(failures, 2);
}

// The lock guard with the runtime folder unusable (a file stands where Qt would make it), so that
// it falls back to the temporary folder, which the test points at a folder of its own.
class LockGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        const passwd* user = getpwuid(getuid());
        ASSERT_NE(user, nullptr);
        WriteFile(
            temp_.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)),
            "not a folder");
        ASSERT_TRUE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty());
    }
    QString OwnFolder() const { return temp_.filePath(QStringLiteral("tolbek-%1").arg(getuid())); }
    QString LockFile() const { return OwnFolder() + QStringLiteral("/tolbek.lock"); }

    QTemporaryDir temp_;
    const ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", std::nullopt};
    const ScopedEnvironment tmp_{"TMPDIR", temp_.path().toLocal8Bit()};
};

TEST_F(LockGuardTest, FallsBackToAPrivateFolderOfTheUser) {
    ui::LockFileGuard first;
    ASSERT_EQ(first.Claim(), ui::InstanceGuard::Status::kOnlyCopy)
        << first.ErrorText().toStdString();
    EXPECT_TRUE(QFile::exists(LockFile()));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(OwnFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(QFile::exists(temp_.filePath(QStringLiteral("tolbek.lock"))));
    ui::LockFileGuard second;
    EXPECT_EQ(second.Claim(), ui::InstanceGuard::Status::kAnotherCopyRunning);
}

TEST_F(LockGuardTest, ReleasesTheLockWhenGone) {
    {
        ui::LockFileGuard guard;
        ASSERT_EQ(guard.Claim(), ui::InstanceGuard::Status::kOnlyCopy);
    }
    EXPECT_FALSE(QFile::exists(LockFile()));
}

TEST_F(LockGuardTest, RefusesAFolderThatIsALinkOrOpenToOthers) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), OwnFolder()));
    ui::LockFileGuard linked;
    EXPECT_EQ(linked.Claim(), ui::InstanceGuard::Status::kFailed);
    EXPECT_TRUE(linked.ErrorText().contains(OwnFolder()));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    ASSERT_TRUE(QFile::remove(OwnFolder()));
    ASSERT_TRUE(QDir().mkdir(OwnFolder()));
    QFile::setPermissions(OwnFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    ui::LockFileGuard open;
    EXPECT_EQ(open.Claim(), ui::InstanceGuard::Status::kFailed);
}

TEST_F(LockGuardTest, TakesOverALockLeftAsALinkOrUnreadable) {
    ASSERT_TRUE(QDir().mkdir(OwnFolder()));
    QFile::setPermissions(OwnFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A link to a file that names a running process (this one) would read as a live lock.
    const QString planted = temp_.filePath(QStringLiteral("planted"));
    WriteFile(planted, QByteArray::number(QCoreApplication::applicationPid()) + "\ntolbek\n\n");
    ASSERT_TRUE(QFile::link(planted, LockFile()));
    {
        ui::LockFileGuard guard;
        EXPECT_EQ(guard.Claim(), ui::InstanceGuard::Status::kOnlyCopy)
            << guard.ErrorText().toStdString();
    }
    // What a power loss leaves: an empty lock file, and one of nonsense.
    for (const QByteArray& leftover : {QByteArray(), QByteArray("\x01\x02garbage")}) {
        WriteFile(LockFile(), leftover);
        QFile file(LockFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        file.close();
        ui::LockFileGuard guard;
        EXPECT_EQ(guard.Claim(), ui::InstanceGuard::Status::kOnlyCopy)
            << guard.ErrorText().toStdString();
    }
}

}  // namespace

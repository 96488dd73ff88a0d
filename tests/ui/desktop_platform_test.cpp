#include "ui/desktop_platform.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <optional>

#include "core/entries.h"
#include "records/draw_record.h"
#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"
#include "ui/desktop_record_output.h"
#include "ui/user_settings.h"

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
        // The desktop's own handlers are none of the test's: text's is set here where asked.
        for (const auto& [variable, folder] :
             {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_DATA_DIRS", "system-data"},
              std::pair{"XDG_CONFIG_HOME", "config"},
              std::pair{"XDG_CONFIG_DIRS", "system-config"}}) {
            QDir().mkpath(desktop_.filePath(QString::fromLatin1(folder)));
            environment_.push_back(std::make_unique<ScopedEnvironment>(
                variable, desktop_.filePath(QString::fromLatin1(folder)).toLocal8Bit()));
        }
        WriteFile(bin_.filePath(QStringLiteral("xdg-open")),
                  "#!/bin/sh\n"
                  "printf '%s\\n' \"$#\" \"$1\" \"$PWD\" > \"$OPENER_RECORD.tmp\"\n"
                  "mv \"$OPENER_RECORD.tmp\" \"$OPENER_RECORD\"\n"
                  "while [ ! -e \"$OPENER_RECORD.release\" ]; do sleep 0.05; done\n"
                  "touch \"$OPENER_RECORD.done\"\n"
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

    // Plain text opened by a desktop entry that runs in a terminal or not.
    void TextOpensWith(bool terminal) const {
        QDir().mkpath(desktop_.filePath(QStringLiteral("data/applications")));
        WriteFile(desktop_.filePath(QStringLiteral("data/applications/editor.desktop")),
                  terminal ? "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n"
                             "Terminal=true\n"
                           : "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\n");
        WriteFile(desktop_.filePath(QStringLiteral("config/mimeapps.list")),
                  "[Default Applications]\ntext/plain=editor.desktop\n");
    }

    QTemporaryDir desktop_;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
    QTemporaryDir bin_;
    QTemporaryDir current_;
    QString previous_;
    ui::DesktopHelpViewer viewer_;
};

// A terminal editor as the handler of plain text: the tool's own help window instead, at once.
TEST_F(HelpViewerTest, LeavesHelpToItsOwnWindowWhereTextOpensInATerminal) {
    const ScopedEnvironment path("PATH", bin_.path().toLocal8Bit() + ":/usr/bin:/bin");
    const ScopedEnvironment record("OPENER_RECORD", Record().toLocal8Bit());
    WriteFile(current_.filePath(QStringLiteral("Help.txt")), "help");
    TextOpensWith(true);
    int failures = 0;
    viewer_.Open(QStringLiteral("Help.txt"), [&] { ++failures; });
    EXPECT_EQ(failures, 1);
    QTest::qWait(300);
    EXPECT_TRUE(Recorded().isEmpty()) << "the opener ran all the same";
    TextOpensWith(false);
    viewer_.Open(QStringLiteral("Help.txt"), [&] { ++failures; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorded().isEmpty(); }, 10000));
    Release("0");
    QTest::qWait(300);
    EXPECT_EQ(failures, 1);
}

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

// Detached: the viewer goes on when the program, and its viewer object, have ended.
TEST_F(HelpViewerTest, TheOpenerOutlivesTheProgram) {
    const ScopedEnvironment path("PATH", bin_.path().toLocal8Bit() + ":/usr/bin:/bin");
    const ScopedEnvironment record("OPENER_RECORD", Record().toLocal8Bit());
    WriteFile(current_.filePath(QStringLiteral("Help.txt")), "help");
    {
        ui::DesktopHelpViewer viewer;
        viewer.Open(QStringLiteral("Help.txt"), [] {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorded().isEmpty(); }, 10000));
    }
    Release("0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Record() + ".done"); }, 10000))
        << "the opener was ended with the program";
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

// A pipe planted as the settings file would hold every window that reads a setting: passed over,
// the settings live as long as the object does, and the pipe is left as it was.
TEST(UserSettingsTest, PassesOverAPipeInThePlaceOfTheFile) {
    QTemporaryDir config;
    ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("tolbek"))));
    const QString pipe = config.filePath(QStringLiteral("tolbek/tolbek.conf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ScopedEnvironment home{"XDG_CONFIG_HOME", config.path().toLocal8Bit()};
    alarm(30);  // a wait on the pipe ends the test as a failure
    {
        const std::unique_ptr<QSettings> settings = ui::UserSettings();
        settings->setValue(QStringLiteral("lot/inspector"), QStringLiteral("佐藤"));
        EXPECT_EQ(settings->value(QStringLiteral("lot/inspector")).toString(),
                  QStringLiteral("佐藤"));
    }
    EXPECT_FALSE(ui::UserSettings()->contains(QStringLiteral("lot/inspector")));
    alarm(0);
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The lock guard with the records in a data folder of the test's own.
class LockGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(QDir().mkpath(temp_.filePath(QStringLiteral("data"))));
        QCoreApplication::setApplicationName(QStringLiteral("tolbek"));  // as the program names it
    }
    void TearDown() override { QCoreApplication::setApplicationName(name_); }
    QString OwnFolder() const { return temp_.filePath(QStringLiteral("data/tolbek")); }
    QString LockFile() const { return OwnFolder() + QStringLiteral("/tolbek.lock"); }

    const QString name_ = QCoreApplication::applicationName();
    QTemporaryDir temp_;
    const ScopedEnvironment data_{"XDG_DATA_HOME",
                                  temp_.filePath(QStringLiteral("data")).toLocal8Bit()};
};

// Beside the records the copies share, made the user's alone: a second copy is refused whatever
// its runtime folder, none or one open to all.
TEST_F(LockGuardTest, KeepsTheLockBesideTheRecordsWhateverTheRuntimeFolder) {
    ui::LockFileGuard first;
    ASSERT_EQ(first.Claim(), ui::InstanceGuard::Status::kOnlyCopy)
        << first.ErrorText().toStdString();
    EXPECT_TRUE(QFile::exists(LockFile()));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(OwnFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QTemporaryDir open;
    QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    for (const std::optional<QByteArray>& runtime :
         {std::optional<QByteArray>(), std::optional(open.path().toLocal8Bit()),
          std::optional(temp_.path().toLocal8Bit())}) {
        const ScopedEnvironment elsewhere{"XDG_RUNTIME_DIR", runtime};
        ui::LockFileGuard second;
        EXPECT_EQ(second.Claim(), ui::InstanceGuard::Status::kAnotherCopyRunning)
            << runtime.value_or("(none)").toStdString();
    }
}

TEST_F(LockGuardTest, ReleasesTheLockWhenGone) {
    {
        ui::LockFileGuard guard;
        ASSERT_EQ(guard.Claim(), ui::InstanceGuard::Status::kOnlyCopy);
    }
    ui::LockFileGuard next;
    EXPECT_EQ(next.Claim(), ui::InstanceGuard::Status::kOnlyCopy);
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
    EXPECT_TRUE(open.ErrorText().contains(OwnFolder()));
}

// Another user made the folder first: said in words, with the folder's name.
TEST_F(LockGuardTest, SaysWhenAnotherUserTookTheFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder another user's";
    ASSERT_TRUE(QDir().mkdir(OwnFolder()));
    QFile::setPermissions(OwnFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(chown(QFile::encodeName(OwnFolder()).constData(), 65534, 65534), 0);
    ui::LockFileGuard guard;
    EXPECT_EQ(guard.Claim(), ui::InstanceGuard::Status::kFailed);
    EXPECT_TRUE(guard.ErrorText().contains(OwnFolder()));
    EXPECT_TRUE(guard.ErrorText().contains(QStringLiteral("別のユーザー"))) << guard.ErrorText();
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

namespace {

// The save dialog, answered by a test: each answer is given to the next dialog that comes up,
// which the answer may accept with a name or reject.
class SaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        lot_.record.number = 12;
        lot_.record.draw.drawnAt =
            QDateTime(QDate(2026, 12, 20), QTime(9, 0, 0), Qt::OffsetFromUTC, 9 * 3600);
        lot_.record.draw.lotSize = 100;
        lot_.record.draw.sampleCount = 2;
        lot_.record.draw.sample = {5, 17};
        lot_.record.hash = QString(64, QLatin1Char('a'));
    }
    // Saves, answering the dialogs in turn; the names each dialog offered come back.
    QStringList SaveAnswering(const std::vector<std::function<void(QFileDialog&)>>& answers) {
        QStringList offered;
        std::size_t next = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || next == answers.size() || !dialog->isVisible()) return;
            offered << dialog->selectedFiles().value(0);
            answers[next++](*dialog);
        });
        poll.start(20);
        ui::DesktopRecordOutput(boxes_).Save(nullptr, lot_);
        return offered;
    }
    // As a user types a name into the dialog's field, in the test's folder, and presses Save.
    void Type(QFileDialog& dialog, const char* name) const {
        dialog.setDirectory(folder_.path());
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromLatin1(name));
        static_cast<QDialog&>(dialog).accept();  // what the Save button does
    }
    QString Path(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }
    QByteArray Content(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder_;
    const ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_.filePath("config").toLocal8Bit()};
    records::InspectedDraw lot_;
    fakes::MessageBoxes boxes_;
};

// The preview opens readable: the page as wide as the window, the window most of the screen's
// height; its print button then asks for the printer.
TEST_F(SaveDialogTest, PreviewsThePageAtItsWidthInALargeWindow) {
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    QSize size;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (preview == nullptr || !preview->isVisible()) return;
        poll.stop();
        zoom = preview->findChild<QPrintPreviewWidget*>()->zoomMode();
        size = preview->size();
        preview->reject();
    });
    poll.start(20);
    ui::DesktopRecordOutput(boxes_).Print(nullptr, lot_);
    EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(size.height(), room.height() * 8 / 10) << size.width() << " x " << size.height();
}

TEST_F(SaveDialogTest, AsksAgainBeforeReplacingTheFileAnExtensionLeadsTo) {
    {
        QFile existing(Path("existing.pdf"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("the user's own");
    }
    const QStringList offered = SaveAnswering({
        [&](QFileDialog& dialog) { Type(dialog, "existing"); },
        [](QFileDialog& dialog) { dialog.reject(); },
    });
    ASSERT_EQ(offered.size(), 2) << "the dialog did not ask again";
    EXPECT_TRUE(offered[0].endsWith(QStringLiteral("tolbek_記録000012_2026-12-20.pdf")));
    EXPECT_EQ(offered[1], Path("existing.pdf"));
    EXPECT_EQ(Content("existing.pdf"), QByteArray("the user's own"));
}

// The dialog's list dates its files as Japanese writes dates, whatever the desktop's language.
TEST_F(SaveDialogTest, DatesTheFilesInTheJapaneseForm) {
    {
        QFile existing(Path("earlier.pdf"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    QString shown;
    SaveAnswering({[&](QFileDialog& dialog) {
        dialog.setDirectory(folder_.path());
        auto* files = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return files->index(Path("earlier.pdf"), 3).isValid(); }, 5000));
        // What the list shows: its own model's, over the file system's.
        const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const auto* shownModel = qobject_cast<const QAbstractProxyModel*>(list->model());
        const QModelIndex cell = files->index(Path("earlier.pdf"), 3);
        shown = (shownModel != nullptr ? shownModel->mapFromSource(cell) : cell).data().toString();
        dialog.reject();
    }});
    const QDateTime modified = QFileInfo(Path("earlier.pdf")).lastModified();
    EXPECT_EQ(shown,
              QLocale(QLocale::Japanese, QLocale::Japan).toString(modified, QLocale::ShortFormat));
}

// The lot list is CSV whatever the name typed ends in.
TEST_F(SaveDialogTest, SavesTheLotListAsCsv) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            Type(*dialog, "lots");
        }
    });
    poll.start(20);
    ui::DesktopRecordOutput(boxes_).SaveLots(nullptr, {lot_});
    EXPECT_TRUE(Content("lots.csv").startsWith("\xEF\xBB\xBF記録番号,"));
    EXPECT_TRUE(Content("lots.csv").contains("\r\n12,2026-12-20 09:00:00,UTC+09:00,"))
        << Content("lots.csv").toStdString();
}

TEST_F(SaveDialogTest, TheTypedExtensionChoosesTheFormat) {
    SaveAnswering({[&](QFileDialog& dialog) { Type(dialog, "sample.csv"); }});  // PDF chosen
    EXPECT_TRUE(Content("sample.csv").startsWith("\xEF\xBB\xBF"))
        << "not written as CSV: " << QDir(folder_.path()).entryList(QDir::Files).join(' ');
    EXPECT_FALSE(QFile::exists(Path("sample.csv.pdf")));
    EXPECT_TRUE(boxes_.shown.empty());
}

// Never the working folder, which is the package's own when started from the menu: the
// Documents folder or home at first, then the folder used last.
TEST_F(SaveDialogTest, OpensWhereTheUserSavedLast) {
    const ScopedEnvironment home{"HOME", folder_.filePath("home").toLocal8Bit()};
    QDir().mkpath(folder_.filePath("home"));
    const auto cancel = [](QFileDialog& dialog) { dialog.reject(); };
    const QString first = SaveAnswering({cancel}).value(0);
    EXPECT_TRUE(first.startsWith(folder_.filePath("home") + "/")) << first;
    SaveAnswering({[&](QFileDialog& dialog) { Type(dialog, "kept.pdf"); }});
    ASSERT_TRUE(QFile::exists(Path("kept.pdf")));
    const QString next = SaveAnswering({cancel}).value(0);
    EXPECT_EQ(QFileInfo(next).path(), folder_.path());
}

}  // namespace

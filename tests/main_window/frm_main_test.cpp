/*
 * Drives the main window through its widgets and through key events, with the platform's message
 * boxes, help viewer, lock states and instance guard replaced by fakes that the tests set
 * beforehand or read afterwards. FrmMainTest takes window_ and platform_ from the shared fixture
 * and adds lookups by object name; the enabling-rule and help tests build on it. What the window
 * reads while loading has to be set first, so such tests change platform_ and then load a second
 * window from it. The FrmMainLoad tests build a platform of their own instead, because they judge
 * the result of Load() itself.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include "tests/main_window/main_window_fixture.h"

namespace {

// Each accessor looks its widget up by object name at every call and keeps no pointer, so none is
// left dangling when a test replaces window_.
class FrmMainTest : public MainWindowFixture {
protected:
    QLineEdit* TxtKensa() const { return Find<QLineEdit>("TxtKensa"); }
    QLineEdit* TxtNukitori() const { return Find<QLineEdit>("TxtNukitori"); }
    QPushButton* CmdRnd() const { return Find<QPushButton>("CmdRnd"); }

    // The menu entries are actions, so a test can trigger() one directly; pressing its Alt key as
    // well, as the help tests do, also covers the mnemonic.
    QAction* Menu(const char* name) const { return Find<QAction>(name); }
};

TEST_F(FrmMainTest, StartsWithItsLayout) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Kivomar Ver1.8"));
    EXPECT_EQ(window_->width(), 411);
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(QApplication::focusWidget(), TxtKensa());
    EXPECT_FALSE(CmdRnd()->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("CmdClear")->isEnabled());
    // isVisible() is false for every child of a window that is not shown, so these two checks mean
    // something only because the window is up; the focus check above depends on that too.
    EXPECT_FALSE(Find<QLabel>("Label3")->isVisible());
    EXPECT_FALSE(Find<QProgressBar>("PBarSyori")->isVisible());

    EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("１．最大数を入力してください"));
    EXPECT_EQ(Find<QLabel>("Label2")->text(), QStringLiteral("２．抜き取り数を入力してください"));
    EXPECT_EQ(CmdRnd()->text(), QStringLiteral("乱　数　発　生"));
    EXPECT_EQ(Find<QPushButton>("CmdClear")->text(), QStringLiteral("値　ク　リ　ア"));
    EXPECT_EQ(TxtKensa()->toolTip(), QStringLiteral("32736以下の数字を入力して下さい。"));
    EXPECT_EQ(TxtNukitori()->toolTip(), QStringLiteral("1000以下の数字を入力して下さい。"));
    EXPECT_EQ(TxtKensa()->geometry(), QRect(261, 15, 127, 25));

    const QList<QAction*> menus = window_->menuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("終了(&Q)"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("履歴(&R)"));
    EXPECT_EQ(menus[3]->text(), QStringLiteral("抜取方式(&P)"));
    // With no submenu behind it, the entry acts at once when chosen instead of opening a list.
    EXPECT_EQ(menus[0]->menu(), nullptr);
}

// Both fields need text first: without it CmdRnd is disabled, and Tab passes over a disabled
// widget. The fourth Tab closes the ring at the lot size.
TEST_F(FrmMainTest, FocusOrderRunsThroughFieldsAndButtons) {
    TxtKensa()->setText(QStringLiteral("1"));
    TxtNukitori()->setText(QStringLiteral("1"));
    TxtKensa()->setFocus();
    const QStringList expected{"TxtNukitori", "CmdRnd", "CmdClear", "TxtKensa"};
    for (const QString& name : expected) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
}

TEST_F(FrmMainTest, StatusBarShowsDateTimeAndLockStates) {
    // Set before the second window is made, since a change made after its load would need a notice
    // to reach the panels.
    platform_.lockStates.capsLock = std::nullopt;  // a platform that cannot tell
    // The panels are made and read at load.
    window_ = std::make_unique<FrmMain>(platform_.Lend());
    ASSERT_TRUE(window_->Load());
    const QList<QLabel*> panels = window_->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 5);
    EXPECT_EQ(panels[0]->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_TRUE(panels[1]->text().contains(QLatin1Char(':')));
    // An unknown state is spelled out in the text, while on and off are told apart by whether the
    // panel is enabled, as the NUM panel shows below.
    EXPECT_EQ(panels[2]->text(), QStringLiteral("CAPS 不明"));
    EXPECT_EQ(panels[3]->text(), QStringLiteral("NUM"));
    EXPECT_TRUE(panels[3]->isEnabled());
    EXPECT_TRUE(panels[4]->text().isEmpty());

    // The platform tells of a change.
    platform_.lockStates.capsLock = true;
    platform_.lockStates.numLock = false;
    // One notice for two changed keys: both panels must be refreshed by it. The labels found
    // before the change are checked again, so they have to be updated in place and not made anew.
    platform_.lockStates.changed();
    EXPECT_EQ(panels[2]->text(), QStringLiteral("CAPS"));
    EXPECT_TRUE(panels[2]->isEnabled());
    EXPECT_FALSE(panels[3]->isEnabled());
}

TEST_F(FrmMainTest, StatusBarLooksAgainWhereThePlatformDoesNotTell) {
    platform_.lockStates.tells = false;
    window_ = std::make_unique<FrmMain>(platform_.Lend());
    ASSERT_TRUE(window_->Load());
    const QList<QLabel*> panels = window_->statusBar()->findChildren<QLabel*>();
    // No changed() follows, so the window has to look for itself. qWaitFor runs the event loop
    // meanwhile, which lets a timer fire, and gives up after its default of five seconds.
    platform_.lockStates.capsLock = true;
    // A few times a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels[2]->text() == QStringLiteral("CAPS"); }));
}

// One case: the text typed into each field and whether the run button should then be enabled. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. PrintTo makes a failure show that name instead of the raw bytes.
struct Edit {
    const char* name;
    const char* kensa;
    const char* nukitori;
    bool enabled;
    friend void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }
};

class EnablingRule : public FrmMainTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EnablingRule, FollowsBothFields) {
    const Edit edit = GetParam();
    TxtKensa()->setFocus();
    Type(QString::fromUtf8(edit.kensa));
    TxtNukitori()->setFocus();
    Type(QString::fromUtf8(edit.nukitori));
    EXPECT_EQ(CmdRnd()->isEnabled(), edit.enabled);
    // The sample count has the focus and is not empty in the enabled cases, so Backspace takes one
    // character from it. "10" becomes "1" and the button stays enabled; "1" becomes empty and it
    // is disabled. size() counts bytes, which equals characters here because the cases are ASCII.
    if (edit.enabled) {
        Press(Qt::Key_Backspace);  // deleting the last character disables it again
        EXPECT_EQ(CmdRnd()->isEnabled(), std::string(edit.nukitori).size() > 1);
    }
}

// The button asks only for text, not for a number: a blank in each field is enough, and a bad
// value is left for the run to report. A full test name reads
// Edits/EnablingRule.FollowsBothFields/Both.
INSTANTIATE_TEST_SUITE_P(Edits, EnablingRule,
                         ::testing::Values(Edit{"OnlyLotSize", "100", "", false},
                                           Edit{"OnlySampleCount", "", "10", false},
                                           Edit{"OneCharacterEach", "1", "1", true},
                                           Edit{"BlanksCountAsText", " ", " ", true},
                                           Edit{"Both", "100", "10", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first Enter arrives while the field is empty and must leave the focus alone; the second
// moves it on without adding anything to the text.
TEST_F(FrmMainTest, EnterInLotSizeMovesOnOnlyWithText) {
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), TxtKensa());
    Type(QStringLiteral("100"));
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), TxtNukitori());
    EXPECT_EQ(TxtKensa()->text(), QStringLiteral("100"));
}

// Whether the field is empty counts before the key acts, so the press that deletes the 5 stays in
// the field and only the next one goes back.
TEST_F(FrmMainTest, BackspaceInEmptySampleCountGoesBack) {
    Press(Qt::Key_Backspace);  // no special effect in the lot-size field
    EXPECT_EQ(QApplication::focusWidget(), TxtKensa());
    Type(QStringLiteral("100"));
    Press(Qt::Key_Return);
    Type(QStringLiteral("5"));
    Press(Qt::Key_Backspace);  // deletes as usual
    EXPECT_EQ(QApplication::focusWidget(), TxtNukitori());
    EXPECT_TRUE(TxtNukitori()->text().isEmpty());
    Press(Qt::Key_Backspace);  // now empty: back to the lot size, which keeps its text
    EXPECT_EQ(QApplication::focusWidget(), TxtKensa());
    EXPECT_EQ(TxtKensa()->text(), QStringLiteral("100"));
}

TEST_F(FrmMainTest, ClearEmptiesFieldsAndSharedValues) {
    Type(QStringLiteral("100"));
    Press(Qt::Key_Return);
    Type(QStringLiteral("10"));
    // The shared values are filled by hand so that finding them empty afterwards proves the click
    // cleared them. One holds a number and the other a text, so both kinds are covered.
    Kensa.SetNumber(100);
    Nukitori.SetText(QStringLiteral("10"));
    QTest::mouseClick(Find<QPushButton>("CmdClear"), Qt::LeftButton);
    EXPECT_TRUE(TxtKensa()->text().isEmpty());
    EXPECT_TRUE(TxtNukitori()->text().isEmpty());
    EXPECT_TRUE(Kensa.IsEmpty());
    EXPECT_TRUE(Nukitori.IsEmpty());
    EXPECT_FALSE(CmdRnd()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), TxtKensa());
}

// Runs each test with a fresh temporary folder as the current one, because the help command looks
// for Help.txt there. The current folder belongs to the whole process, so the old one is kept in
// previous_ and put back for the tests that follow.
class HelpTest : public FrmMainTest {
protected:
    void SetUp() override {
        FrmMainTest::SetUp();
        ASSERT_TRUE(current_.isValid() && program_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(current_.path());
    }
    // This runs before the members are destroyed, so the temporary folder is no longer the current
    // one when QTemporaryDir removes it; Windows refuses to delete a folder that is in use as the
    // current one.
    void TearDown() override { QDir::setCurrent(previous_); }
    // The file is left empty, since the tests that call this need it only to exist.
    static void WriteHelp(const QTemporaryDir& folder) {
        QFile file(folder.filePath(QStringLiteral("Help.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir current_;
    QTemporaryDir program_;  // stands for the program's own folder
    QString previous_;
};

TEST_F(HelpTest, OpensTheFileOfTheCurrentFolderEachTime) {
    WriteHelp(current_);
    Menu("MenuHelp")->trigger();
    Press(Qt::Key_H, Qt::AltModifier);
    // Two entries, one from the menu and one from Alt+H: the second request goes to the viewer
    // again. The name is relative, so it is resolved against the current folder.
    EXPECT_EQ(platform_.helpViewer.opened, QStringList({"Help.txt", "Help.txt"}));
    EXPECT_TRUE(platform_.messageBoxes.shown.empty());
}

TEST_F(HelpTest, TellsWhenTheCurrentFolderHasNone) {
    WriteHelp(program_);
    Menu("MenuHelp")->trigger();
    // The file is looked for before the viewer is asked, so the viewer gets no request at all.
    EXPECT_TRUE(platform_.helpViewer.opened.isEmpty());
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes.shown[0].text,
              QStringLiteral("Help.txt が見つかりません。ヘルプを表示できません！"));
    EXPECT_EQ(platform_.messageBoxes.shown[0].title, QStringLiteral("File not Found"));
}

#ifndef _WIN32  // a pipe in the file system is POSIX's
// A pipe or a folder named Help.txt is there but holds no text: said so, and never opened.
TEST_F(HelpTest, TellsWhenHelpIsNoRegularFile) {
    const QString pipe = current_.filePath(QStringLiteral("Help.txt"));
    // Opening a pipe to read waits until something opens it to write, so a window that tried to
    // read this one would hang; the kind of file has to be checked first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Menu("MenuHelp")->trigger();
    EXPECT_TRUE(platform_.helpViewer.opened.isEmpty());
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(platform_.messageBoxes.shown[0].text.contains(QStringLiteral("通常のファイル")))
        << platform_.messageBoxes.shown[0].text;
    EXPECT_EQ(platform_.messageBoxes.shown[0].title, QStringLiteral("ヘルプ"));
}
#endif

TEST_F(HelpTest, ShowsTheTextItselfWhenNoViewerCan) {
    QFile file(current_.filePath(QStringLiteral("Help.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("使い方\n");
    // Closing flushes the text to disk, where the window must find it when it reads the file
    // itself.
    file.close();
    platform_.helpViewer.fails = true;
    Press(Qt::Key_H, Qt::AltModifier);
    auto* help = window_->findChild<QDialog*>(QStringLiteral("FrmHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* text = help->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("使い方\n"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(platform_.messageBoxes.shown.empty());
    QTest::keyClick(help, Qt::Key_Escape);
    // findChild finds a hidden dialog too, so this asks that Escape lead to its deletion and not
    // merely to its closing. The deletion may be deferred, hence the wait with the event loop
    // running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->findChild<QDialog*>("FrmHelp"); }));
}

// Help.txt exists when the command is given, so the first check passes and the viewer is asked.
// The failure arrives later, when the fallback has nothing left to read: the result must be one
// message box and no empty dialog.
TEST_F(HelpTest, SaysWhyWhenTheFileCannotBeRead) {
    WriteHelp(current_);
    Menu("MenuHelp")->trigger();
    // The viewer fails after the file has gone.
    ASSERT_TRUE(QFile::remove(current_.filePath(QStringLiteral("Help.txt"))));
    platform_.helpViewer.laterFailure();
    EXPECT_EQ(window_->findChild<QDialog*>(QStringLiteral("FrmHelp")), nullptr);
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(platform_.messageBoxes.shown[0].text.startsWith(
        QStringLiteral("Help.txt を読み込めません。")));
}

TEST_F(FrmMainTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
    TxtKensa()->setText(QStringLiteral("abc"));
    TxtNukitori()->setText(QStringLiteral("1"));
    auto* clear = Find<QPushButton>("CmdClear");
    // Return is the main key and Enter the keypad's. Text and focus are set anew each time round,
    // because the clear button empties the field and moves the focus to the lot size.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        TxtKensa()->setText(QStringLiteral("abc"));
        clear->setFocus();
        Press(key);
        EXPECT_TRUE(TxtKensa()->text().isEmpty()) << key;
    }
    // On the run button Enter starts a run: here it ends in the R1 box.
    TxtKensa()->setText(QStringLiteral("abc"));
    // The clear button has emptied both fields, and the run button takes the focus only while it
    // is enabled, so both need text again. "abc" is no number, which ends the run in an error box.
    TxtNukitori()->setText(QStringLiteral("1"));
    CmdRnd()->setFocus();
    Press(Qt::Key_Return);
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes.shown[0].title, QStringLiteral("エラー"));
}

// A QLineEdit holds 32767 characters unless told otherwise and cuts off the rest. The first text
// has 1 + 40000 + 1 = 40002 characters, its last one a letter that a cut would lose; the second
// shows that typing still works past the default, 40000 + 1 = 40001.
TEST_F(FrmMainTest, FieldsKeepTextOfAnyLength) {
    const QString longText =
        QStringLiteral("5") + QString(40000, QLatin1Char(' ')) + QStringLiteral("a");
    TxtKensa()->setText(longText);
    EXPECT_EQ(TxtKensa()->text(), longText);
    TxtNukitori()->setFocus();
    TxtNukitori()->setText(QString(40000, QLatin1Char(' ')));
    Type(QStringLiteral("1"));
    EXPECT_EQ(TxtNukitori()->text().size(), 40001);
}

// A panel must be at least as tall as a line of its font and end inside the bar, or its text would
// be clipped.
TEST_F(FrmMainTest, StatusPanelsShowTheirTextWhole) {
    for (const QLabel* panel : window_->statusBar()->findChildren<QLabel*>()) {
        EXPECT_GE(panel->contentsRect().height(), panel->fontMetrics().height())
            << panel->objectName().toStdString();
        EXPECT_LE(panel->geometry().bottom(), window_->statusBar()->rect().bottom())
            << panel->objectName().toStdString();
    }
    // The three heights must add up exactly to the window's: a smaller window would cut off a
    // part, a taller one would leave a gap.
    EXPECT_EQ(window_->height(), window_->menuBar()->height() + window_->centralWidget()->height() +
                                     window_->statusBar()->height());
}

// QFontInfo tells which font is really in use, not which was asked for, so this fails on a machine
// where no Gothic face is found. The family may be reported by its Latin or its Japanese name, so
// either is accepted.
TEST_F(FrmMainTest, MenusAndStatusBarUseTheGothicFace) {
    const QString family = QFontInfo(window_->statusBar()->font()).family();
    EXPECT_TRUE(family.contains(QStringLiteral("Gothic")) ||
                family.contains(QStringLiteral("ゴシック")))
        << family.toStdString();
    EXPECT_EQ(QFontInfo(window_->menuBar()->font()).family(), family);
}

TEST_F(FrmMainTest, QuitClosesTheWindow) {
    Press(Qt::Key_Q, Qt::AltModifier);
    EXPECT_FALSE(window_->isVisible());
}

// Help.txt keeps up with the menu: each command is named there, with its Alt key.
TEST(HelpText, NamesEveryMenuCommandAndItsKey) {
    QFile file(QStringLiteral(HELP_TXT));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    fakes::Platform platform;
    FrmMain window(platform.Lend());
    const QList<QAction*> commands = window.menuBar()->actions();
    // Without a lower bound an empty menu bar would let the loop below pass with nothing checked.
    // The commands are there from the constructor on, so Load() is not needed.
    ASSERT_GE(commands.size(), 4);
    for (const QAction* command : commands) {
        const QString name = QString(command->text()).remove(QLatin1Char('&'));  // 履歴(R)
        // The key is the character after the ampersand: 履歴(&R) gives R, and the text searched for
        // is 「履歴(R)」（Alt+R）. The brackets around the key are the full-width ones, and Help.txt
        // must use the same.
        const QChar key = command->text().at(command->text().indexOf(QLatin1Char('&')) + 1);
        EXPECT_TRUE(help.contains(QStringLiteral("「%1」（Alt+%2）").arg(name).arg(key)))
            << name << " is not in Help.txt with its key";
    }
    // These shortcuts have no entry in the menu bar for the loop above to find, so they are listed
    // by hand.
    for (const char* key : {"Ctrl+P", "Ctrl+S", "Ctrl+C"}) {
        EXPECT_TRUE(help.contains(QString::fromLatin1(key))) << key;
    }
}

// Here Load() must return false, with the message box as the only thing the user sees.
TEST(FrmMainLoad, RefusesASecondCopyBeforeShowingAnything) {
    fakes::Platform platform;
    platform.instanceGuard.status = ui::InstanceGuard::Status::kAnotherCopyRunning;
    FrmMain window(platform.Lend());
    EXPECT_FALSE(window.Load());
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(platform.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform.messageBoxes.shown[0].text,
              QStringLiteral("既に起動しています。二重起動はできません"));
    EXPECT_EQ(platform.messageBoxes.shown[0].title, QStringLiteral("Tolbek"));
}

// Failing to take the lock is not the same as finding another copy: the user is told, but Load()
// still returns true. The box must give the particular reason, not only its general title.
TEST(FrmMainLoad, ReportsAFailureAndGoesOn) {
    fakes::Platform platform;
    platform.instanceGuard.status = ui::InstanceGuard::Status::kFailed;
    FrmMain window(platform.Lend());
    EXPECT_TRUE(window.Load());
    ASSERT_EQ(platform.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform.messageBoxes.shown[0].title, QStringLiteral("実行時エラー"));
    EXPECT_TRUE(
        platform.messageBoxes.shown[0].text.contains(QStringLiteral("lock folder is read-only")));
    EXPECT_FALSE(platform.messageBoxes.shown[0].text.contains(QStringLiteral("ライブラリ")))
        << "a lock that could not be taken blamed on a missing library";
}

}  // namespace

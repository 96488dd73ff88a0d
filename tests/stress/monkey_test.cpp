// Random key presses and clicks, seeded so that a failure replays, on every window the program
// shows: the input window (also while it is blocked by a modal window), the result window, and
// the real message boxes. Throughout: no crash, never two result windows, never a busy state left
// on screen, and every closed result window or rejection box leaves the input window cleared.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <random>

#include "main_window/frm_main.h"
#include "result_window/frm_sub.h"
#include "tests/fakes/fake_platform.h"
#include "ui/desktop_platform.h"

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Weighted toward what makes runs: digits and Enter.
const std::vector<Key> kKeys = {
    {Qt::Key_0},
    {Qt::Key_1},
    {Qt::Key_1},
    {Qt::Key_2},
    {Qt::Key_3},
    {Qt::Key_5},
    {Qt::Key_9},
    {Qt::Key_0},
    {Qt::Key_Return},
    {Qt::Key_Return},
    {Qt::Key_Return},
    {Qt::Key_Enter},
    {Qt::Key_Backspace},
    {Qt::Key_Escape},
    {Qt::Key_Tab},
    {Qt::Key_Space},
    {Qt::Key_Minus},
    {Qt::Key_Period},
    {Qt::Key_Comma},
    {Qt::Key_E},
    {Qt::Key_A},
    {Qt::Key_Left},
    {Qt::Key_Right},
    {Qt::Key_Up},
    {Qt::Key_Down},
    {Qt::Key_End},
    {Qt::Key_PageDown},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_H, Qt::AltModifier},
};

class Monkey final : public QObject {
public:
    Monkey(unsigned seed, FrmMain& main) : random_(seed), main_(main) {
        qApp->installEventFilter(this);
    }
    ~Monkey() override { qApp->removeEventFilter(this); }

    // One action; false once the actions are used up and every modal window is closed.
    bool Step(int actionsLeft) {
        CheckScreen();
        if (actionsLeft <= 0) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
                return true;
            }
            return false;
        }
        const int step = ++steps_;
        acting_.push_back(step);
        // Keys go to the focus widget of the window that takes input. (The window-level key
        // functions of QTest spin the event loop, which would run steps inside steps.)
        QWidget* window = QApplication::activeModalWidget() != nullptr
                              ? QApplication::activeModalWidget()
                              : static_cast<QWidget*>(&main_);
        QWidget* receiver = window->focusWidget() != nullptr ? window->focusWidget() : window;
        switch (std::uniform_int_distribution<int>(0, 6)(random_)) {
            case 0:
                ClickSomewhere(RandomWindow());
                break;
            case 1:
            case 2:  // a whole entry in place of what the field held, as a person types one
                QTest::keyClick(receiver, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(receiver, QString::number(RandomEntry()));
                QTest::keyClick(receiver, Qt::Key_Return);
                break;
            default: {
                const Key key =
                    kKeys[std::uniform_int_distribution<std::size_t>(0, kKeys.size() - 1)(random_)];
                QTest::keyClick(receiver, key.key, key.modifiers);
            }
        }
        // A rejected run ends with the clear command before the action that started it returns;
        // unless other steps ran after its box closed (they may type again), the fields are empty.
        acting_.pop_back();
        if (step == rejectionStartedBy_) {
            if (steps_ == rejectionClosedAtStep_) ExpectCleared("after a rejection");
            rejectionStartedBy_ = 0;
        }
        return true;
    }

    int resultWindows = 0;
    int rejections = 0;
    int steps() const { return steps_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow()) return false;
        if (event->type() == QEvent::Show && qobject_cast<FrmSub*>(window) != nullptr)
            ++resultWindows;
        if (event->type() == QEvent::Hide && qobject_cast<FrmSub*>(window) != nullptr) {
            ExpectCleared("after a result window");  // Form_Unload has just run
        }
        if (event->type() == QEvent::Show && IsRejectionBox(window) && !acting_.empty()) {
            rejectionStartedBy_ = acting_.back();
        }
        if (event->type() == QEvent::Hide && IsRejectionBox(window)) {
            ++rejections;
            rejectionClosedAtStep_ = steps_;
        }
        return false;
    }

private:
    static bool IsRejectionBox(QWidget* window) {
        return qobject_cast<QMessageBox*>(window) != nullptr &&
               (window->windowTitle() == QStringLiteral("エラー") ||
                window->windowTitle() == QStringLiteral("処理遅延対策"));
    }

    // Mostly within the limits, sometimes far outside them.
    int RandomEntry() {
        const int largest = std::uniform_int_distribution<int>(0, 9)(random_) == 0 ? 40000 : 2000;
        return std::uniform_int_distribution<int>(-5, largest)(random_);
    }

    // Any shown window, the blocked input window included: clicks on it must simply be dropped.
    QWidget* RandomWindow() {
        QWidgetList windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowHandle() != nullptr) windows << window;
        }
        return windows[std::uniform_int_distribution<qsizetype>(0, windows.size() - 1)(random_)];
    }

    void ClickSomewhere(QWidget* window) {
        // Not on the menu bar, where 終了 would end the program under test.
        const int top = window == &main_ ? main_.menuBar()->height() : 0;
        const QPoint point(
            std::uniform_int_distribution<int>(1, window->width() - 2)(random_),
            std::uniform_int_distribution<int>(top + 1, window->height() - 2)(random_));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
    }

    void CheckScreen() const {
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qobject_cast<FrmSub*>(window) != nullptr) ++shown;
        }
        EXPECT_LE(shown, 1) << "two result windows at step " << steps_;
        EXPECT_FALSE(Find<QLabel>("Label3")->isVisible()) << "busy state left at step " << steps_;
        EXPECT_FALSE(Find<QProgressBar>("PBarSyori")->isVisible())
            << "progress left at step " << steps_;
    }

    void ExpectCleared(const char* when) const {
        EXPECT_TRUE(Find<QLineEdit>("TxtKensa")->text().isEmpty()) << when << ", step " << steps_;
        EXPECT_TRUE(Find<QLineEdit>("TxtNukitori")->text().isEmpty())
            << when << ", step " << steps_;
        EXPECT_FALSE(Find<QPushButton>("CmdRnd")->isEnabled()) << when << ", step " << steps_;
    }

    template <typename Widget>
    Widget* Find(const char* name) const {
        return main_.findChild<Widget*>(QString::fromLatin1(name));
    }

    std::mt19937 random_;
    FrmMain& main_;
    int steps_ = 0;
    std::vector<int> acting_;     // the steps whose actions are under way, innermost last
    int rejectionStartedBy_ = 0;  // the step whose action showed the open rejection box
    int rejectionClosedAtStep_ = 0;
};

class MonkeyTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyTest, NothingBreaks) {
    ui::DesktopMessageBoxes realBoxes;
    fakes::Platform fakes;
    const ui::Platform platform{realBoxes,           fakes.lockStates,   fakes.helpViewer,
                                fakes.instanceGuard, fakes.recordOutput, fakes.reauthentication,
                                fakes.store};
    FrmMain window(platform);
    ASSERT_TRUE(window.Load());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    Monkey monkey(GetParam(), window);
    QEventLoop loop;
    int left = 1500;
    // Each step schedules the next before it acts, on a timer of its own, so that steps go on
    // inside the modal loops an action opens (a timer never fires again inside its own slot).
    // Not a zero timeout: that is a posted call, and a chain of them keeps a closing modal loop
    // from ever returning. The monkey is the timers' context: none outlives it.
    std::function<void()> tick = [&] {
        QTimer::singleShot(1, &monkey, tick);
        if (::testing::Test::HasFailure()) left = 0;  // wind down: close what is open, stop
        if (!monkey.Step(left--)) loop.quit();
    };
    QTimer::singleShot(1, &monkey, tick);
    loop.exec();
    std::printf("monkey seed %u: %d actions, %d result windows, %d rejection boxes\n", GetParam(),
                monkey.steps(), monkey.resultWindows, monkey.rejections);
    EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace

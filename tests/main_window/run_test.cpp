// The run command through the real windows: the fields are typed into the focused window, the
// modal result window is inspected from inside its own event loop, and boxes are recorded.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "plan_window/frm_hoshiki.h"
#include "records/record_store.h"
#include "result_window/frm_sub.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/records/bracket_item.h"
#include "ui/flex_grid.h"

namespace {

// The result window's grid, as a person sees it.
FlexGrid* Grid(const FrmSub& window) {
    return window.findChild<FlexGrid*>(QStringLiteral("FGkekka"));
}

class RunTest : public MainWindowFixture {
protected:
    void EnterBoth(const QString& lotSize, const QString& sampleCount) const {
        Type(lotSize);
        Press(Qt::Key_Return);
        Type(sampleCount);
    }

    // Runs `inside` once the modal result window is active, then closes it with Escape unless
    // `inside` closed it; `start` starts the run. Returns whether the window opened.
    bool RunAndInspect(const std::function<void()>& start,
                       const std::function<void(FrmSub&)>& inside) {
        bool opened = false;
        QTimer poll;  // until the run has shown its result window
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* result = qobject_cast<FrmSub*>(QApplication::activeModalWidget());
            if (result == nullptr) return;
            poll.stop();
            opened = true;
            if (!QTest::qWaitForWindowActive(result)) ADD_FAILURE() << "result window not active";
            inside(*result);
            if (result->isVisible()) QTest::keyClick(result->windowHandle(), Qt::Key_Escape);
        });
        poll.start(0);
        start();
        return opened;
    }
    void ExpectClearedWithFocusInLotSize() const {
        EXPECT_TRUE(Find<QLineEdit>("TxtKensa")->text().isEmpty());
        EXPECT_TRUE(Find<QLineEdit>("TxtNukitori")->text().isEmpty());
        EXPECT_FALSE(Find<QPushButton>("CmdRnd")->isEnabled());
        EXPECT_TRUE(Kensa.IsEmpty() && Nukitori.IsEmpty());
        EXPECT_TRUE(QTest::qWaitFor([] {
            return QApplication::focusWidget() != nullptr &&
                   QApplication::focusWidget()->objectName() == QStringLiteral("TxtKensa");
        }));
    }
    void ExpectNormalState() const {
        for (const char* name :
             {"Label1", "Label2", "TxtKensa", "TxtNukitori", "CmdRnd", "CmdClear"}) {
            EXPECT_TRUE(Find<QWidget>(name)->isVisible()) << name;
        }
        EXPECT_FALSE(Find<QLabel>("Label3")->isVisible());
        EXPECT_FALSE(Find<QProgressBar>("PBarSyori")->isVisible());
    }
};

TEST_F(RunTest, ButtonRunShowsTheSortedSampleAndClosingClearsTheMainWindow) {
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    const bool opened = RunAndInspect(
        [&] { QTest::mouseClick(Find<QPushButton>("CmdRnd"), Qt::LeftButton); },
        [&](FrmSub& result) {
            EXPECT_EQ(result.windowTitle(),
                      QStringLiteral("結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 1 個目"));
            int previous = 0;
            for (int column = 0; column < 10; ++column) {
                const int number = Grid(result)->TextMatrix(0, column).toInt();
                EXPECT_GT(number, previous);
                EXPECT_LE(number, 100);
                previous = number;
            }
            EXPECT_TRUE(Grid(result)->TextMatrix(1, 0).isEmpty());
            // While the result window is open the main window is back to normal, fields kept.
            ExpectNormalState();
            EXPECT_EQ(Find<QLineEdit>("TxtKensa")->text(), QStringLiteral("100"));
            EXPECT_EQ(Kensa.Number(), 100);
            EXPECT_EQ(Nukitori.Number(), 10);
        });
    EXPECT_TRUE(opened);
    ExpectClearedWithFocusInLotSize();
}

TEST_F(RunTest, EnterRunsWithFullWidthDigits) {
    EnterBoth(QStringLiteral("３２７３６"), QStringLiteral("１０００"));
    const bool opened = RunAndInspect(
        [&] { Press(Qt::Key_Return); },
        [&](FrmSub& result) {
            EXPECT_EQ(
                result.windowTitle(),
                QStringLiteral("結果表示　最大数 ＝ 32736　抜き取り数 ＝ 1000　抜き取り 1 個目"));
            int previous = 0;
            for (int k = 0; k < 1000; ++k) {
                const int number = Grid(result)->TextMatrix(k / 10, k % 10).toInt();
                ASSERT_GT(number, previous);
                previous = number;
            }
            EXPECT_LE(previous, 32736);
            QTest::keyClick(result.windowHandle(), Qt::Key_Backspace);
        });
    EXPECT_TRUE(opened);
    ExpectClearedWithFocusInLotSize();
}

TEST_F(RunTest, BusyStateShowsWhileTheSampleIsDrawn) {
    auto* progress = Find<QProgressBar>("PBarSyori");
    std::vector<int> values;
    bool busyAtEachPhase = true;
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        values.push_back(value);
        if (value < 2 || value > 6) return;
        busyAtEachPhase &= progress->isVisible() && Find<QLabel>("Label3")->isVisible() &&
                           !Find<QWidget>("TxtKensa")->isVisible() &&
                           !Find<QWidget>("CmdRnd")->isVisible() &&
                           window_->centralWidget()->cursor().shape() == Qt::WaitCursor;
    });
    QString status;
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (value == 3) status = Find<QLabel>("Label3")->text();
    });
    EnterBoth(QStringLiteral("32736"), QStringLiteral("1000"));
    RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(busyAtEachPhase);
    EXPECT_EQ(status, QStringLiteral(
                          "処理中......\n\n処理が終了するまで他の動作は\n\n行わないでください！"));
    ExpectNormalState();
    EXPECT_NE(window_->centralWidget()->cursor().shape(), Qt::WaitCursor);
}

struct Rejected {
    const char* name;
    const char* lotSize;
    const char* sampleCount;
    const char* message;
    const char* title;
    friend void PrintTo(const Rejected& r, std::ostream* os) { *os << r.name; }
};

class RejectedRun : public RunTest, public ::testing::WithParamInterface<Rejected> {};

TEST_P(RejectedRun, ShowsItsBoxThenClears) {
    const Rejected c = GetParam();
    bool progressShown = false;
    QObject::connect(Find<QProgressBar>("PBarSyori"), &QProgressBar::valueChanged,
                     [&] { progressShown = true; });
    if (*c.lotSize != '\0') {
        EnterBoth(QString::fromUtf8(c.lotSize), QString::fromUtf8(c.sampleCount));
    } else {
        Find<QLineEdit>("TxtNukitori")->setFocus();
        Type(QString::fromUtf8(c.sampleCount));
    }
    const bool opened = RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
    EXPECT_FALSE(opened);
    EXPECT_FALSE(progressShown);
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes.shown[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(platform_.messageBoxes.shown[0].title, QString::fromUtf8(c.title));
    ExpectClearedWithFocusInLotSize();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RejectedRun,
    ::testing::Values(
        Rejected{"SampleEqualsLot", "10", "10", "検査数以上の抜き取り数を指定することは出来ません",
                 "エラー"},
        Rejected{"LotEmptyEnterInSample", "", "10",
                 "不正な値を入力しました。すべての項目に数字（正の整数）を入力してください",
                 "エラー"},
        Rejected{"AboveLimits", "40000", "10",
                 "検査数は32737以上、抜き取り数は1001以上の数字は入力できません。", "処理遅延対策"},
        Rejected{"NotPositive", "10", "0", "０以下の数字は入力できません", "エラー"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, EnterInAnEmptySampleCountDoesNothing) {
    Type(QStringLiteral("100"));
    Press(Qt::Key_Return);
    const bool opened = RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
    EXPECT_FALSE(opened);
    EXPECT_TRUE(platform_.messageBoxes.shown.empty());
    EXPECT_EQ(Find<QLineEdit>("TxtKensa")->text(), QStringLiteral("100"));
}

TEST_F(RunTest, KeysInTheBatchThatClosesTheResultWindowStartNoRunInsideIt) {
    EnterBoth(QStringLiteral("50"), QStringLiteral("5"));
    RunAndInspect([&] { Press(Qt::Key_Return); },
                  [&](FrmSub& result) {
                      const QPointer<FrmSub> alive(&result);
                      result.close();
                      // The result window is gone but its loop has not returned: the input window
                      // takes keys.
                      Find<QLineEdit>("TxtKensa")->setFocus();
                      EnterBoth(QStringLiteral("60"), QStringLiteral("6"));
                      Press(Qt::Key_Return);
                      EXPECT_FALSE(alive.isNull())
                          << "a run inside the run destroyed its result window";
                  });
    EXPECT_EQ(Find<QLineEdit>("TxtKensa")->text(), QStringLiteral("60"));
}

// Keys typed while the run keeps the thread (here, as its progress moves) reach the result window
// once it takes input, in order: three Rights move to the fourth sample, the copy command then
// copies it, and an Escape closes the window.
TEST_F(RunTest, KeysTypedDuringTheRunReachTheResultWindowInOrder) {
    auto* progress = Find<QProgressBar>("PBarSyori");
    bool typed = false;
    std::vector<QKeyCombination> keys;
    const auto connection = QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (typed || value < 3) return;
        typed = true;
        for (const QKeyCombination key : keys) {
            QTest::keyClick(window_->windowHandle(), key.key(), key.keyboardModifiers());
        }
    });
    keys = {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, QKeySequence(QKeySequence::Copy)[0]};
    QApplication::clipboard()->clear();
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    QString fourth;
    RunAndInspect([&] { Press(Qt::Key_Return); },
                  [&](FrmSub& result) {
                      EXPECT_TRUE(QTest::qWaitFor([&] {
                          return result.windowTitle().endsWith(QStringLiteral("抜き取り 4 個目"));
                      })) << result.windowTitle();
                      fourth = Grid(result)->Text();
                  });
    EXPECT_TRUE(typed);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), fourth);

    typed = false;
    keys = {QKeyCombination(Qt::Key_Escape)};
    Find<QLineEdit>("TxtKensa")->setFocus();
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    bool closedByTheEscape = true;  // where it closed before it could be looked at
    RunAndInspect([&] { Press(Qt::Key_Return); },
                  [&](FrmSub& result) {
                      closedByTheEscape =
                          QTest::qWaitFor([&] { return !result.isVisible(); }, 2000);
                  });
    EXPECT_TRUE(typed);
    EXPECT_TRUE(closedByTheEscape);
    ExpectClearedWithFocusInLotSize();
    QObject::disconnect(connection);
}

// Counts the paints of one widget.
class Paints final : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// What paints, in order, once a run has begun: 'i' an input control, 'r' the result window.
class PaintOrder final : public QObject {
public:
    explicit PaintOrder(QWidget* input) : input_(input) { qApp->installEventFilter(this); }
    ~PaintOrder() override { qApp->removeEventFilter(this); }
    QString order;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget != nullptr) {
            if (widget == input_) {
                order += QLatin1Char('i');
            } else if (qobject_cast<FrmSub*>(widget->window()) != nullptr) {
                order += QLatin1Char('r');
            }
        }
        return false;
    }

private:
    QWidget* input_;
};

TEST_F(RunTest, TheInputWindowWaitsForTheResultWindowsFirstPaint) {
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    PaintOrder paints(Find<QWidget>("TxtKensa"));
    RunAndInspect(
        [&] { Press(Qt::Key_Return); },
        [&](FrmSub&) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return paints.order.contains(QLatin1Char('i')); }));
        });
    ASSERT_TRUE(paints.order.contains('r'));
    EXPECT_TRUE(paints.order.startsWith('r')) << "painted in the order " << paints.order;
}

// The run keeps the thread, so the busy state is painted from within it: as a whole once the run
// has lasted a frame, then each new step of the bar at most once a frame, so that a quick draw is
// not slowed by its own progress. A draw made slow here (each step takes 20 ms) shows it; a run
// over within a frame never flashes it before the result window. Timed from the paints and steps
// themselves, so a busy machine only lets more show, never fails the check.
TEST_F(RunTest, TheBusyStatePaintsOnceTheRunHasLastedAFrameAndEachStepAtMostOnceAFrame) {
    struct Painted {
        int value;
        qint64 at;
    };
    QElapsedTimer clock;
    clock.start();
    auto* bar = Find<QProgressBar>("PBarSyori");
    struct Filter final : QObject {
        std::function<void()> paintOfTheBar;
        QObject* bar = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == bar && event->type() == QEvent::Paint) paintOfTheBar();
            return false;
        }
    } filter;
    filter.bar = bar;
    bar->installEventFilter(&filter);
    for (const bool slow : {true, false}) {
        std::vector<Painted> painted;
        filter.paintOfTheBar = [&] { painted.push_back({bar->value(), clock.nsecsElapsed()}); };
        qint64 busyFrom = 0;
        qint64 busyUntil = 0;
        const QMetaObject::Connection steps =
            QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
                if (value == 2) busyFrom = clock.nsecsElapsed();
                if (slow && value < 7) QThread::msleep(20);
                if (value == 7) busyUntil = clock.nsecsElapsed();
            });
        Paints status(Find<QWidget>("Label3"));
        EnterBoth(QStringLiteral("32736"), QStringLiteral("1000"));
        RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
        QObject::disconnect(steps);
        constexpr qint64 kFrame = 16'000'000;
        if (!slow) {
            if (busyUntil - busyFrom < kFrame) {
                EXPECT_EQ(status.count, 0) << "a quick run flashed its busy state";
                EXPECT_TRUE(painted.empty()) << "a quick run painted its bar";
            }
            continue;
        }
        EXPECT_GT(status.count, 0) << "a slow run never painted its busy state";
        ASSERT_FALSE(painted.empty()) << "a slow run never painted its bar";
        for (std::size_t i = 1; i < painted.size(); ++i) {
            if (painted[i].value == painted[i - 1].value) continue;  // the same step, painted again
            EXPECT_GE(painted[i].at - painted[i - 1].at, kFrame)
                << "step " << painted[i].value << " painted " << (painted[i].at - painted[i - 1].at)
                << " ns after step " << painted[i - 1].value;
        }
    }
    bar->removeEventFilter(&filter);
}

TEST_F(RunTest, TheInputWindowIsPaintedAgainOnceTheResultWindowHasPainted) {
    // While the result window is open, the input window shows its controls again.
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    Paints label1(Find<QWidget>("Label1"));
    RunAndInspect([&] { Press(Qt::Key_Return); },
                  [&](FrmSub&) { EXPECT_TRUE(QTest::qWaitFor([&] { return label1.count > 0; })); });

    // Also when the result window closes before it ever painted.
    Find<QLineEdit>("TxtKensa")->setFocus();
    EnterBoth(QStringLiteral("50"), QStringLiteral("5"));
    QTimer closing;  // as soon as the result window is up, before it paints
    QObject::connect(&closing, &QTimer::timeout, [&] {
        if (QWidget* result = QApplication::activeModalWidget()) {
            closing.stop();
            result->close();
        }
    });
    closing.start(0);
    Press(Qt::Key_Return);
    EXPECT_TRUE(window_->centralWidget()->updatesEnabled());
    ExpectNormalState();
    // Its draw is recorded all the same: the commit waits for the first paint only while the
    // window is up.
    EXPECT_EQ(records::RecordStore(platform_.store.Path()).Count(), 2);
}

// The grid's numbers, in order.
std::vector<std::int16_t> Shown(const FrmSub& result) {
    std::vector<std::int16_t> numbers;
    for (int k = 0; k < 1000; ++k) {
        const QString text = Grid(result)->TextMatrix(k / 10, k % 10);
        if (text.isEmpty()) break;
        numbers.push_back(text.toShort());
    }
    return numbers;
}

TEST_F(RunTest, EachRunSeesAFreshlyLoadedResultWindow) {
    // The first run leaves its window moved on, with cells selected and scrolled down.
    EnterBoth(QStringLiteral("32736"), QStringLiteral("1000"));
    RunAndInspect([&] { Press(Qt::Key_Return); },
                  [&](FrmSub& result) {
                      for (int i = 0; i < 40; ++i)
                          QTest::keyClick(result.windowHandle(), Qt::Key_Down);
                      QTest::keyClick(result.windowHandle(), Qt::Key_Right, Qt::ShiftModifier);
                  });
    // The next one sees the window as it was built: title, cell (0, 0) in red bold alone, at
    // the top, nothing else selected, only its own numbers.
    Find<QLineEdit>("TxtKensa")->setFocus();
    EnterBoth(QStringLiteral("50"), QStringLiteral("5"));
    const bool opened = RunAndInspect(
        [&] { Press(Qt::Key_Return); },
        [&](FrmSub& result) {
            EXPECT_EQ(result.windowTitle(),
                      QStringLiteral("結果表示　最大数 ＝ 50　抜き取り数 ＝ 5　抜き取り 1 個目"));
            EXPECT_EQ(Grid(result)->Row(), 0);
            EXPECT_EQ(Grid(result)->Col(), 0);
            EXPECT_EQ(Grid(result)->verticalScrollBar()->value(), 0);
            EXPECT_EQ(Grid(result)->selectionModel()->selectedIndexes().size(), 1);
            EXPECT_EQ(Shown(result).size(), 5u);
            for (int row = 0; row < 100; ++row) {
                for (int column = 0; column < 10; ++column) {
                    const QModelIndex cell = Grid(result)->model()->index(row, column);
                    const bool marked =
                        cell.data(Qt::FontRole).value<QFont>().bold() ||
                        cell.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0);
                    EXPECT_EQ(marked, row == 0 && column == 0) << row << ", " << column;
                }
            }
            QTest::keyClick(result.windowHandle(), Qt::Key_Backspace);  // unloads it as ever
        });
    EXPECT_TRUE(opened);
    ExpectClearedWithFocusInLotSize();
}

TEST_F(RunTest, EachDrawIsRecordedBeforeItsResultWindowPrintsIt) {
    for (int round = 1; round <= 2; ++round) {
        EnterBoth(QStringLiteral("500"), QStringLiteral("23"));
        RunAndInspect([&] { Press(Qt::Key_Return); },
                      [&](FrmSub& result) {
                          // Printing waits for the commit; then a connection of its own, as
                          // another process would have, reads it.
                          QTest::keyClick(result.windowHandle(), Qt::Key_P, Qt::ControlModifier);
                          records::RecordStore reader(platform_.store.Path());
                          const std::vector<records::DrawRecord> newest =
                              reader.Newest(0, 1).value();
                          ASSERT_EQ(newest.size(), 1u);
                          EXPECT_EQ(newest[0].number, round);
                          EXPECT_EQ(newest[0].draw.lotSize, 500);
                          EXPECT_EQ(newest[0].draw.origin, records::Origin::kInputWindow);
                          EXPECT_EQ(newest[0].draw.sample, Shown(result));
                      });
        Find<QLineEdit>("TxtKensa")->setFocus();
    }
    ASSERT_EQ(platform_.recordOutput.printed.size(), 2u);
    EXPECT_EQ(platform_.recordOutput.printed[1].record.number, 2);
    EXPECT_TRUE(platform_.messageBoxes.shown.empty());
    EXPECT_TRUE(records::RecordStore(platform_.store.Path()).Verify().Holds());
}

TEST_F(RunTest, APlanFromThePlanWindowGoesIntoTheRecordWhenItsSampleCountIsKept) {
    Type(QStringLiteral("500"));
    QTimer poll;  // answers the plan window once it is up: AQL 1.0, then Enter
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* helper = qobject_cast<FrmHoshiki*>(QApplication::activeModalWidget());
        if (helper == nullptr || !helper->isActiveWindow()) return;
        poll.stop();
        EXPECT_EQ(helper->TxtRotto->text(), QStringLiteral("500"));
        helper->CboAql->setCurrentIndex(helper->CboAql->findText(QStringLiteral("1.0")));
        helper->TxtRottoBango->setText(QStringLiteral("L-7"));
        QTest::keyClick(helper->windowHandle(), Qt::Key_Return);
    });
    poll.start(10);
    Press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(Find<QLineEdit>("TxtKensa")->text(), QStringLiteral("500"));
    EXPECT_EQ(Find<QLineEdit>("TxtNukitori")->text(), QStringLiteral("50"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QApplication::focusWidget() == Find<QLineEdit>("TxtNukitori");
    })) << "the focus is not in the sample count";
    // The plan stays in view while the fields are its own.
    const auto* panel = Find<QLabel>("TextPanel");
    EXPECT_EQ(panel->toolTip(), QStringLiteral("抜取方式：II・AQL 1.0"));
    EXPECT_FALSE(panel->text().isEmpty());

    // One more Enter runs the draw, and its record carries the plan and the lot.
    RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
    records::RecordStore reader(platform_.store.Path());
    ASSERT_EQ(reader.Newest(0, 1)->size(), 1u);
    EXPECT_EQ(
        reader.Newest(0, 1).value()[0].draw.plan,
        (records::Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2}));
    EXPECT_EQ(reader.Newest(0, 1).value()[0].draw.lot.lot, QStringLiteral("L-7"));

    // A sample count changed by hand is the user's own: no plan goes into the record.
    Find<QLineEdit>("TxtKensa")->setFocus();
    Type(QStringLiteral("500"));
    poll.start(10);
    Press(Qt::Key_P, Qt::AltModifier);
    Find<QLineEdit>("TxtNukitori")->setText(QStringLiteral("49"));
    EXPECT_TRUE(
        panel->toolTip().startsWith(QStringLiteral("N か n を変えたため、抜取方式（II・AQL "
                                                   "1.0）も品目・ロット番号・検査者も")))
        << panel->toolTip().toStdString();
    RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
    EXPECT_TRUE(panel->toolTip().isEmpty()) << "the plan outlives its draw";
    EXPECT_EQ(reader.Newest(0, 1).value()[0].number, 2);
    EXPECT_FALSE(reader.Newest(0, 1).value()[0].draw.plan);
    EXPECT_TRUE(reader.Newest(0, 1).value()[0].draw.lot.IsEmpty());
}

// An item of classes from the item master: the plan window gives each class's plan, and the
// draw records them, each smaller class with its uniform part of the sample.
TEST_F(RunTest, ALotOfClassesFromThePlanWindowRecordsEachClassAndItsItems) {
    const records::ItemDefinition item = records::BracketItem(QStringLiteral("K-5"));
    ASSERT_TRUE(records::RecordStore(platform_.store.Path()).Append(item).record);
    Type(QStringLiteral("500"));
    QTimer poll;  // the item typed, and Enter once its classes are planned
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* helper = qobject_cast<FrmHoshiki*>(QApplication::activeModalWidget());
        if (helper == nullptr || !helper->isActiveWindow()) return;
        if (helper->TxtHinmoku->text() != QStringLiteral("K-5"))
            helper->TxtHinmoku->setText(QStringLiteral("K-5"));
        if (helper->LabelKubun->text().isEmpty()) return;
        poll.stop();
        QTest::keyClick(helper->windowHandle(), Qt::Key_Return);
    });
    poll.start(10);
    Press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(Find<QLineEdit>("TxtNukitori")->text(), QStringLiteral("80"));
    RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {});
    records::RecordStore reader(platform_.store.Path());
    const records::Draw drawn = reader.Newest(0, 1).value().at(0).draw;
    ASSERT_EQ(drawn.classes.size(), 2u);
    EXPECT_TRUE(drawn.classes[0].items.empty());  // 80 of 80: all of them
    const std::vector<std::int16_t>& minor = drawn.classes[1].items;
    EXPECT_EQ(minor.size(), 50u);
    EXPECT_TRUE(
        std::includes(drawn.sample.begin(), drawn.sample.end(), minor.begin(), minor.end()));
    EXPECT_EQ(drawn.lot.item, QStringLiteral("K-5"));
    EXPECT_TRUE(reader.Verify().Holds());
}

// The store is given a path it cannot use, or a damaged file: the result window opens all the
// same, after a box that says what became of the record.
class RunWithBadStoreTest : public RunTest {
protected:
    void Use(const QString& path) {
        store_ = std::make_unique<records::RecordStore>(path);
        ui::Platform platform = platform_.Lend();
        window_ = std::make_unique<FrmMain>(ui::Platform{
            platform.messageBoxes, platform.lockStates, platform.helpViewer, platform.instanceGuard,
            platform.recordOutput, platform.reauthentication, *store_});
        ASSERT_TRUE(window_->Load());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    std::unique_ptr<records::RecordStore> store_;
    QTemporaryDir folder_;
};

TEST_F(RunWithBadStoreTest, ADrawThatCannotBeRecordedIsStillShown) {
    QFile blocker(folder_.filePath(QStringLiteral("tolbek")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    Use(folder_.filePath(QStringLiteral("tolbek/records.sqlite3")));
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    std::vector<std::int16_t> shown;
    const bool opened = RunAndInspect([&] { Press(Qt::Key_Return); },
                                      [&](FrmSub& result) { shown = Shown(result); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown.size(), 10u);
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes.shown[0].title, QStringLiteral("記録エラー"));
    EXPECT_TRUE(platform_.messageBoxes.shown[0].text.startsWith(
        QStringLiteral("この抽出は記録されませんでした。")));
}

TEST_F(RunWithBadStoreTest, ADamagedStoreIsMovedAsideAndTheDrawRecordedAnew) {
    QDir().mkpath(folder_.filePath(QStringLiteral("tolbek")));
    QFile damaged(folder_.filePath(QStringLiteral("tolbek/records.sqlite3")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("garbage").repeated(1000));
    damaged.close();
    Use(damaged.fileName());
    EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
    EXPECT_TRUE(RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {}));
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(platform_.messageBoxes.shown[0].title, QStringLiteral("記録ファイル"));
    EXPECT_TRUE(platform_.messageBoxes.shown[0].text.contains(QStringLiteral(".damaged-")));
    EXPECT_EQ(store_->Count(), 1);
}

// Side files removed and planted while the window stays open: every draw is in the one file,
// which alone, copied elsewhere, holds them all.
TEST_F(RunWithBadStoreTest, DrawsWhileSideFilesComeAndGoAreAllInTheFile) {
    const QString path = folder_.filePath(QStringLiteral("tolbek/records.sqlite3"));
    Use(path);
    for (int draw = 0; draw < 7; ++draw) {
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            QFile file(path + side);
            if (draw % 2 == 1) {
                file.remove();
            } else if (QFileInfo::exists(path)) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        EnterBoth(QStringLiteral("100"), QStringLiteral("10"));
        ASSERT_TRUE(RunAndInspect([&] { Press(Qt::Key_Return); }, [](FrmSub&) {}));
    }
    EXPECT_TRUE(platform_.messageBoxes.shown.empty()) << platform_.messageBoxes.shown[0].text;
    const QString copy = folder_.filePath(QStringLiteral("copy/records.sqlite3"));
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(QFile::copy(path, copy));
    const records::Verification verification = records::RecordStore(copy).Verify();
    EXPECT_TRUE(verification.Holds()) << verification.error;
    EXPECT_EQ(verification.count, 7);
}

}  // namespace

#include "result_window/frm_sub.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"
#include "ui/flex_grid.h"
#include "ui/shared_values.h"

namespace {

const QColor kRed(255, 0, 0);

// The result window on its own, after a run of N = 100 with the given sample count: the sample is
// 11, 12, 13, ...
class FrmSubTest : public ::testing::Test {
protected:
    void Open(int sampleCount) {
        Kensa.SetNumber(100);
        Nukitori.SetNumber(static_cast<std::int16_t>(sampleCount));
        window_ = std::make_unique<FrmSub>(platform_.Lend(), nullptr);
        unloaded_ = std::make_unique<QSignalSpy>(window_.get(), &FrmSub::Unloaded);
        for (int k = 0; k < sampleCount; ++k) {
            grid()->SetTextMatrix(k / 10, k % 10, QString::number(11 + k));
        }
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    FlexGrid* grid() const { return window_->findChild<FlexGrid*>(QStringLiteral("FGkekka")); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
    }
    void Click(int row, int column) const {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, column));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The cells drawn in red or in bold; the current cell should be the only one, and in both.
    std::vector<std::pair<int, int>> RedCells() const {
        std::vector<std::pair<int, int>> red;
        const QAbstractItemModel* cells = grid()->model();
        for (int row = 0; row < cells->rowCount(); ++row) {
            for (int column = 0; column < cells->columnCount(); ++column) {
                const QModelIndex cell = cells->index(row, column);
                const bool isRed = cell.data(Qt::ForegroundRole).value<QBrush>().color() == kRed;
                const bool isBold = cell.data(Qt::FontRole).value<QFont>().bold();
                if (!isRed && !isBold) continue;
                EXPECT_TRUE(isRed && isBold) << "cell " << row << ", " << column;
                red.emplace_back(row, column);
            }
        }
        return red;
    }
    // Unloaded once, which is when the input window empties its fields.
    void ExpectUnloadedOnce() const { EXPECT_EQ(unloaded_->count(), 1); }

    fakes::Platform platform_;
    std::unique_ptr<FrmSub> window_;
    std::unique_ptr<QSignalSpy> unloaded_;
};

TEST_F(FrmSubTest, LoadsWithTheFullTitleAndTheFirstCellMarked) {
    Open(10);
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 1 個目"));
    EXPECT_EQ(RedCells(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(window_->size(), QSize(617, 361));
    EXPECT_EQ(grid()->model()->rowCount(), 100);
    EXPECT_EQ(grid()->model()->columnCount(), 10);
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The window's surface has the input window's pointer; the grid, a control, keeps its own.
    EXPECT_EQ(window_->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(grid()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// The grid puts its numbers together from images of digits, two to an image where it can; each
// cell must still show exactly what the font draws for its text, right-aligned and centred: each
// digit in its place and order, none left out, the current cell red and bold. A face hinted to
// whole pixels, so that the text's own glyphs fall on whole pixels as the images do.
TEST_F(FrmSubTest, EachCellShowsItsNumberAsTheFontDrawsItsText) {
    Open(1);
    QFont face = grid()->font();
    face.setHintingPreference(QFont::PreferFullHinting);
    grid()->setFont(face);
    grid()->SetCellFontBold(true);  // the current cell's face follows the grid's
    const QStringList numbers{QStringLiteral("24680"), QStringLiteral("7"),
                              QStringLiteral("10"),    QStringLiteral("305"),
                              QStringLiteral("1234"),  QStringLiteral("32736"),
                              QStringLiteral("98765"), QStringLiteral("11111"),
                              QStringLiteral("4224"),  QStringLiteral("86")};  // pairs turned
    const auto cellImage = [&](int column) {
        QApplication::processEvents();
        const QRect cell = grid()->visualRect(grid()->model()->index(0, column));
        return grid()->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (int column = 0; column < numbers.size(); ++column) {
        const QString& number = numbers[column];
        grid()->SetTextMatrix(0, column, QString());
        QImage expected = cellImage(column);
        grid()->SetTextMatrix(0, column, number);
        const QImage shown = cellImage(column);

        QFont font = face;
        font.setBold(column == 0);
        const QFontMetricsF metrics(font);
        const QRect area =
            QRect(QPoint(), expected.deviceIndependentSize().toSize()).adjusted(3, 0, -3, 0);
        // The digits' images stand on whole pixels.
        const qreal ratio = expected.devicePixelRatio();
        const qreal top =
            qRound((area.top() + (area.height() - metrics.ascent() - metrics.descent()) / 2) *
                   ratio) /
            ratio;
        QPainter text(&expected);
        text.setFont(font);
        text.setPen(column == 0 ? kRed : QColor(Qt::black));
        text.drawText(
            QPointF(area.right() + 1 - metrics.horizontalAdvance(number), top + metrics.ascent()),
            number);
        text.end();
        EXPECT_EQ(shown, expected) << number.toStdString();
    }
}

TEST_F(FrmSubTest, TitleAndRedCellFollowTheCurrentCellByKeysAndClicks) {
    Open(10);
    for (int i = 0; i < 9; ++i) Press(Qt::Key_Right);
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 10 個目"));
    EXPECT_EQ(RedCells(), (std::vector<std::pair<int, int>>{{0, 9}}));

    Click(1, 0);  // empty: the short title, and the cell marked all the same
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("結果表示　最大数 ＝ 100　抜き取り数 ＝ 10"));
    EXPECT_EQ(RedCells(), (std::vector<std::pair<int, int>>{{1, 0}}));

    Click(0, 4);
    Press(Qt::Key_Left);
    Click(0, 2);
    EXPECT_EQ(window_->windowTitle(),
              QStringLiteral("結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 3 個目"));
    EXPECT_EQ(RedCells(), (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST_F(FrmSubTest, OtherKeysNeitherCloseNorMove) {
    Open(10);
    const QString title = window_->windowTitle();
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_5, Qt::Key_A, Qt::Key_Return, Qt::Key_Space}) {
        Press(key);
    }
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->windowTitle(), title);
    EXPECT_EQ(unloaded_->count(), 0);
}

struct Closing {
    const char* name;
    std::function<void(FrmSub&)> close;
    friend void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }
};

class ClosingTest : public FrmSubTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(ClosingTest, UnloadsAndEmptiesTheMainWindow) {
    Open(10);
    GetParam().close(*window_);
    EXPECT_FALSE(window_->isVisible());
    ExpectUnloadedOnce();
    // Kept hidden between runs, it holds no number of the draw it showed.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 10; ++column)
            EXPECT_TRUE(grid()->TextMatrix(row, column).isEmpty()) << row << ", " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(
        Closing{"Escape", [](FrmSub& w) { QTest::keyClick(w.windowHandle(), Qt::Key_Escape); }},
        Closing{"Backspace",
                [](FrmSub& w) { QTest::keyClick(w.windowHandle(), Qt::Key_Backspace); }},
        Closing{"CloseBox", [](FrmSub& w) { w.close(); }},
        Closing{"DialogReject", [](FrmSub& w) { w.reject(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmSubTest, CopiesTheSelectionAsSpreadsheetText) {
    Open(23);
    Click(1, 8);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid()->visualRect(grid()->model()->index(2, 2)).center());
    Press(Qt::Key_C, Qt::ControlModifier);
    // Rows 1..2 by columns 2..8: row 2 holds only 31..33, so its empty cells are left out.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("23\t24\t25\t26\t27\t28\t29\n33\n"));
    EXPECT_EQ(RedCells(), (std::vector<std::pair<int, int>>{{2, 2}}));

    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_C, Qt::ControlModifier);
    QString all;
    for (int k = 0; k < 23; ++k) {
        all += QString::number(11 + k) +
               (k % 10 == 9 || k == 22 ? QStringLiteral("\n") : QStringLiteral("\t"));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), all);
}

TEST_F(FrmSubTest, PrintsAndSavesItsDrawByKeyAndContextMenu) {
    Open(3);
    records::DrawRecord record;
    record.number = 7;
    record.draw.sample = {11, 12, 13};
    window_->SetRecord(record);
    QStringList menu;
    for (const QAction* action : grid()->actions()) menu << action->text();
    EXPECT_EQ(menu, QStringList({"コピー", "すべて選択", "印刷...", "保存...", "検査結果...",
                                 "第 2 サンプル"}));

    Press(Qt::Key_P, Qt::ControlModifier);
    Press(Qt::Key_S, Qt::ControlModifier);
    grid()->actions()[2]->trigger();
    ASSERT_EQ(platform_.recordOutput.printed.size(), 2u);
    ASSERT_EQ(platform_.recordOutput.saved.size(), 1u);
    EXPECT_EQ(platform_.recordOutput.printed[0].record.number, 7);
    EXPECT_EQ(platform_.recordOutput.saved[0].record.draw.sample, record.draw.sample);
    EXPECT_TRUE(window_->isVisible());
}

// Ctrl+E opens the inspection result window for the recorded draw; a draw not recorded has no
// record to take a result, and says so.
TEST_F(FrmSubTest, OpensTheInspectionOfItsRecordedDraw) {
    Open(3);
    window_->SetRecord(records::DrawRecord{});
    Press(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(platform_.messageBoxes.shown[0].text.contains(QStringLiteral("記録されていない")));

    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 100;
    draw.sampleCount = 3;
    draw.sample = {11, 12, 13};
    window_->SetRecord(*platform_.store.Append(draw).record);
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* inspection = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            inspection != nullptr && inspection->objectName() == QLatin1String("FrmKekka")) {
            title = inspection->windowTitle();
            inspection->reject();
        }
    });
    poll.start(10);
    Press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("検査結果　記録 1（100 個から 3 個）"));
}

// A first sample of a double plan whose result asks for a second: the window draws it from the
// items the first left, records it and shows it in place of the first.
TEST_F(FrmSubTest, DrawsTheSecondSampleTheFirstsResultAsksFor) {
    Open(3);
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 100;
    draw.sampleCount = 3;
    draw.sample = {11, 12, 13};
    draw.plan =
        records::Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 0, 2};
    draw.plan->acceptance2 = 1;
    draw.plan->rejection2 = 2;
    window_->SetRecord(*platform_.store.Append(draw).record);
    Press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(platform_.messageBoxes.shown[0].text.contains(QStringLiteral("求めていません")))
        << platform_.messageBoxes.shown[0].text.toStdString();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* inspection = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (inspection == nullptr || inspection->objectName() != QLatin1String("FrmKekka")) return;
        inspection->findChild<QLineEdit*>(QStringLiteral("TxtFutekigou"))->setText("1");
        inspection->findChild<QPushButton*>(QStringLiteral("CmdKiroku"))->click();
    });
    poll.start(10);
    Press(Qt::Key_E, Qt::ControlModifier);
    poll.stop();
    const auto second = platform_.store.SecondSampleOf(1).value();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->number, 3);
    std::vector<std::int16_t> shown;
    for (int k = 0; k < 3; ++k) shown.push_back(grid()->TextMatrix(k / 10, k % 10).toShort());
    EXPECT_EQ(shown, second->draw.sample);
    for (const std::int16_t item : shown) EXPECT_TRUE(item < 11 || item > 13) << item;
    grid()->actions().back()->trigger();  // a second sample has none of its own
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 2u);
    EXPECT_TRUE(platform_.messageBoxes.shown[1].text.contains(
        QStringLiteral("第 1 サンプルではありません")));
}

}  // namespace

#include "history_window/frm_rireki.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include "history_window/record_list_model.h"
#include "main_window/frm_main.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/sqlite_shell.h"
#include "tests/qt_print.h"
#include "ui/flex_grid.h"

namespace {

class FrmRirekiTest : public ::testing::Test {
protected:
    // Waits for the list the filter's fields ask for, which is read apart from the window.
    void WaitForTheList() const {
        const auto* model = static_cast<const RecordListModel*>(window_->GridRireki->model());
        const QDate day = QDate::fromString(
            window_->TxtHizuke->text().trimmed().replace(QLatin1Char('/'), QLatin1Char('-')),
            QStringLiteral("yyyy-MM-dd"));
        const records::LotFilter asked{
            window_->TxtHinmoku->text().trimmed(),
            static_cast<records::LotFilter::Judged>(window_->CboHantei->currentData().toInt()),
            window_->TxtRottoBango->text().trimmed(),
            day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->Filter() == asked; }, 10000));
    }
    // Records 1, 2 and 3 hold samples {1, 2}, {2, 3, 4} and {3, ..., 6}.
    void AppendThree() {
        for (std::int16_t n = 2; n <= 4; ++n) {
            records::Draw draw;
            draw.drawnAt = QDateTime::currentDateTime();
            draw.lotSize = 100;
            draw.sampleCount = n;
            for (std::int16_t k = 0; k < n; ++k)
                draw.sample.push_back(static_cast<std::int16_t>(n - 1 + k));
            ASSERT_TRUE(platform_.store.Append(draw).record);
        }
    }
    void Sql(const QString& statement) const {
        const fakes::ShellRun run = fakes::SqliteShell(platform_.store.Path(), statement);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    }
    void Open() {
        window_ = std::make_unique<FrmRireki>(platform_.Lend(), nullptr);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    QStringList SampleShown() const {
        QStringList shown;
        for (int column = 0; column < 10; ++column) {
            const QString text = window_->FGkekka->TextMatrix(0, column);
            if (!text.isEmpty()) shown << text;
        }
        return shown;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
    }

    fakes::Platform platform_;
    std::unique_ptr<FrmRireki> window_;
};

// Each lot's item, lot number and verdict; the list filtered by each; the chosen record's results
// with what they corrected; Ctrl+E records one, and the list shows it.
TEST_F(FrmRirekiTest, ShowsAndFiltersLotsByItemVerdictAndLotNumber) {
    AppendThree();
    records::Draw lot = platform_.store.Fetch(1).value()->draw;
    lot.lot = records::Lot{QStringLiteral("A-100"), QStringLiteral("L-17"), QStringLiteral("佐藤")};
    lot.plan =
        records::Plan{QStringLiteral("II"),      QStringLiteral("1.0"), QStringLiteral("B"), 0, 1,
                      core::Severity::kTightened};
    lot.resubmitted = true;
    ASSERT_TRUE(platform_.store.Append(lot).record);  // record 4
    records::Result result;
    result.drawNumber = 2;
    result.judgedAt = QDateTime::currentDateTime();
    result.nonconforming = 1;
    result.verdict = records::Verdict::kReject;
    result.lot.item = QStringLiteral("B-2");
    ASSERT_TRUE(platform_.store.Append(result).record);  // 5
    result.verdict = records::Verdict::kAccept;
    result.reason = QStringLiteral("数え直し");
    ASSERT_TRUE(platform_.store.Append(result).record);  // 6
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    ASSERT_EQ(list->columnCount(), 9);
    const auto row = [&](int r) {
        QStringList cells;
        for (int column : {0, 5, 6, 7, 8}) cells << list->index(r, column).data().toString();
        return cells;
    };
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(row(0), QStringList({"4", "A-100", "L-17", "きつい検査（再提出）", "未判定"}));
    EXPECT_EQ(row(2), QStringList({"2", "B-2", "", "", "合格"}));
    EXPECT_EQ(list->headerData(7, Qt::Horizontal).toString(), QStringLiteral("検査"));
    EXPECT_EQ(list->headerData(8, Qt::Horizontal).toString(), QStringLiteral("判定"));

    window_->TxtHinmoku->setText(QStringLiteral("\u3000B-2 "));  // trimmed, as the field keeps it
    WaitForTheList();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(window_->LabelKekka->text().contains(QStringLiteral("不合格")))
        << window_->LabelKekka->text();
    EXPECT_TRUE(window_->LabelKekka->text().contains(QStringLiteral("（訂正：数え直し）")));
    window_->TxtHinmoku->clear();
    window_->CboHantei->setCurrentIndex(window_->CboHantei->findText(QStringLiteral("未判定")));
    WaitForTheList();
    EXPECT_EQ(list->rowCount(), 3);
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);  // the lots listed, as CSV
    ASSERT_EQ(platform_.recordOutput.savedLists.size(), 1u);
    std::vector<qint64> saved;
    for (const auto& lot : platform_.recordOutput.savedLists[0]) saved.push_back(lot.record.number);
    EXPECT_EQ(saved, (std::vector<qint64>{4, 3, 1}));
    window_->TxtRottoBango->setText(QStringLiteral("17"));
    WaitForTheList();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(row(0)[0], QStringLiteral("4"));

    // Ctrl+E on the chosen lot, a count of none: it is accepted, and leaves the 未判定 list.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* inspection = QApplication::activeModalWidget();
        if (inspection == nullptr || inspection->objectName() != QLatin1String("FrmKekka")) return;
        poll.stop();
        inspection->findChild<QLineEdit*>(QStringLiteral("TxtFutekigou"))
            ->setText(QStringLiteral("0"));
        inspection->findChild<QRadioButton*>(QStringLiteral("OptGoukaku"))->setChecked(true);
        inspection->findChild<QPushButton*>(QStringLiteral("CmdKiroku"))->click();
    });
    poll.start(10);
    window_->GridRireki->setFocus();
    Press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(list->rowCount(), 0);
    window_->CboHantei->setCurrentIndex(window_->CboHantei->findText(QStringLiteral("合格")));
    WaitForTheList();
    EXPECT_EQ(row(0), QStringList({"4", "A-100", "L-17", "きつい検査（再提出）", "合格"}));
}

// Ctrl+G signs the chosen lot's newest result in the signature window; a lot not judged yet is
// refused in a box, and no window opens.
TEST_F(FrmRirekiTest, SignsTheChosenLotsNewestResult) {
    AppendThree();
    records::Result result;
    result.drawNumber = 3;
    result.judgedAt = QDateTime::currentDateTime();
    result.verdict = records::Verdict::kAccept;
    const auto judged = platform_.store.Append(result);  // record 4
    ASSERT_TRUE(judged.record);
    Open();
    WaitForTheList();
    const QString me = platform_.reauthentication.SessionLogin();
    QTimer poll;
    QString shown;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* signing = QApplication::activeModalWidget();
        if (signing == nullptr || signing->objectName() != QLatin1String("FrmShomei")) return;
        poll.stop();
        shown = signing->findChild<QLabel*>(QStringLiteral("LabelKekka"))->text();
        signing->findChild<QLineEdit*>(QStringLiteral("TxtShimei"))
            ->setText(QStringLiteral("佐藤"));
        signing->findChild<QLineEdit*>(QStringLiteral("TxtPassword"))
            ->setText(QStringLiteral("pw-") + me);
        signing->findChild<QPushButton*>(QStringLiteral("CmdShomei"))->click();
    });
    const auto sign = [&](int row) {
        window_->activateWindow();  // again, after the window it opened
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->GridRireki->setCurrentIndex(window_->GridRireki->model()->index(row, 0));
        window_->GridRireki->setFocus();
        poll.start(10);
        Press(Qt::Key_G, Qt::ControlModifier);
        poll.stop();
    };
    sign(0);  // record 3, the newest, judged by record 4
    EXPECT_TRUE(shown.contains(QStringLiteral("記録 4"))) << shown.toStdString();
    const auto signatures = platform_.store.SignaturesOf(4).value();
    ASSERT_EQ(signatures.size(), 1U);
    EXPECT_EQ(signatures[0].signature.name, QStringLiteral("佐藤"));
    // The lot's results show their signatures under them.
    EXPECT_TRUE(window_->LabelKekka->text().contains(QStringLiteral("署名 記録 5　実施　佐藤（")))
        << window_->LabelKekka->text().toStdString();
    shown.clear();
    WaitForTheList();  // read again after the signature
    sign(1);           // record 2, not judged
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(platform_.messageBoxes.shown.size(), 1U);
    EXPECT_TRUE(
        platform_.messageBoxes.shown[0].text.contains(QStringLiteral("まだ検査結果がありません")))
        << platform_.messageBoxes.shown[0].text.toStdString();
}

// A bench's long texts: each column fits what its rows hold and can be widened, a cell's whole
// text shows where the pointer rests, the 品目 filter takes part of the item, and the window keeps
// the size the user gave it.
TEST_F(FrmRirekiTest, FitsItsColumnsKeepsItsSizeAndMatchesPartOfAnItem) {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 500;
    draw.sampleCount = 2;
    draw.sample = {7, 9};
    draw.plan =
        records::Plan{QStringLiteral("II"),      QStringLiteral("1.0"), QStringLiteral("H"), 1, 2,
                      core::Severity::kTightened};
    draw.lot = records::Lot{QStringLiteral("A-100 ブラケット（右）"),
                            QStringLiteral("L-2026-1220-07-後工程"), QStringLiteral("佐藤")};
    ASSERT_TRUE(platform_.store.Append(draw).record);
    draw.lot.item = QStringLiteral("B-2");
    ASSERT_TRUE(platform_.store.Append(draw).record);
    Open();
    EXPECT_NE(window_->minimumSize(), window_->maximumSize()) << "the window cannot be resized";
    const QAbstractItemModel* list = window_->GridRireki->model();
    const QHeaderView* header = window_->GridRireki->horizontalHeader();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    const QFontMetrics metrics(window_->GridRireki->font());
    for (int column = 0; column + 1 < list->columnCount(); ++column) {
        for (int row = 0; row < list->rowCount(); ++row) {
            const QString text = list->index(row, column).data().toString();
            EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(text))
                << "column " << column << " cuts " << text.toStdString();
            EXPECT_EQ(list->index(row, column).data(Qt::ToolTipRole).toString(), text);
        }
    }
    for (const auto& [typed, rows] : {std::pair{"A-100", 1}, std::pair{"ブラケット", 1},
                                      std::pair{"-", 2}, std::pair{"Z-9", 0}}) {
        window_->TxtHinmoku->setText(QString::fromUtf8(typed));
        WaitForTheList();
        EXPECT_EQ(list->rowCount(), rows) << typed;
    }
    EXPECT_EQ(window_->LabelKekka->text(), QStringLiteral("絞り込みに合う記録はありません"));
    window_->resize(1100, 900);
    window_->close();
    Open();
    EXPECT_EQ(window_->size(), QSize(1100, 900));
}

// A day's list, its lots and decisions newest first, printed as a person reads it.
TEST_F(FrmRirekiTest, PrintsADaysLotsAndDecisions) {
    records::Draw draw;
    draw.lotSize = 500;
    draw.sampleCount = 2;
    draw.sample = {7, 9};
    draw.lot.item = QStringLiteral("A-100");
    for (const int day : {19, 20, 20}) {
        draw.drawnAt = QDateTime(QDate(2026, 12, day), QTime(9, 0), QTimeZone(9 * 3600));
        ASSERT_TRUE(platform_.store.Append(draw).record);
    }
    records::SchemeDecision decision{
        QDateTime(QDate(2026, 12, 20), QTime(10, 0), QTimeZone(9 * 3600)),
        QStringLiteral("A-100"),
        QStringLiteral("II"),
        QStringLiteral("1.0"),
        core::Decision::kTighten,
        QStringLiteral("品質課 田中"),
        QStringLiteral("顧客の指定")};
    ASSERT_TRUE(platform_.store.Append(decision).record);  // 4
    Open();
    window_->TxtHizuke->setText(QStringLiteral("2026/12/20"));
    WaitForTheList();
    ASSERT_EQ(window_->GridRireki->model()->rowCount(), 3);
    Press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(platform_.recordOutput.printedLists.size(), 1u);
    const auto& printed = platform_.recordOutput.printedLists[0];
    EXPECT_EQ(printed.title, QStringLiteral("履歴　2026-12-20"));
    std::vector<qint64> numbers;
    for (const records::SeriesEntry& entry : printed.entries) {
        numbers.push_back(std::holds_alternative<records::DecisionRecord>(entry)
                              ? std::get<records::DecisionRecord>(entry).number
                              : std::get<records::InspectedDraw>(entry).record.number);
    }
    EXPECT_EQ(numbers, (std::vector<qint64>{4, 3, 2}));
}

// Decisions are entries of the record as lots are: listed in their places among them, with their
// series, and shown with who decided and why; a filter by verdict or lot number leaves them out.
// A lot of classes shows each class's count beside the lot's verdict.
TEST_F(FrmRirekiTest, ShowsEachClassOfALot) {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 100;
    draw.sampleCount = 3;
    draw.sample = {5, 50, 95};
    draw.plan =
        records::Plan{QStringLiteral("II"), {}, QStringLiteral("F"), std::nullopt, std::nullopt};
    draw.classes = {
        {QStringLiteral("重欠点"),
         records::Plan{QStringLiteral("II"), QStringLiteral("6.5"), QStringLiteral("B"), 0, 1},
         3,
         {}}};
    ASSERT_TRUE(platform_.store.Append(draw).record);
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    EXPECT_EQ(list->index(0, 8).data().toString(), QStringLiteral("未判定（重欠点）"));
    records::Result result;
    result.drawNumber = 1;
    result.judgedAt = QDateTime::currentDateTime();
    result.counts = {{QStringLiteral("重欠点"), 1, false}};
    result.nonconforming = 1;
    result.verdict = records::Verdict::kReject;
    ASSERT_TRUE(platform_.store.Append(result).record);
    Open();
    EXPECT_EQ(window_->GridRireki->model()->index(0, 8).data().toString(),
              QStringLiteral("不合格（重欠点 1（不合格））"));
}

TEST_F(FrmRirekiTest, ListsDecisionsInTheirPlacesAmongTheLots) {
    AppendThree();
    const records::SchemeDecision decision{
        QDateTime::currentDateTime(),   QStringLiteral("A-100"),
        QStringLiteral("II"),           QStringLiteral("1.0"),
        core::Decision::kTighten,       QStringLiteral("品質課 田中"),
        QStringLiteral("新しい供給者"), QStringLiteral(TOLBEK_VERSION)};
    ASSERT_TRUE(platform_.store.Append(decision).record);                                // 4
    ASSERT_TRUE(platform_.store.Append(platform_.store.Fetch(1).value()->draw).record);  // 5
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    const auto numbers = [&] {
        QStringList column;
        for (int r = 0; r < list->rowCount(); ++r) column << list->index(r, 0).data().toString();
        return column.join(QLatin1Char(' '));
    };
    EXPECT_EQ(numbers(), QStringLiteral("5 4 3 2 1"));
    EXPECT_EQ(list->index(1, 4).data().toString(), QStringLiteral("判断"));
    EXPECT_EQ(list->index(1, 5).data().toString(), QStringLiteral("A-100"));
    EXPECT_EQ(list->index(1, 7).data().toString(), QStringLiteral("きつい検査を指定（II・1.0）"));
    window_->GridRireki->setCurrentIndex(list->index(1, 0));
    EXPECT_TRUE(window_->LabelKekka->text().contains(QStringLiteral("新しい供給者")))
        << window_->LabelKekka->text();
    EXPECT_TRUE(window_->LabelKekka->text().contains(QStringLiteral("品質課 田中")));
    window_->TxtHinmoku->setText(QStringLiteral("A-100"));
    WaitForTheList();
    EXPECT_EQ(numbers(), QStringLiteral("4"));
    window_->TxtHinmoku->setText(QStringLiteral("B-9"));
    WaitForTheList();
    EXPECT_EQ(numbers(), QString());
    window_->TxtHinmoku->clear();
    window_->CboHantei->setCurrentIndex(window_->CboHantei->findText(QStringLiteral("未判定")));
    WaitForTheList();
    EXPECT_EQ(numbers(), QStringLiteral("5 3 2 1"));
}

// Across the pages the list reads lots in: a decision older than every lot comes last, once the
// last page is known, and each row is listed once, in order.
TEST_F(FrmRirekiTest, PlacesDecisionsAcrossPages) {
    records::SchemeDecision decision{
        QDateTime::currentDateTime(),   QStringLiteral("A-100"),
        QStringLiteral("II"),           QStringLiteral("1.0"),
        core::Decision::kTighten,       QStringLiteral("品質課 田中"),
        QStringLiteral("新しい供給者"), QStringLiteral(TOLBEK_VERSION)};
    ASSERT_TRUE(platform_.store.Append(decision).record);  // 1
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 10;
    draw.sampleCount = 1;
    draw.sample = {3};
    for (int i = 0; i < 201; ++i) ASSERT_TRUE(platform_.store.Append(draw).record);  // 2..202
    Open();
    QAbstractItemModel* list = window_->GridRireki->model();
    while (list->canFetchMore({})) list->fetchMore({});
    ASSERT_EQ(list->rowCount(), 202);
    for (int r = 0; r < list->rowCount(); ++r)
        EXPECT_EQ(list->index(r, 0).data().toInt(), 202 - r) << r;
    EXPECT_EQ(list->index(201, 4).data().toString(), QStringLiteral("判断"));
}

TEST_F(FrmRirekiTest, ListsNewestFirstAndShowsTheChosenSample) {
    AppendThree();
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->index(0, 0).data().toInt(), 3);
    EXPECT_EQ(list->index(2, 0).data().toInt(), 1);
    EXPECT_EQ(list->index(0, 4).data().toString(), QStringLiteral("入力画面"));
    EXPECT_EQ(QApplication::focusWidget(), window_->GridRireki);
    EXPECT_EQ(SampleShown(), QStringList({"3", "4", "5", "6"}));
    EXPECT_TRUE(window_->windowTitle().contains(QStringLiteral("記録番号 3")));

    Press(Qt::Key_Down);
    EXPECT_EQ(SampleShown(), QStringList({"2", "3", "4"}));
    Press(Qt::Key_P, Qt::ControlModifier);  // from the list
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window_->FGkekka);
    Press(Qt::Key_S, Qt::ControlModifier);  // from the sample
    ASSERT_EQ(platform_.recordOutput.printed.size(), 1u);
    ASSERT_EQ(platform_.recordOutput.saved.size(), 1u);
    EXPECT_EQ(platform_.recordOutput.printed[0].record.number, 2);
    EXPECT_EQ(platform_.recordOutput.saved[0].record.number, 2);

    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window_->LabelKensyo->text() ==
               QStringLiteral(
                   "全 3 件の記録（抽出 3 件）が元のままです（改変・削除・入れ替えなし）");
    }));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(FrmRirekiTest, SaysWhichRecordNoLongerHolds) {
    AppendThree();
    Sql(QStringLiteral("DELETE FROM draws WHERE number = 2"));
    Open();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window_->LabelKensyo->text().startsWith(QStringLiteral("記録 2 がありません"));
    })) << window_->LabelKensyo->text();
}

// A planted row numbered five thousand million: counted as the one row it is, not as that many.
TEST_F(FrmRirekiTest, CountsRowsWhateverTheNumbersSay) {
    AppendThree();
    Sql(
        QStringLiteral("INSERT INTO draws (number, drawn_at, lot_size, sample_count, sample, "
                       "origin, version, plan_level, plan_aql, plan_letter, plan_ac, plan_re, "
                       "previous_hash, hash) SELECT 5000000000, drawn_at, lot_size, sample_count, "
                       "sample, origin, version, plan_level, plan_aql, plan_letter, plan_ac, "
                       "plan_re, previous_hash, hash FROM draws WHERE number = 3"));
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->index(0, 0).data().toLongLong(), 5000000000);
    EXPECT_EQ(list->index(3, 0).data().toInt(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window_->LabelKensyo->text().contains(
            QStringLiteral("記録 4〜4999999999 がありません"));
    })) << window_->LabelKensyo->text();
}

// Pages of 200 rows, newest first, made known as the list reaches its end: each row shows its own
// record across the pages' edges, down to the oldest, and a record drawn meanwhile keeps the
// chosen one chosen however far down it is.
TEST_F(FrmRirekiTest, ShowsEveryRowAcrossPages) {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 100;
    draw.sampleCount = 1;
    draw.sample = {7};
    for (int i = 0; i < 450; ++i) ASSERT_TRUE(platform_.store.Append(draw).record);
    Open();
    const QAbstractItemModel* list = window_->GridRireki->model();
    EXPECT_EQ(list->rowCount(), 200);
    for (int press = 0; press < 3; ++press) Press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(list->rowCount(), 450);
    EXPECT_EQ(window_->GridRireki->currentIndex().row(), 449);
    EXPECT_TRUE(window_->windowTitle().contains(QStringLiteral("記録番号 1　")))
        << window_->windowTitle();
    for (const int row : {0, 199, 200, 399, 400, 449}) {
        EXPECT_EQ(list->index(row, 0).data().toInt(), 450 - row) << "row " << row;
    }
    ASSERT_TRUE(records::RecordStore(platform_.store.Path()).Append(draw).record);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->index(0, 0).data().toInt() == 451; }));
    EXPECT_EQ(window_->GridRireki->currentIndex().row(), 450) << "the chosen record was lost";
}

TEST_F(FrmRirekiTest, TakesInRecordsDrawnWhileItIsOpen) {
    AppendThree();
    Open();
    Press(Qt::Key_Down);                                     // record 2 chosen
    records::RecordStore elsewhere(platform_.store.Path());  // as tolbek-draw would
    records::Draw draw = elsewhere.Fetch(1).value()->draw;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(elsewhere.Append(draw).record);
    const QAbstractItemModel* list = window_->GridRireki->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 5; }));
    EXPECT_EQ(list->index(0, 0).data().toInt(), 5);
    EXPECT_EQ(window_->GridRireki->currentIndex().row(), 3) << "the chosen record was lost";
    EXPECT_TRUE(window_->windowTitle().contains(QStringLiteral("記録番号 2")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return window_->LabelKensyo->text().startsWith(QStringLiteral("全 5 件"));
    })) << window_->LabelKensyo->text();
}

TEST_F(FrmRirekiTest, SaysSoInABoxWhenTheStoreIsDamaged) {
    AppendThree();
    QFile file(platform_.store.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(100, 'x'));
    file.close();
    Open();
    EXPECT_EQ(window_->GridRireki->model()->rowCount(), 0);
    EXPECT_TRUE(window_->LabelKensyo->text().contains(QStringLiteral("壊れています")))
        << window_->LabelKensyo->text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform_.messageBoxes.shown.empty(); }));
    EXPECT_TRUE(QFile::exists(platform_.store.Path())) << "reading moved the store";
}

TEST_F(FrmRirekiTest, SaysSoWhenThereAreNoRecords) {
    Open();
    EXPECT_EQ(window_->GridRireki->model()->rowCount(), 0);
    EXPECT_EQ(window_->LabelKensyo->text(), QStringLiteral("記録はまだありません"));
    EXPECT_FALSE(QFile::exists(platform_.store.Path())) << "looking created the store";
}

TEST_F(FrmRirekiTest, OpensFromTheInputWindowsMenu) {
    FrmMain main(platform_.Lend());
    ASSERT_TRUE(main.Load());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    bool opened = false;
    QTimer poll;  // until the modal window is up, then closes it
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* history = qobject_cast<FrmRireki*>(QApplication::activeModalWidget())) {
            opened = true;
            history->close();
        }
    });
    poll.start(10);
    QTest::keyClick(main.windowHandle(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(opened);
}

}  // namespace

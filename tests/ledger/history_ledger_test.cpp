// The windows of a station of the shared ledger that ledger_test.sh started: the history window,
// and the plan window with its decision window; the ledger's connection string comes in
// LEDGER_CONNECTION.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "decision_window/frm_handan.h"
#include "history_window/frm_rireki.h"
#include "plan_window/frm_hoshiki.h"
#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"
#include "ui/user_settings.h"

namespace {

void UseTheLedger() {
    const QByteArray connection = qgetenv("LEDGER_CONNECTION");
    ASSERT_FALSE(connection.isEmpty()) << "run by ledger_test.sh";
    const std::unique_ptr<QSettings> settings = ui::UserSettings();
    settings->setValue(QStringLiteral("ledger/connection"), QString::fromUtf8(connection));
    settings->setValue(QStringLiteral("ledger/station"), QStringLiteral("history-station"));
}

// Another station's signed lot, printed here: its signatures come from the ledger, and the sheet
// carries no checkpoint of this station's chain, which does not hold it.
TEST(HistoryWithALedger, PrintsAnotherStationsSignatures) {
    UseTheLedger();
    ui::UserSettings()->setValue(QStringLiteral("ledger/station"),
                                 QStringLiteral("signing-station"));
    const QTemporaryDir folder;
    const records::RecordStore elsewhere(folder.filePath(QStringLiteral("records.sqlite3")));
    records::Draw draw;
    draw.drawnAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    draw.lotSize = 10;
    draw.sampleCount = 2;
    draw.sample = {4, 9};
    ASSERT_TRUE(elsewhere.Append(draw).record);
    records::Result result;
    result.drawNumber = 1;
    result.judgedAt = draw.drawnAt;
    result.verdict = records::Verdict::kAccept;
    const auto judged = elsewhere.Append(result);
    ASSERT_TRUE(judged.record);
    records::Signature signature;
    signature.entryNumber = judged.record->number;
    signature.entryHash = judged.record->hash;
    signature.signedAt = draw.drawnAt;
    signature.meaning = records::Meaning::kApproved;
    signature.signer = QStringLiteral("2000 suzuki");
    signature.name = QStringLiteral("鈴木 花子");
    ASSERT_TRUE(elsewhere.Append(signature).record);
    const auto settings = ledger::ConfiguredLedger();
    ASSERT_TRUE(settings);
    const ledger::PushOutcome pushed = ledger::Ledger(*settings).Push(elsewhere);
    ASSERT_TRUE(pushed.error.isEmpty()) << pushed.error.toStdString();

    UseTheLedger();
    fakes::Platform platform;
    const auto page =
        ledger::Ledger(*ledger::ConfiguredLedger()).Newest(platform.store, 0, 20, {}, false);
    ASSERT_TRUE(page) << page.error().toStdString();
    const records::InspectedDraw* signedLot = nullptr;
    for (const ledger::SharedRow& row : page->rows) {
        if (row.station == QLatin1String("signing-station"))
            signedLot = std::get_if<records::InspectedDraw>(&row.entry);
    }
    ASSERT_NE(signedLot, nullptr);
    const records::InspectedDraw sheet = ledger::SheetOf(platform.store, *signedLot);
    ASSERT_EQ(sheet.signatures.size(), 1U);
    EXPECT_EQ(sheet.signatures[0].signature.name, QStringLiteral("鈴木 花子"));
    EXPECT_TRUE(sheet.checkpoint.isEmpty());
}

// Every station's lots, the station first; another station's lot takes no result here.
TEST(HistoryWithALedger, ListsEveryStationsLots) {
    UseTheLedger();
    fakes::Platform platform;
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 10;
    draw.sampleCount = 2;
    draw.sample = {3, 7};
    ASSERT_TRUE(platform.store.Append(draw).record);  // not sent: listed all the same

    FrmRireki window(platform.Lend(), nullptr);
    window.show();
    QAbstractItemModel* list = window.GridRireki->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->columnCount() == 10; }, 30000))
        << list->columnCount();
    EXPECT_EQ(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ステーション"));
    // One page, and the next as the list comes to its end.
    EXPECT_EQ(list->rowCount(), 200);
    ASSERT_TRUE(list->canFetchMore({}));
    list->fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 400; }, 30000))
        << list->rowCount();
    EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("history-station"));
    // Saved as a lot list: every lot, read from the server, not only the pages shown.
    window.GridRireki->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform.recordOutput.savedLists.empty(); }, 30000));
    EXPECT_GT(platform.recordOutput.savedLists[0].size(), 1000u);
    EXPECT_TRUE(window.LabelSoushin->text().startsWith(QStringLiteral("台帳へ未送信 1 件")))
        << window.LabelSoushin->text();
    // The ledger's chain, checked in the background: broken where the superuser changed it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.LabelSoushin->text().contains(QStringLiteral("500 番目")); }, 30000))
        << window.LabelSoushin->text();

    // Filtered by the server: the lots of A-100, whichever station drew them, each with its own
    // station's result.
    window.TxtHinmoku->setText(QStringLiteral("A-100"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->rowCount() > 0 && list->rowCount() < 10; }, 30000));
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        rows << QStringList{list->index(row, 0).data().toString(),
                            list->index(row, 1).data().toString(),
                            list->index(row, 6).data().toString(),
                            list->index(row, 9).data().toString()}
                    .join(QLatin1Char(' '));
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("station-3 101 A-100 未判定"),
                                 QStringLiteral("station-2 103 A-100 未判定"),
                                 QStringLiteral("station-2 101 A-100 不合格"),
                                 QStringLiteral("station-1 101 A-100 不合格")}));

    // A decision among them where the series has one.
    window.TxtHinmoku->setText(QStringLiteral("B-200"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 3; }, 30000)) << list->rowCount();
    EXPECT_EQ(list->index(1, 0).data().toString(), QStringLiteral("station-2"));
    EXPECT_EQ(list->index(1, 5).data().toString(), QStringLiteral("判断"));
    // A day's list of the series, read and filtered by the server, printed with its decision.
    window.TxtHizuke->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 3; }, 30000)) << list->rowCount();
    window.GridRireki->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !platform.recordOutput.printedLists.empty(); }, 30000));
    const auto& printed = platform.recordOutput.printedLists[0];
    EXPECT_EQ(printed.entries.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<records::DecisionRecord>(printed.entries[1]));
    window.TxtHizuke->setText(QStringLiteral("1999-01-01"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 0; }, 30000)) << list->rowCount();
    window.TxtHizuke->clear();
    window.TxtHinmoku->setText(QStringLiteral("A-100"));
    window.CboHantei->setCurrentIndex(2);  // 不合格
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 2; }, 30000)) << list->rowCount();
    EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("station-2"));

    // Another station's lot: its own result is shown, and none is taken here.
    window.GridRireki->setCurrentIndex(list->index(1, 0));
    EXPECT_TRUE(window.LabelKekka->text().contains(QStringLiteral("不合格")))
        << window.LabelKekka->text();
    QTest::keyClick(window.windowHandle(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(platform.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(platform.messageBoxes.shown[0].text.contains(QStringLiteral("station-1")));
}

// A series the other stations have stopped (C-300) resumes here by the shared series, which this
// station's own record, holding none of its lots, could not allow.
TEST(PlanWindowWithALedger, DecidesOnTheSharedSeries) {
    UseTheLedger();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("records.sqlite3"));
    FrmHoshiki window(QStringLiteral("500"), path, nullptr);
    window.show();
    window.TxtHinmoku->setText(QStringLiteral("C-300"));
    window.CboAql->setCurrentIndex(window.CboAql->findText(QStringLiteral("1.0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.CmdHandan->isEnabled(); }, 30000))
        << window.LabelJoutai->text();
    QTimer::singleShot(0, [] {
        auto* decision = qobject_cast<FrmHandan*>(QApplication::activeModalWidget());
        ASSERT_NE(decision, nullptr);
        decision->TxtKensasha->setText(QStringLiteral("品質課 田中"));
        decision->TxtRiyuu->setText(QStringLiteral("原因を取り除いた"));
        decision->CmdKiroku->click();
    });
    window.CmdHandan->click();
    const std::vector<records::DecisionRecord> decisions =
        records::RecordStore(path).Decisions(QStringLiteral("C-300")).value();
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].decision.decision, core::Decision::kResume);
}

}  // namespace

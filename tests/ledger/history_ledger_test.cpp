// The history window of a station of the shared ledger that ledger_test.sh started; the
// ledger's connection string comes in LEDGER_CONNECTION.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include "history_window/frm_rireki.h"
#include "tests/fakes/fake_platform.h"
#include "tests/qt_print.h"
#include "ui/user_settings.h"

namespace {

// Every station's lots, the station first; another station's lot takes no result here.
TEST(HistoryWithALedger, ListsEveryStationsLots) {
    const QByteArray connection = qgetenv("LEDGER_CONNECTION");
    ASSERT_FALSE(connection.isEmpty()) << "run by ledger_test.sh";
    {
        const std::unique_ptr<QSettings> settings = ui::UserSettings();
        settings->setValue(QStringLiteral("ledger/connection"), QString::fromUtf8(connection));
        settings->setValue(QStringLiteral("ledger/station"), QStringLiteral("history-station"));
    }
    fakes::Platform platform;
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 10;
    draw.sampleCount = 2;
    draw.sample = {3, 7};
    ASSERT_TRUE(platform.store.Append(draw).record);  // not sent: listed all the same

    FrmRireki window(platform.Lend(), nullptr);
    window.show();
    const QAbstractItemModel* list = window.GridRireki->model();
    QTRY_COMPARE_WITH_TIMEOUT(list->columnCount(), 10, 30000);
    EXPECT_EQ(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ステーション"));
    EXPECT_GT(list->rowCount(), 1000);
    EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("history-station"));
    EXPECT_TRUE(window.LabelSoushin->text().startsWith(QStringLiteral("台帳へ未送信 1 件")))
        << window.LabelSoushin->text();

    int other = 0;
    while (other < list->rowCount() &&
           list->index(other, 0).data().toString() != QStringLiteral("station-3")) {
        ++other;
    }
    ASSERT_LT(other, list->rowCount());
    EXPECT_EQ(list->index(other, 1).data().toLongLong(), 100);  // station 3's newest, record 100
    window.GridRireki->setCurrentIndex(list->index(other, 0));
    QTest::keyClick(window.windowHandle(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(platform.messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(platform.messageBoxes.shown[0].text.contains(QStringLiteral("station-3")));
}

}  // namespace

// The station's background push against the real server that ledger_test.sh started; its
// connection string comes in LEDGER_CONNECTION.
#include "ledger/pusher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "tests/qt_print.h"

namespace {

records::Draw SomeDraw() {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 10;
    draw.sampleCount = 2;
    draw.sample = {3, 7};
    return draw;
}

// At start it sends what is there; after a commit by anyone, what is new; the count of what is
// not sent comes with each push.
TEST(Pusher, SendsAtStartAndAfterEachCommit) {
    const QByteArray connection = qgetenv("LEDGER_CONNECTION");
    ASSERT_FALSE(connection.isEmpty()) << "run by ledger_test.sh";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tolbek/records.sqlite3"));
    records::RecordStore store(path);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.Append(SomeDraw()).record);

    ledger::Pusher pusher(ledger::LedgerSettings{QString::fromUtf8(connection),
                                                 QStringLiteral("background-station")},
                          path, nullptr);
    QSignalSpy pushed(&pusher, &ledger::Pusher::Pushed);
    ASSERT_TRUE(pushed.wait(30000));
    auto outcome = pushed.takeFirst().at(0).value<ledger::PushOutcome>();
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error;
    EXPECT_EQ(outcome.sent, 3);
    EXPECT_EQ(outcome.unsent, 0);

    ASSERT_TRUE(records::RecordStore(path).Append(SomeDraw()).record);
    ASSERT_TRUE(pushed.wait(30000));
    outcome = pushed.takeFirst().at(0).value<ledger::PushOutcome>();
    EXPECT_EQ(outcome.sent, 1);
    EXPECT_EQ(ledger::LocalStatus(store).unsent, 0);
    EXPECT_TRUE(ledger::LocalStatus(store).lastPush.isValid());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

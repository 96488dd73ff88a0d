// The station's background push against the real server that ledger_test.sh started; its
// connection string comes in LEDGER_CONNECTION.
#include "ledger/pusher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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

// At start it sends what is there (nothing, before the store is begun); after a commit by
// anyone, what is new, the store's folder made meanwhile; and then it rests.
TEST(Pusher, SendsAtStartAndAfterEachCommit) {
    const QByteArray connection = qgetenv("LEDGER_CONNECTION");
    ASSERT_FALSE(connection.isEmpty()) << "run by ledger_test.sh";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tolbek/records.sqlite3"));
    ledger::Pusher pusher(
        ledger::LedgerSettings{QString::fromUtf8(connection), QStringLiteral("background-station")},
        path, nullptr);
    QSignalSpy pushed(&pusher, &ledger::Pusher::Pushed);
    const auto next = [&pushed] {
        EXPECT_TRUE(pushed.wait(30000));
        return pushed.isEmpty() ? ledger::PushOutcome{-1, -1, QStringLiteral("none")}
                                : pushed.takeFirst().at(0).value<ledger::PushOutcome>();
    };
    auto outcome = next();
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error;
    EXPECT_EQ(outcome.sent, 0);

    records::RecordStore store(path);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.Append(SomeDraw()).record);
    qint64 sent = 0;
    while (sent < 3 && (outcome = next()).error.isEmpty()) sent += outcome.sent;
    EXPECT_EQ(sent, 3) << outcome.error;
    EXPECT_EQ(outcome.unsent, 0);

    ASSERT_TRUE(records::RecordStore(path).Append(SomeDraw()).record);
    outcome = next();
    EXPECT_EQ(outcome.sent, 1);
    EXPECT_EQ(ledger::LocalStatus(store).unsent, 0);
    EXPECT_TRUE(ledger::LocalStatus(store).lastPush.isValid());
    // Its own mark of what is sent is no commit: after the pushes that find nothing (as many as
    // the commit's touches of the folder came apart), it rests.
    bool rested = false;
    for (int waits = 0; waits < 12 && !rested; ++waits) rested = !pushed.wait(5000);
    EXPECT_TRUE(rested) << "it still pushes, " << pushed.count() << " times in the last 5 s";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

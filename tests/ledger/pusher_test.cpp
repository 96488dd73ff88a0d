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
    EXPECT_EQ(ledger::LocalStatus(store)->unsent, 0);
    EXPECT_TRUE(ledger::LocalStatus(store)->lastPush.isValid());
    // Its own mark of what is sent is no commit: after the pushes that find nothing (as many as
    // the commit's touches of the folder came apart), it rests.
    bool rested = false;
    for (int waits = 0; waits < 12 && !rested; ++waits) rested = !pushed.wait(5000);
    EXPECT_TRUE(rested) << "it still pushes, " << pushed.count() << " times in the last 5 s";
}

// What piled up while the server could not be reached goes in one push, however many batches
// it takes; a commit made while that push is under way is sent after it.
TEST(Pusher, SendsABacklogWholeAndWhatCameDuringIt) {
    const QByteArray connection = qgetenv("LEDGER_CONNECTION");
    ASSERT_FALSE(connection.isEmpty()) << "run by ledger_test.sh";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("records.sqlite3"));
    records::RecordStore store(path);
    for (int i = 0; i < 1200; ++i) ASSERT_TRUE(store.Append(SomeDraw()).record);
    ledger::Pusher pusher(
        ledger::LedgerSettings{QString::fromUtf8(connection), QStringLiteral("backlog-station")},
        path, nullptr);
    QSignalSpy pushed(&pusher, &ledger::Pusher::Pushed);
    ASSERT_TRUE(store.Append(SomeDraw()).record);
    ASSERT_TRUE(pushed.wait(60000));
    const auto first = pushed.takeFirst().at(0).value<ledger::PushOutcome>();
    EXPECT_TRUE(first.error.isEmpty()) << first.error;
    EXPECT_GE(first.sent, 1200);
    qint64 sent = first.sent;
    while (sent < 1201 && (pushed.count() > 0 || pushed.wait(30000))) {
        sent += pushed.takeFirst().at(0).value<ledger::PushOutcome>().sent;
    }
    EXPECT_EQ(sent, 1201);
}

// A server that cannot be reached is tried again, with no commit to prompt it.
TEST(Pusher, TriesAgainAfterAFailure) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("records.sqlite3"));
    ASSERT_TRUE(records::RecordStore(path).Append(SomeDraw()).record);
    ledger::Pusher pusher(ledger::LedgerSettings{QStringLiteral("host=127.0.0.1 port=1"),
                                                 QStringLiteral("unreachable-station")},
                          path, nullptr);
    QSignalSpy pushed(&pusher, &ledger::Pusher::Pushed);
    for (int tries = 0; tries < 2; ++tries) {
        ASSERT_TRUE(pushed.count() > tries || pushed.wait(30000)) << "try " << tries;
        const auto outcome = pushed.at(tries).at(0).value<ledger::PushOutcome>();
        EXPECT_FALSE(outcome.error.isEmpty());
        EXPECT_EQ(outcome.unsent, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

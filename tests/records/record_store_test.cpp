#include "records/record_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <memory>

#include "records/csv.h"
#include "tests/qt_print.h"

namespace records {
namespace {

Draw MakeDraw(int lotSize, std::vector<std::int16_t> sample, Origin origin = Origin::kInputWindow) {
    Draw draw;
    draw.drawnAt = QDateTime(QDate(2026, 12, 20), QTime(9, 32, 2), QTimeZone(9 * 3600));
    draw.lotSize = lotSize;
    draw.sampleCount = static_cast<int>(sample.size());
    draw.sample = std::move(sample);
    draw.origin = origin;
    return draw;
}

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString Path() const { return folder_.filePath(QStringLiteral("tolbek/records.sqlite3")); }

    // Runs SQL on the store with the sqlite3 tool, as someone tampering with it would.
    void Sql(const QString& statements) const {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {Path(), statements});
        ASSERT_TRUE(sqlite.waitForFinished(10000));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    }
    QString SqlOutput(const QString& statement) const {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {Path(), statement});
        sqlite.waitForFinished(10000);
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    void AppendThree(RecordStore& store) const {
        for (const auto& sample : {std::vector<std::int16_t>{3, 7}, {1, 9}, {2, 4}}) {
            ASSERT_TRUE(store.Append(MakeDraw(10, sample)).record);
        }
    }

    QTemporaryDir folder_;
};

TEST_F(RecordStoreTest, NumbersAndChainsEveryDrawAndReadsItBack) {
    RecordStore store(Path());
    EXPECT_EQ(store.NewestNumber(), 0);
    EXPECT_FALSE(QFile::exists(Path())) << "reading created the store";

    Draw planned = MakeDraw(500, {12, 250, 499}, Origin::kCommandLine);
    planned.plan = Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
    const Appended first = store.Append(MakeDraw(100, {5, 17, 93}));
    const Appended second = store.Append(planned);
    ASSERT_TRUE(first.record && second.record) << first.error.toStdString();
    EXPECT_EQ(first.record->number, 1);
    EXPECT_EQ(first.record->previousHash, kFirstPreviousHash);
    EXPECT_EQ(second.record->number, 2);
    EXPECT_EQ(second.record->previousHash, first.record->hash);

    RecordStore reader(Path());  // a second connection, as another process would have
    EXPECT_EQ(reader.NewestNumber(), 2);
    const std::vector<Record> newest = reader.Newest(0, 10);
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0].number, 2);
    EXPECT_EQ(newest[0].draw.sample, (std::vector<std::int16_t>{12, 250, 499}));
    EXPECT_EQ(newest[0].draw.origin, Origin::kCommandLine);
    EXPECT_EQ(newest[0].draw.plan, planned.plan);
    EXPECT_EQ(MomentText(newest[0].draw.drawnAt), QStringLiteral("2026-12-20T09:32:02+09:00"));
    EXPECT_EQ(newest[0].hash, second.record->hash);
    EXPECT_FALSE(newest[1].draw.plan);
    ASSERT_TRUE(reader.Fetch(1));
    EXPECT_EQ(reader.Fetch(1)->draw.sample, (std::vector<std::int16_t>{5, 17, 93}));
    EXPECT_FALSE(reader.Fetch(3));
    EXPECT_TRUE(reader.Verify().Holds());
    EXPECT_EQ(reader.Verify().count, 2);
    EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));

    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(Path()).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct Tampering {
    const char* name;
    const char* sql;
    qint64 firstBad;
    friend void PrintTo(const Tampering& t, std::ostream* os) { *os << t.name; }
};

class ChainTest : public RecordStoreTest, public ::testing::WithParamInterface<Tampering> {};

TEST_P(ChainTest, FindsTheFirstRecordThatDoesNotHold) {
    {
        RecordStore store(Path());
        AppendThree(store);
    }
    Sql(QString::fromUtf8(GetParam().sql));
    const Verification verification = RecordStore(Path()).Verify();
    ASSERT_TRUE(verification.firstBad) << "the change was not found";
    EXPECT_EQ(*verification.firstBad, GetParam().firstBad);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChainTest,
    ::testing::Values(
        Tampering{"ChangedNumber", "UPDATE draws SET sample = '1 8' WHERE number = 2", 2},
        Tampering{"ChangedDate",
                  "UPDATE draws SET drawn_at = '2026-12-21T09:32:02+09:00' "
                  "WHERE number = 1",
                  1},
        Tampering{"ChangedLotSize", "UPDATE draws SET lot_size = 11 WHERE number = 3", 3},
        Tampering{"DeletedInTheMiddle", "DELETE FROM draws WHERE number = 2", 3},
        Tampering{"Reordered",
                  "UPDATE draws SET number = -1 WHERE number = 2; "
                  "UPDATE draws SET number = 2 WHERE number = 3; "
                  "UPDATE draws SET number = 3 WHERE number = -1",
                  2},
        Tampering{"RehashedWithoutTheChain",
                  "UPDATE draws SET hash = 'ab' || substr(hash, 3) WHERE number = 1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordStoreTest, MigratesAStoreOfTheFirstSchema) {
    QDir().mkpath(QFileInfo(Path()).path());
    const Draw old = MakeDraw(50, {4, 8});
    const QString hash = HashOf(1, old, kFirstPreviousHash);
    Sql(QStringLiteral(
            "CREATE TABLE draws (number INTEGER PRIMARY KEY, drawn_at TEXT NOT NULL, "
            "lot_size INTEGER NOT NULL, sample_count INTEGER NOT NULL, sample TEXT NOT NULL, "
            "origin TEXT NOT NULL, version TEXT NOT NULL, previous_hash TEXT NOT NULL, "
            "hash TEXT NOT NULL); PRAGMA user_version = 1; "
            "INSERT INTO draws VALUES (1, '2026-12-20T09:32:02+09:00', 50, 2, '4 8', 'window', "
            "'%1', '%2', '%3');")
            .arg(old.version, kFirstPreviousHash, hash));
    RecordStore store(Path());
    const Appended appended = store.Append(MakeDraw(10, {1, 2}));
    ASSERT_TRUE(appended.record) << appended.error.toStdString();
    EXPECT_EQ(appended.record->number, 2);
    EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    EXPECT_TRUE(store.Verify().Holds());
    EXPECT_EQ(store.Fetch(1)->draw.sample, old.sample);
}

TEST_F(RecordStoreTest, MovesAsideWhatIsNotAStoreAndStartsANewOne) {
    for (const QByteArray& content :
         {QByteArray("this is not a database, but a user's notes\n"), QByteArray()}) {
        QDir().mkpath(QFileInfo(Path()).path());
        QFile::remove(Path());
        if (content.isEmpty()) {
            Sql(QStringLiteral("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"));
        } else {
            QFile file(Path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content.repeated(200));
        }
        QFile original(Path());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        RecordStore store(Path());
        const Appended appended = store.Append(MakeDraw(10, {1, 2}));
        ASSERT_TRUE(appended.record) << appended.error.toStdString();
        EXPECT_EQ(appended.record->number, 1);
        ASSERT_FALSE(appended.movedAside.isEmpty());
        QFile aside(appended.movedAside);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), before) << "the moved file changed";
        EXPECT_TRUE(store.Verify().Holds());
    }
}

TEST_F(RecordStoreTest, LeavesANewerSchemaAloneAndRecordsNothing) {
    QDir().mkpath(QFileInfo(Path()).path());
    Sql(QStringLiteral("PRAGMA user_version = 99; CREATE TABLE draws (x);"));
    RecordStore store(Path());
    const Appended appended = store.Append(MakeDraw(10, {1, 2}));
    EXPECT_FALSE(appended.record);
    EXPECT_TRUE(appended.error.contains(QStringLiteral("新しい形式")))
        << appended.error.toStdString();
    EXPECT_TRUE(appended.movedAside.isEmpty());
    EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA user_version")), QStringLiteral("99"));
}

TEST_F(RecordStoreTest, TellsWhyWhenTheFolderCannotBeMade) {
    QFile blocker(folder_.filePath(QStringLiteral("tolbek")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    RecordStore store(Path());
    const Appended appended = store.Append(MakeDraw(10, {1, 2}));
    EXPECT_FALSE(appended.record);
    EXPECT_FALSE(appended.error.isEmpty());
}

TEST_F(RecordStoreTest, AFullDiskLosesNothingAlreadyRecorded) {
    RecordStore store(Path());
    AppendThree(store);
    // The file may not grow: what a full disk does to SQLite's writes.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(QFileInfo(Path()).size());
    setrlimit(RLIMIT_FSIZE, &tight);
    std::vector<std::int16_t> large(1000);
    for (int i = 0; i < 1000; ++i)
        large[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    Appended appended;
    for (int i = 0; i < 20 && appended.error.isEmpty(); ++i)
        appended = store.Append(MakeDraw(2000, large));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(appended.error.isEmpty()) << "nothing ever failed to be written";
    const Verification verification = RecordStore(Path()).Verify();
    EXPECT_TRUE(verification.Holds());
    EXPECT_GE(verification.count, 3);
}

TEST_F(RecordStoreTest, AppendsFromManyConnectionsAtOnceStayUniqueAndChained) {
    constexpr int kWriters = 8;
    constexpr int kEach = 25;
    // Qt's threads, not std::thread: Qt keeps data for a thread it did not start until exit.
    std::vector<std::unique_ptr<QThread>> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back(QThread::create([&, w] {
            RecordStore store(Path());
            for (int i = 0; i < kEach; ++i) {
                const Appended appended =
                    store.Append(MakeDraw(100, {static_cast<std::int16_t>(w + 1)}));
                EXPECT_TRUE(appended.record) << appended.error.toStdString();
            }
        }));
        writers.back()->start();
    }
    for (const auto& writer : writers) writer->wait();
    const Verification verification = RecordStore(Path()).Verify();
    EXPECT_TRUE(verification.Holds());
    EXPECT_EQ(verification.count, kWriters * kEach);
}

// kill -9 in the middle of appends: what was committed stays, and the file stays whole.
TEST_F(RecordStoreTest, AKilledWriterLeavesEveryCommittedRecordAndAWholeFile) {
    qint64 lastCommitted = 0;
    for (int round = 1; round <= 5; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(APPEND_FOREVER), {Path()});
        ASSERT_TRUE(writer.waitForStarted());
        // Killed at a point that differs from round to round: after a few dozen more commits.
        const qint64 until = lastCommitted + 20 + round * 7;
        while (lastCommitted < until) {
            ASSERT_TRUE(writer.waitForReadyRead(30000)) << "the writer stopped";
            while (writer.canReadLine()) lastCommitted = writer.readLine().trimmed().toLongLong();
        }
        writer.kill();
        writer.waitForFinished();
        EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        const Verification verification = RecordStore(Path()).Verify();
        EXPECT_TRUE(verification.Holds()) << "round " << round;
        EXPECT_GE(verification.count, lastCommitted) << "round " << round;
        lastCommitted = verification.count;
    }
}

TEST(Csv, OpensAsSpreadsheetsInJapanExpectAndReadsBack) {
    Record record;
    record.number = 42;
    record.draw = MakeDraw(100, {5, 17, 93});
    const QByteArray csv = CsvOf(record);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);  // header, three numbers, and the empty text after the last CRLF
    EXPECT_EQ(lines[0], QStringLiteral("記録番号,抽出日時,最大数,抜き取り数,順番,番号"));
    std::vector<std::int16_t> numbers;
    for (int i = 1; i <= 3; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 6);
        EXPECT_EQ(fields[0], QStringLiteral("42"));
        EXPECT_EQ(fields[1], QStringLiteral("2026-12-20T09:32:02+09:00"));
        EXPECT_EQ(fields[4].toInt(), i);
        numbers.push_back(fields[5].toShort());
    }
    EXPECT_EQ(numbers, record.draw.sample);
    EXPECT_TRUE(lines[4].isEmpty());
    record.number = 0;  // not recorded
    EXPECT_TRUE(QString::fromUtf8(CsvOf(record).mid(3))
                    .split(QStringLiteral("\r\n"))[1]
                    .startsWith(QLatin1Char(',')));
}

}  // namespace
}  // namespace records

// Writes interrupted where the store cannot see them coming: a writer that died inside its
// transaction, a COMMIT that fails after its entry reached the file, two corrections at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <numeric>

#include "records/plain/draw_append.h"
#include "records/record_store.h"
#include "tests/qt_print.h"

namespace records {
namespace {

Draw PlannedDraw() {
    Draw draw;
    draw.drawnAt = QDateTime(QDate(2026, 12, 21), QTime(9, 0, 0), QTimeZone(9 * 3600));
    draw.lotSize = 500;
    draw.sampleCount = 3;
    draw.sample = {12, 250, 499};
    draw.plan = Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
    return draw;
}

Result ResultOf(qint64 drawNumber, int nonconforming, const QString& reason = {}) {
    Result result;
    result.drawNumber = drawNumber;
    result.judgedAt = QDateTime(QDate(2026, 12, 21), QTime(10, 0, 0), QTimeZone(9 * 3600));
    result.nonconforming = nonconforming;
    result.judgedBy = PlannedDraw().plan;
    result.verdict = nonconforming <= 1 ? Verdict::kAccept : Verdict::kReject;
    result.reason = reason;
    return result;
}

// Each way an entry is written: the number it was recorded under, or 0 and why not.
struct Written {
    qint64 number = 0;
    QString error;
};
struct Writer {
    const char* name;
    std::function<Written(RecordStore& store)> write;
    friend void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }
};

template <typename Appended>
Written WrittenOf(const Appended& appended) {
    return appended.record ? Written{appended.record->number, {}} : Written{0, appended.error};
}

const Writer kWriters[] = {
    {"WindowDraw", [](RecordStore& store) { return WrittenOf(store.Append(PlannedDraw())); }},
    // As tolbek-draw records an ordinary draw: without Qt where it may, else the record store.
    {"CommandLineDraw",
     [](RecordStore& store) {
         const std::int16_t sample[] = {4, 5};
         const auto appended = plain::AppendCommandLineDraw(
             store.Path().toStdString(),
             {.drawnAt = 1797000000, .lotSize = 10, .sampleCount = 2, .sample = sample});
         if (appended.outcome == plain::DrawAppended::Outcome::kRecorded)
             return Written{appended.number, {}};
         if (appended.outcome == plain::DrawAppended::Outcome::kNotConfirmed)
             return Written{0, QString::fromStdString(appended.message)};
         return WrittenOf(store.Append(PlannedDraw()));
     }},
    {"Result",
     [](RecordStore& store) {
         return WrittenOf(store.Append(ResultOf(1, 0, QStringLiteral("再検査"))));
     }},
};

class InterruptedWriteTest : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        RecordStore store(Path());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.Append(PlannedDraw()).record);
    }
    QString Path() const { return folder_.filePath(QStringLiteral("tolbek/records.sqlite3")); }
    qint64 Entries() const {
        const Verification verification = RecordStore(Path()).Verify();
        EXPECT_TRUE(verification.Holds()) << verification.error;
        return verification.count;
    }

    QTemporaryDir folder_;
};

// One crash inside a transaction must not stop the station: the next writer rolls it back and
// records, with every earlier record whole.
TEST_P(InterruptedWriteTest, TheNextWriterRollsBackWhatACrashedWriterLeft) {
    QProcess crash;
    crash.start(QStringLiteral(CRASH_IN_TRANSACTION), {Path()});
    ASSERT_TRUE(crash.waitForFinished(30000));
    ASSERT_EQ(crash.exitCode(), 0) << crash.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo(Path() + QStringLiteral("-journal")).size() > 0);

    // A reader says what it found and that the next write mends it, and changes nothing.
    const Verification found = RecordStore(Path()).Verify();
    EXPECT_TRUE(found.error.contains(QStringLiteral("次に記録するとき"))) << found.error;
    EXPECT_FALSE(found.error.contains(QStringLiteral("削除"))) << found.error;
    EXPECT_FALSE(found.error.contains(QStringLiteral("消して"))) << found.error;
    ASSERT_TRUE(QFileInfo::exists(Path() + QStringLiteral("-journal")));

    RecordStore store(Path());
    const Written written = GetParam().write(store);
    EXPECT_EQ(written.number, 4) << written.error;
    EXPECT_FALSE(QFileInfo::exists(Path() + QStringLiteral("-journal")));
    EXPECT_EQ(Entries(), 4);
    EXPECT_EQ(RecordStore(Path()).Fetch(1).value()->draw.sample, PlannedDraw().sample);
}

// SQLite's own file layer, with one change: once armed, removing a journal reports a failure
// after removing it, as when someone deletes the journal while SQLite finishes a COMMIT. The
// entry is then in the file, though the COMMIT failed.
class LostJournalFiles final {
public:
    LostJournalFiles() {
        real_ = sqlite3_vfs_find(nullptr);
        shim_ = *real_;
        shim_.zName = "lost-journal";
        shim_.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
            const int removed = real_->xDelete(real_, name, sync);
            const bool journal = QByteArray(name).endsWith("-journal");
            return armed_ && journal && removed == SQLITE_OK ? SQLITE_IOERR_DELETE : removed;
        };
        sqlite3_vfs_register(&shim_, 1);
    }
    ~LostJournalFiles() {
        sqlite3_vfs_unregister(&shim_);
        sqlite3_vfs_register(real_, 1);
    }
    LostJournalFiles(const LostJournalFiles&) = delete;
    LostJournalFiles& operator=(const LostJournalFiles&) = delete;
    void Arm(bool armed) { armed_ = armed; }

private:
    static inline sqlite3_vfs* real_ = nullptr;
    static inline bool armed_ = false;
    sqlite3_vfs shim_{};
};

// An entry whose COMMIT failed is looked for before anything is said: found, it is recorded,
// once, and said to be.
TEST_P(InterruptedWriteTest, ACommitThatFailedAfterReachingTheFileCountsOnce) {
    LostJournalFiles files;
    RecordStore store(Path());
    files.Arm(true);
    const Written written = GetParam().write(store);
    files.Arm(false);
    EXPECT_EQ(written.number, 4) << written.error;
    EXPECT_EQ(Entries(), 4) << "written twice, or not at all";
}

// A page overwritten inside the store is found by the next write, which the check of the newest
// records alone would miss: the damaged store goes aside, and the draw begins a new one.
TEST_P(InterruptedWriteTest, APageOverwrittenInsideIsFoundByTheNextWrite) {
    {
        Draw large = PlannedDraw();
        large.lotSize = 30000;
        large.sampleCount = 1000;
        large.sample.resize(1000);
        std::iota(large.sample.begin(), large.sample.end(), std::int16_t{20000});
        RecordStore store(Path());
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(store.Append(large).record);
    }
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    ASSERT_GT(pages, 8);
    file.seek(pages / 2 * 4096);
    file.write(QByteArray(4096, '\x5a'));
    file.close();

    RecordStore store(Path());
    if (QByteArray(GetParam().name) == "Result") {
        const ResultAppended appended = store.Append(ResultOf(1, 0));
        EXPECT_FALSE(appended.record);
        EXPECT_TRUE(appended.error.contains(QStringLiteral("壊れています"))) << appended.error;
        return;
    }
    const Written written = GetParam().write(store);
    EXPECT_EQ(written.number, 1) << written.error;
    EXPECT_EQ(QDir(QFileInfo(Path()).path())
                  .entryList({QStringLiteral("records.sqlite3.damaged-*")}, QDir::Files)
                  .size(),
              2)
        << "the damaged store and its head are not aside";
    EXPECT_EQ(Entries(), 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, InterruptedWriteTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32  // a pipe in the file system is POSIX's
// A pipe planted beside the store, where SQLite, the head or the ledger's mark would be opened,
// is refused at once by readers and writers alike, never waited on.
TEST_P(InterruptedWriteTest, APipeBesideTheStoreIsRefusedNotWaitedOn) {
    for (const char* beside : {".head", "-journal", "-wal", ".sent"}) {
        const QString pipe = Path() + QString::fromLatin1(beside);
        QFile::remove(pipe);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        ::alarm(30);  // a hang ends the test as a failure
        const Verification read = RecordStore(Path()).Verify();
        EXPECT_TRUE(read.error.contains(QStringLiteral("通常のファイル"))) << beside << read.error;
        RecordStore store(Path());
        const Written written = GetParam().write(store);
        EXPECT_EQ(written.number, 0) << beside;
        EXPECT_TRUE(written.error.contains(QStringLiteral("通常のファイル")))
            << beside << written.error;
        ::alarm(0);
        QFile::remove(pipe);
    }
}
#endif

// The reason a correction needs is asked for where the write is made: a window that read no
// result before another was recorded cannot record a second one without it.
TEST(CorrectionTest, NeedsItsReasonWhateverTheWriterReadBefore) {
    QTemporaryDir folder;
    RecordStore store(folder.filePath(QStringLiteral("tolbek/records.sqlite3")));
    ASSERT_TRUE(store.Append(PlannedDraw()).record);
    ASSERT_TRUE(store.Append(ResultOf(1, 0)).record);
    const ResultAppended second = store.Append(ResultOf(1, 2));
    EXPECT_FALSE(second.record);
    EXPECT_TRUE(second.refused);
    EXPECT_TRUE(second.error.contains(QStringLiteral("訂正理由"))) << second.error;
    EXPECT_TRUE(store.Append(ResultOf(1, 2, QStringLiteral("測り直し"))).record);
    EXPECT_EQ(store.ResultsOf(1)->size(), 2u);
}

}  // namespace
}  // namespace records

#include "records/record_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <numeric>

#include "records/checked_row.h"
#include "records/csv.h"
#include "records/entry_text.h"
#include "records/plain/draw_append.h"
#include "records/plain/schema.h"
#include "records/stored_row.h"
#include "tests/fakes/sqlite_shell.h"
#include "tests/qt_print.h"
#include "tests/records/bracket_item.h"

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

    // Runs SQL on the store with the sqlite3 tool, as someone tampering with it would, and
    // leaves a file it made the user's alone, as the store's own are.
    void Sql(const QString& statements) const {
        const fakes::ShellRun run = fakes::SqliteShell(Path(), statements);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString SqlOutput(const QString& statement) const {
        return fakes::SqliteShell(Path(), statement).output;
    }
    // Sets every column of a row as someone forging it would: `values` in `columns`' order.
    void Rewrite(const QString& table, const QString& columns, const QVariantList& values,
                 qint64 number) const {
        const QStringList names = columns.split(QStringLiteral(", "));
        QStringList set;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QVariant& value = values[i];
            set << names[i] + QStringLiteral(" = ") +
                       (value.typeId() == QMetaType::QString
                            ? QStringLiteral("'%1'").arg(value.toString())
                        : value.isNull() ? QStringLiteral("NULL")
                                         : value.toString());
        }
        Sql(QStringLiteral("UPDATE %1 SET %2 WHERE number = %3")
                .arg(table, set.join(QStringLiteral(", ")))
                .arg(number));
    }
    // The chain's check breaks at entry `number` alone, naming `column` as not what Tolbek writes.
    void ExpectNamedAsForged(qint64 number, const char* name, const char* column) const {
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.broken) << name;
        EXPECT_EQ(verification.broken->Place(), QString::number(number)) << name;
        EXPECT_TRUE(verification.broken->text.contains(
            QStringLiteral("記録 %1 の%2が Tolbek の書く形ではありません")
                .arg(number)
                .arg(QString::fromUtf8(column))))
            << name << ": " << verification.broken->text;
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
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(store.Verify().Holds());
    EXPECT_TRUE(store.Newest(0, 10)) << "a store not begun yet read as a failure";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Path()).path())) << "reading created the folder";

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
    EXPECT_EQ(reader.Count(), 2);
    const std::vector<DrawRecord> newest = reader.Newest(0, 10).value();
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0].number, 2);
    EXPECT_EQ(newest[0].draw.sample, (std::vector<std::int16_t>{12, 250, 499}));
    EXPECT_EQ(newest[0].draw.origin, Origin::kCommandLine);
    EXPECT_EQ(newest[0].draw.plan, planned.plan);
    EXPECT_EQ(MomentText(newest[0].draw.drawnAt), QStringLiteral("2026-12-20T09:32:02+09:00"));
    EXPECT_EQ(newest[0].hash, second.record->hash);
    EXPECT_FALSE(newest[1].draw.plan);
    ASSERT_TRUE(reader.Fetch(1).value());
    EXPECT_EQ(reader.Fetch(1).value()->draw.sample, (std::vector<std::int16_t>{5, 17, 93}));
    EXPECT_FALSE(reader.Fetch(3).value());
    EXPECT_TRUE(reader.Verify().Holds());
    EXPECT_EQ(reader.Verify().count, 2);
    // Nothing but the file and its head: no journal or WAL holds a record after its commit.
    EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(QDir(QFileInfo(Path()).path()).entryList(QDir::Files),
              QStringList({"records.sqlite3", "records.sqlite3.head"}));
#ifndef _WIN32  // Windows' access lists: tests/records/plain
    for (const QString& path : {Path(), Path() + ".head", QFileInfo(Path()).path()}) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << path << " is open to others";
    }
#endif
}

struct Tampering {
    const char* name;
    const char* sql;
    const char* place;  // where --verify says the chain breaks: "2", or "1-3" between two
    friend void PrintTo(const Tampering& t, std::ostream* os) { *os << t.name; }
};

class ChainTest : public RecordStoreTest, public ::testing::WithParamInterface<Tampering> {
protected:
    // Record 2 carries a plan, so that every column has a value to change.
    void AppendThreeWithAPlan() {
        RecordStore store(Path());
        ASSERT_TRUE(store.Append(MakeDraw(10, {3, 7})).record);
        Draw planned = MakeDraw(500, {12, 250, 499}, Origin::kCommandLine);
        planned.plan = Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
        planned.lot = Lot{QStringLiteral("A-100"), QStringLiteral("L-7"), QStringLiteral("佐藤")};
        ASSERT_TRUE(store.Append(planned).record);
        ASSERT_TRUE(store.Append(MakeDraw(10, {2, 4})).record);
    }
    void ExpectTheChangeFound() {
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds());
        Sql(QString::fromUtf8(GetParam().sql));
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.error.isEmpty()) << verification.error;
        ASSERT_TRUE(verification.broken) << "the change was not found";
        EXPECT_EQ(verification.broken->Place(), QString::fromLatin1(GetParam().place))
            << verification.broken->text;
    }
};

TEST_P(ChainTest, FindsWhereTheChainBreaks) {
    AppendThreeWithAPlan();
    ExpectTheChangeFound();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChainTest,
    ::testing::Values(
        // Every column the hash covers, changed to another value of the program's own form.
        Tampering{"Sample", "UPDATE draws SET sample = '1 8' WHERE number = 1", "1"},
        Tampering{"DrawnAt",
                  "UPDATE draws SET drawn_at = '2026-12-21T09:32:02+09:00' WHERE number = 1", "1"},
        Tampering{"LotSize", "UPDATE draws SET lot_size = 11 WHERE number = 3", "3"},
        Tampering{"SampleCount",
                  "UPDATE draws SET sample_count = 3, sample = '2 4 5' WHERE number = 3", "3"},
        Tampering{"Origin", "UPDATE draws SET origin = 'window' WHERE number = 2", "2"},
        Tampering{"Version", "UPDATE draws SET version = '1.7' WHERE number = 2", "2"},
        Tampering{"PlanLevel", "UPDATE draws SET plan_level = 'III' WHERE number = 2", "2"},
        Tampering{"PlanAql", "UPDATE draws SET plan_aql = '1.5' WHERE number = 2", "2"},
        Tampering{"PlanLetter", "UPDATE draws SET plan_letter = 'J' WHERE number = 2", "2"},
        Tampering{"PlanAc", "UPDATE draws SET plan_ac = 0 WHERE number = 2", "2"},
        Tampering{"PlanRe", "UPDATE draws SET plan_re = 3 WHERE number = 2", "2"},
        Tampering{"PlanRemoved",
                  "UPDATE draws SET plan_level = NULL, plan_aql = NULL, plan_letter = NULL, "
                  "plan_ac = NULL, plan_re = NULL WHERE number = 2",
                  "2"},
        Tampering{"Hash", "UPDATE draws SET hash = 'ab' || substr(hash, 3) WHERE number = 1", "1"},
        Tampering{"PreviousHash",
                  "UPDATE draws SET previous_hash = (SELECT hash FROM draws WHERE number = 1) "
                  "WHERE number = 3",
                  "3"},
        // The same values in another form than the program writes.
        Tampering{"OriginForged", "UPDATE draws SET origin = 'FORGED by mallory' WHERE number = 1",
                  "1"},
        Tampering{"SampleWithLeadingZeros", "UPDATE draws SET sample = '03 07' WHERE number = 1",
                  "1"},
        Tampering{"SampleWithPlusSigns", "UPDATE draws SET sample = '+3 +7' WHERE number = 1", "1"},
        Tampering{"SampleUnsorted", "UPDATE draws SET sample = '7 3' WHERE number = 1", "1"},
        Tampering{"LotSizeAsReal", "UPDATE draws SET lot_size = 10.5 WHERE number = 1", "1"},
        Tampering{"LotSizeAsText", "UPDATE draws SET lot_size = 'ten' WHERE number = 1", "1"},
        Tampering{"DrawnAtWithASpace",
                  "UPDATE draws SET drawn_at = '2026-12-20 09:32:02+09:00' WHERE number = 1", "1"},
        Tampering{"PlanWithoutALevel", "UPDATE draws SET plan_aql = '1.0' WHERE number = 1", "1"},
        Tampering{"LevelInSmallLetters", "UPDATE draws SET plan_level = 'ii' WHERE number = 2",
                  "2"},
        Tampering{"AqlNotAsTheTableWritesIt", "UPDATE draws SET plan_aql = '1' WHERE number = 2",
                  "2"},
        // Records removed, renumbered or swapped.
        Tampering{"DeletedInTheMiddle", "DELETE FROM draws WHERE number = 2", "1-3"},
        Tampering{"DeletedTheFirst", "DELETE FROM draws WHERE number = 1", "0-2"},
        Tampering{"DeletedTheLast", "DELETE FROM draws WHERE number = 3", "2-3"},
        Tampering{"DeletedAllButTheFirst", "DELETE FROM draws WHERE number > 1", "1-2"},
        Tampering{"Renumbered", "UPDATE draws SET number = 7 WHERE number = 3", "2-7"},
        Tampering{"Reordered",
                  "UPDATE draws SET number = -1 WHERE number = 2; "
                  "UPDATE draws SET number = 2 WHERE number = 3; "
                  "UPDATE draws SET number = 3 WHERE number = -1",
                  "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Draw 2 of the three with its lot, then its result (4) and a correction of it (5), so that every
// column of a result entry has a value to change.
class ResultChainTest : public ChainTest {
protected:
    void SetUp() override {
        ChainTest::SetUp();
        AppendThreeWithAPlan();
        RecordStore store(Path());
        Result result = RejectedByInspection();
        ASSERT_TRUE(store.Append(result).record);
        result.nonconforming = 1;
        result.marked = {250};
        result.verdict = Verdict::kAccept;
        result.reason = QStringLiteral("12 は測り直して適合");
        result.remark.clear();
        ASSERT_TRUE(store.Append(result).record);
    }
    static Result RejectedByInspection() {
        Result result;
        result.drawNumber = 2;
        result.judgedAt = QDateTime(QDate(2026, 12, 20), QTime(13, 57, 57), QTimeZone(9 * 3600));
        result.nonconforming = 2;
        result.marked = {12, 250};
        result.verdict = Verdict::kReject;
        result.judgedBy =
            Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
        result.lot = Lot{QStringLiteral("A-100"), QStringLiteral("L-7"), QStringLiteral("佐藤")};
        result.remark = QStringLiteral("傷");
        return result;
    }
};

TEST_P(ResultChainTest, FindsWhereTheChainBreaks) {
    ExpectTheChangeFound();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ResultChainTest,
    ::testing::Values(
        Tampering{"Nonconforming",
                  "UPDATE results SET nonconforming = 1, marked = '12', verdict = 'accept' "
                  "WHERE number = 4",
                  "4"},
        Tampering{"Verdict", "UPDATE results SET verdict = 'reject' WHERE number = 5", "5"},
        Tampering{"VerdictWithoutPlan",
                  "UPDATE results SET verdict = 'accept', plan_level = NULL, plan_aql = NULL, "
                  "plan_letter = NULL, plan_ac = NULL, plan_re = NULL WHERE number = 4",
                  "4"},
        Tampering{"Marked", "UPDATE results SET marked = '12' WHERE number = 5", "5"},
        Tampering{"Inspector", "UPDATE results SET inspector = '鈴木' WHERE number = 4", "4"},
        Tampering{"Item", "UPDATE results SET item = 'A-200' WHERE number = 4", "4"},
        Tampering{"Lot", "UPDATE results SET lot = 'L-8' WHERE number = 5", "5"},
        Tampering{"DrawReferredTo", "UPDATE results SET draw_number = 1 WHERE number = 5", "5"},
        Tampering{"JudgedAt",
                  "UPDATE results SET judged_at = '2026-12-19T13:57:57+09:00' WHERE number = 4",
                  "4"},
        Tampering{"Reason", "UPDATE results SET reason = '取り違え' WHERE number = 5", "5"},
        Tampering{"Remark", "UPDATE results SET remark = NULL WHERE number = 4", "4"},
        Tampering{"PlanAc", "UPDATE results SET plan_ac = 2, plan_re = 3 WHERE number = 4", "4"},
        Tampering{"Version", "UPDATE results SET version = '1.7' WHERE number = 4", "4"},
        Tampering{"Hash", "UPDATE results SET hash = 'ab' || substr(hash, 3) WHERE number = 4",
                  "4"},
        Tampering{"DrawnItem", "UPDATE draws SET item = 'B-1' WHERE number = 2", "2"},
        Tampering{"DrawnLotCleared", "UPDATE draws SET lot = NULL WHERE number = 2", "2"},
        Tampering{"DrawnInspector", "UPDATE draws SET inspector = 'x' WHERE number = 2", "2"},
        Tampering{"InspectorWithALineBreak",
                  "UPDATE results SET inspector = '佐藤' || char(10) WHERE number = 4", "4"},
        Tampering{"DeletedCorrection", "DELETE FROM results WHERE number = 5", "4-5"},
        Tampering{"DeletedResult", "DELETE FROM results WHERE number = 4", "3-5"},
        Tampering{"DeletedTheDrawBeforeTheResults", "DELETE FROM draws WHERE number = 3", "2-4"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a result may say of its draw, and what it may not; refused results leave no entry.
TEST_F(ResultChainTest, RefusesAResultThatDoesNotFitItsDraw) {
    RecordStore store(Path());
    const auto refusal = [&](const std::function<void(Result&)>& change) {
        Result result = RejectedByInspection();
        change(result);
        const ResultAppended appended = store.Append(result);
        EXPECT_FALSE(appended.record);
        EXPECT_TRUE(appended.refused) << appended.error;
        return appended.error;
    };
    EXPECT_TRUE(refusal([](Result& r) { r.drawNumber = 9; }).contains("記録番号 9"));
    EXPECT_TRUE(refusal([](Result& r) { r.drawNumber = 4; }).contains("記録番号 4"))
        << "a result was taken for a draw";
    EXPECT_TRUE(refusal([](Result& r) { r.marked = {12, 13}; }).contains("13"));
    EXPECT_TRUE(refusal([](Result& r) {
                    r.marked.clear();
                    r.nonconforming = 4;
                }).contains("抜き取り数 3"));
    EXPECT_TRUE(refusal([](Result& r) { r.verdict = Verdict::kAccept; }).contains("Ac 1"));
    EXPECT_FALSE(refusal([](Result& r) { r.judgedBy.reset(); }).isEmpty());
    // A draw without a plan takes the inspector's own verdict.
    Result own = RejectedByInspection();
    own.drawNumber = 3;
    own.marked = {4};
    own.nonconforming = 1;
    own.judgedBy.reset();
    own.verdict = Verdict::kAccept;
    EXPECT_TRUE(store.Append(own).record);
    const Verification verification = store.Verify();
    EXPECT_TRUE(verification.Holds());
    EXPECT_EQ(verification.count, 6);
}

// Results from two stores at once are both kept in order; the newest is the lot's, and the lot's
// texts come from the draw, completed by the newest result.
TEST_F(ResultChainTest, KeepsEveryResultAndListsTheNewest) {
    RecordStore one(Path());
    RecordStore other(Path());
    Result late = RejectedByInspection();
    late.drawNumber = 1;
    late.marked = {3};
    late.nonconforming = 1;
    late.judgedBy.reset();
    late.lot = Lot{QStringLiteral("B-2"), {}, QStringLiteral("田中")};
    ASSERT_TRUE(one.Append(late).record);
    late.verdict = Verdict::kAccept;
    late.reason = QStringLiteral("再判定");
    ASSERT_TRUE(other.Append(late).record);
    const std::vector<ResultRecord> results = one.ResultsOf(1).value();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].number, 6);
    EXPECT_EQ(results[1].result.verdict, Verdict::kAccept);
    EXPECT_EQ(one.ResultsOf(2)->size(), 2u);
    EXPECT_TRUE(one.ResultsOf(3)->empty());

    const std::vector<InspectedDraw> lots = one.Lots(0, 10).value();
    ASSERT_EQ(lots.size(), 3u);
    EXPECT_EQ(lots[0].record.number, 3);
    EXPECT_FALSE(lots[0].newestResult);
    EXPECT_EQ(lots[1].newestResult->number, 5);
    EXPECT_EQ(lots[1].LotTexts().item, QStringLiteral("A-100"));
    EXPECT_EQ(lots[2].LotTexts(), (Lot{QStringLiteral("B-2"), {}, QStringLiteral("田中")}));

    const auto numbers = [&](const LotFilter& filter) {
        std::vector<qint64> found;
        for (const InspectedDraw& lot : one.Lots(0, 10, filter).value())
            found.push_back(lot.record.number);
        EXPECT_EQ(one.Count(filter), static_cast<qint64>(found.size()));
        return found;
    };
    EXPECT_EQ(numbers({QStringLiteral("A-100"), LotFilter::Judged::kAll, {}}),
              std::vector<qint64>{2});
    EXPECT_EQ(numbers({QStringLiteral("B-2"), LotFilter::Judged::kAll, {}}),
              std::vector<qint64>{1});
    EXPECT_EQ(numbers({{}, LotFilter::Judged::kAccepted, {}}), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(numbers({{}, LotFilter::Judged::kRejected, {}}), std::vector<qint64>{});
    EXPECT_EQ(numbers({{}, LotFilter::Judged::kNotYet, {}}), std::vector<qint64>{3});
    EXPECT_EQ(numbers({{}, LotFilter::Judged::kAll, QStringLiteral("-7")}), std::vector<qint64>{2});
    EXPECT_TRUE(one.Verify().Holds());
}

// Rewritten with a hash computed anew: the record holds, its link to the next does not.
TEST_F(ChainTest, NamesTheLinkAfterARecordRewrittenWithItsHash) {
    AppendThreeWithAPlan();
    DrawRecord second = RecordStore(Path()).Fetch(2).value().value();
    second.draw.sample = {12, 250, 498};
    Sql(QStringLiteral("UPDATE draws SET sample = '12 250 498', hash = '%1' WHERE number = 2")
            .arg(HashOf(2, second.draw, second.previousHash)));
    const Verification verification = RecordStore(Path()).Verify();
    ASSERT_TRUE(verification.broken);
    EXPECT_EQ(verification.broken->Place(), QStringLiteral("2-3"));
    EXPECT_TRUE(verification.broken->text.contains(QStringLiteral("記録 2 と 3 の間")))
        << verification.broken->text;
}

// The newest record rewritten whole, hash and all: only the head file still knows its hash.
TEST_F(ChainTest, FindsTheNewestRecordRewrittenWithItsHash) {
    AppendThreeWithAPlan();
    DrawRecord third = RecordStore(Path()).Fetch(3).value().value();
    third.draw.sample = {2, 5};
    Sql(QStringLiteral("UPDATE draws SET sample = '2 5', hash = '%1' WHERE number = 3")
            .arg(HashOf(3, third.draw, third.previousHash)));
    const Verification verification = RecordStore(Path()).Verify();
    ASSERT_TRUE(verification.broken);
    EXPECT_EQ(verification.broken->Place(), QStringLiteral("3"));
}

// What each hash covers, exactly as earlier versions wrote it: any change would break the chain
// of every store made before it.
TEST(CanonicalText, IsWhatEarlierVersionsHashed) {
    const QString previous(64, QLatin1Char('a'));
    Draw bare = MakeDraw(10, {3, 7});
    bare.version = QStringLiteral("1.2.0");
    Draw full = MakeDraw(500, {12, 250, 499}, Origin::kCommandLine);
    full.version = bare.version;
    full.plan = Plan{QStringLiteral("II"),      QStringLiteral("1.0"), QStringLiteral("J"), 1, 2,
                     core::Severity::kTightened};
    full.lot = Lot{QStringLiteral("A-100"), QStringLiteral("L-7"), QStringLiteral("佐藤")};
    full.resubmitted = true;
    Draw partial = bare;
    partial.plan = Plan{QStringLiteral("S-1"), {}, QStringLiteral("B"), std::nullopt, std::nullopt};
    partial.lot.lot = QStringLiteral("L-9");
    Result result;
    result.drawNumber = 2;
    result.judgedAt = QDateTime(QDate(2026, 12, 20), QTime(13, 57, 57), QTimeZone(-5 * 3600));
    result.nonconforming = 2;
    result.marked = {12, 250};
    result.verdict = Verdict::kReject;
    result.judgedBy = Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
    result.lot = full.lot;
    result.remark = QStringLiteral("傷");
    result.version = bare.version;
    const SchemeDecision decision{bare.drawnAt,
                                  QStringLiteral("A-100"),
                                  QStringLiteral("II"),
                                  QStringLiteral("1.0"),
                                  core::Decision::kResume,
                                  QStringLiteral("佐藤"),
                                  QStringLiteral("承認済み"),
                                  bare.version};
    const std::string tail = "previous=" + std::string(64, 'a') + "\n";
    const std::string drawn = "drawn_at=2026-12-20T09:32:02+09:00\n";
    for (const auto& [text, expected] : std::vector<std::pair<QByteArray, std::string>>{
             {CanonicalText(1, bare, previous),
              "tolbek record\nnumber=1\n" + drawn +
                  "lot_size=10\nsample_count=2\nsample=3 7\norigin=window\nversion=1.2.0\n"
                  "plan=\n" +
                  tail},
             {CanonicalText(2, full, previous),
              "tolbek record\nnumber=2\n" + drawn +
                  "lot_size=500\nsample_count=3\nsample=12 250 499\norigin=command line\n"
                  "version=1.2.0\nplan=II 1.0 J 1 2 tightened\nitem=A-100\nlot=L-7\n"
                  "inspector=佐藤\nresubmitted=yes\n" +
                  tail},
             {CanonicalText(3, partial, previous),
              "tolbek record\nnumber=3\n" + drawn +
                  "lot_size=10\nsample_count=2\nsample=3 7\norigin=window\nversion=1.2.0\n"
                  "plan=S-1 - B - -\nitem=\nlot=L-9\ninspector=\n" +
                  tail},
             {CanonicalText(5, result, previous),
              "tolbek result\nnumber=5\ndraw=2\njudged_at=2026-12-20T13:57:57-05:00\n"
              "nonconforming=2\nmarked=12 250\nverdict=reject\nplan=II 1.0 H 1 2\n"
              "item=A-100\nlot=L-7\ninspector=佐藤\nreason=\nremark=傷\nversion=1.2.0\n" +
                  tail},
             {CanonicalText(7, decision, previous),
              "tolbek decision\nnumber=7\n" +
                  std::string("decided_at=2026-12-20T09:32:02+09:00\n") +
                  "item=A-100\nlevel=II\naql=1.0\ndecision=resume\ninspector=佐藤\n"
                  "reason=承認済み\nversion=1.2.0\n" +
                  tail},
         }) {
        EXPECT_EQ(text.toStdString(), expected);
    }
}

// Rewritten with a hash computed anew over a value the program never writes: the record is named
// with the column, though its hash holds.
TEST_F(ChainTest, NamesTheColumnOfARecordForgedWithItsHash) {
    AppendThreeWithAPlan();
    const DrawRecord second = RecordStore(Path()).Fetch(2).value().value();
    const auto rewrite = [this](const DrawRecord& record) {
        Rewrite(QStringLiteral("draws"), ColumnList(plain::kSchemaVersion), ValuesOf(record),
                record.number);
    };
    const std::vector<std::tuple<const char*, std::function<void(Draw&)>, const char*>> forgeries{
        {"unsorted",
         [](Draw& d) {
             d.sample = {250, 12, 499};
         },
         "抽出番号"},
        {"outside the lot",
         [](Draw& d) {
             d.sample = {12, 250, 501};
         },
         "抽出番号"},
        {"fewer than counted", [](Draw& d) { d.sampleCount = 4; }, "抽出番号"},
        {"lot beyond the largest", [](Draw& d) { d.lotSize = 32737; }, "最大数"},
        {"a typed sample as large as the lot",
         [](Draw& d) {
             d.plan.reset();
             d.lotSize = 3;
             d.sample = {1, 2, 3};
         },
         "抜き取り数"},
        {"a plan's sample larger than the lot",
         [](Draw& d) {
             d.lotSize = 2;
             d.sample = {1, 2, 3};
         },
         "抜き取り数"},
        {"Ac not below Re", [](Draw& d) { d.plan->rejection = 1; }, "抜取方式"},
        {"no such letter", [](Draw& d) { d.plan->letter = QStringLiteral("I"); }, "抜取方式"},
        {"tightened without an AQL",
         [](Draw& d) {
             d.plan = Plan{QStringLiteral("II"), {},           QStringLiteral("H"),
                           std::nullopt,         std::nullopt, core::Severity::kTightened};
         },
         "抜取方式"},
        {"inspector with a space", [](Draw& d) { d.lot.inspector = QStringLiteral(" 佐藤"); },
         "検査者"},
        {"version of words", [](Draw& d) { d.version = QStringLiteral("1.x"); }, "版"},
    };
    for (const auto& [name, forge, column] : forgeries) {
        DrawRecord forged = second;
        forge(forged.draw);
        forged.hash = HashOf(2, forged.draw, forged.previousHash);
        rewrite(forged);
        ExpectNamedAsForged(2, name, column);
        rewrite(second);
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds()) << name;
    }
}

// A result forged with its hash made anew is named by the column that no writer would write: one
// that names itself as its draw, or whose verdict its plan's Ac and Re contradict.
TEST_F(ResultChainTest, NamesTheColumnOfAResultForgedWithItsHash) {
    const ResultRecord first = RecordStore(Path()).ResultsOf(2)->front();
    ASSERT_EQ(first.number, 4);
    const auto rewrite = [this](const ResultRecord& record) {
        Rewrite(QStringLiteral("results"), ResultColumnList(plain::kSchemaVersion),
                ValuesOf(record), record.number);
    };
    const std::vector<std::tuple<const char*, std::function<void(Result&)>, const char*>> forgeries{
        {"its own draw", [](Result& r) { r.drawNumber = 4; }, "検査した抽出の記録番号"},
        {"a later draw", [](Result& r) { r.drawNumber = 5; }, "検査した抽出の記録番号"},
        {"accepted at Re", [](Result& r) { r.verdict = Verdict::kAccept; }, "判定の抜取方式"},
        {"rejected at Ac",
         [](Result& r) {
             r.nonconforming = 1;
             r.marked = {12};
         },
         "判定の抜取方式"},
        {"marks other than counted", [](Result& r) { r.nonconforming = 3; }, "不適合品の番号"},
    };
    for (const auto& [name, forge, column] : forgeries) {
        ResultRecord forged = first;
        forge(forged.result);
        forged.hash = HashOf(4, forged.result, forged.previousHash);
        rewrite(forged);
        ExpectNamedAsForged(4, name, column);
        rewrite(first);
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds()) << name;
    }
}

// The store itself refuses a decision without who and why, whoever its writer.
TEST_F(RecordStoreTest, RefusesADecisionWithoutItsInspectorOrReason) {
    RecordStore store(Path());
    AppendThree(store);
    SchemeDecision decision{QDateTime::currentDateTime(),
                            QStringLiteral("A-100"),
                            QStringLiteral("II"),
                            QStringLiteral("1.0"),
                            core::Decision::kTighten,
                            QStringLiteral("田中"),
                            {},
                            QStringLiteral(TOLBEK_VERSION)};
    for (const auto& [inspector, reason] : {std::pair{QStringLiteral("田中"), QString()},
                                            std::pair{QString(), QStringLiteral("新しい供給者")}}) {
        decision.inspector = inspector;
        decision.reason = reason;
        const DecisionAppended appended = store.Append(decision);
        EXPECT_FALSE(appended.record);
        EXPECT_TRUE(appended.refused);
    }
    decision.inspector = QStringLiteral("田中");
    decision.reason = QStringLiteral("新しい供給者");
    EXPECT_TRUE(store.Append(decision).record);
}

TEST_F(ChainTest, RefusesToNumberNewRecordsOverDeletedOnes) {
    AppendThreeWithAPlan();
    Sql(QStringLiteral("DELETE FROM draws WHERE number >= 2"));
    RecordStore store(Path());
    const Appended appended = store.Append(MakeDraw(10, {1, 2}));
    EXPECT_FALSE(appended.record);
    EXPECT_TRUE(appended.error.contains(QStringLiteral("記録 2〜3 がありません")))
        << appended.error;
    EXPECT_EQ(store.Count(), 1);
}

// A store renamed away by someone else is not begun again at record 1 in silence.
TEST_F(ChainTest, RefusesToStartAgainWhereAStoreWasTakenAway) {
    AppendThreeWithAPlan();
    ASSERT_TRUE(QFile::rename(Path(), Path() + ".elsewhere"));
    RecordStore store(Path());
    EXPECT_FALSE(store.Append(MakeDraw(10, {1, 2})).record);
    EXPECT_FALSE(QFile::exists(Path()));
    const Verification verification = store.Verify();
    EXPECT_TRUE(verification.error.contains(QStringLiteral("記録 3 まであったはず")))
        << verification.error;
}

TEST_F(RecordStoreTest, WarnsOfATimeThatGoesBackAndOfAMissingHead) {
    RecordStore store(Path());
    Draw later = MakeDraw(10, {1, 2});
    Draw earlier = later;
    earlier.drawnAt = later.drawnAt.addSecs(-3600);
    Draw atOnce = later;  // drawn beside it, written after it: not worth a word
    atOnce.drawnAt = later.drawnAt.addSecs(-5);
    ASSERT_TRUE(store.Append(later).record);
    ASSERT_TRUE(store.Append(atOnce).record);
    ASSERT_TRUE(store.Append(earlier).record);
    Verification verification = store.Verify();
    EXPECT_TRUE(verification.Holds());
    ASSERT_EQ(verification.warnings.size(), 1);
    EXPECT_TRUE(verification.warnings[0].contains(QStringLiteral("記録 3 の抽出日時")))
        << verification.warnings[0];

    ASSERT_TRUE(QFile::remove(Path() + ".head"));
    verification = store.Verify();
    EXPECT_TRUE(verification.Holds());
    ASSERT_EQ(verification.warnings.size(), 2);
    EXPECT_TRUE(verification.warnings[1].contains(QStringLiteral("先頭ファイル")));
}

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
    EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA user_version")),
              QString::number(plain::kSchemaVersion));
    EXPECT_TRUE(store.Verify().Holds());
    EXPECT_EQ(store.Fetch(1).value()->draw.sample, old.sample);
    // The old draw takes a result in the one chain.
    Result result;
    result.drawNumber = 1;
    result.judgedAt = old.drawnAt;
    result.verdict = Verdict::kAccept;
    ASSERT_TRUE(store.Append(result).record);
    EXPECT_EQ(store.Verify().count, 3);
    EXPECT_EQ(store.Lots(0, 1, {{}, LotFilter::Judged::kAll, {}})->at(0).newestResult, std::nullopt)
        << "the newest draw has no result";
}

// Each way a file can be damaged, made from a real store of a few pages.
struct Damage {
    const char* name;
    std::function<void(const QString& path)> make;
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

void Overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class DamageTest : public RecordStoreTest, public ::testing::WithParamInterface<Damage> {
protected:
    // The folder's files by name, with their contents.
    std::map<QString, QByteArray> Folder() const {
        std::map<QString, QByteArray> files;
        QDir folder(QFileInfo(Path()).path());
        for (const QString& name : folder.entryList(QDir::Files | QDir::System)) {
            QFile file(folder.filePath(name));
            files[name] = file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray("?");
        }
        return files;
    }
};

TEST_P(DamageTest, IsReportedByReadersAndMovedAsideWholeOnlyByADraw) {
    {
        RecordStore store(Path());
        for (std::int16_t i = 1; i <= 60; ++i) {
            std::vector<std::int16_t> sample(50);
            std::iota(sample.begin(), sample.end(), i);
            ASSERT_TRUE(store.Append(MakeDraw(200, sample)).record);
        }
    }
    GetParam().make(Path());
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
    for (const char* side : {"-wal", "-shm"}) {  // left by an earlier version, or planted
        QFile file(Path() + side);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(side);
    }
    const auto before = Folder();

    RecordStore store(Path());
    const Verification verification = store.Verify();
    EXPECT_FALSE(verification.Holds());
    EXPECT_TRUE(verification.error.contains(Path())) << verification.error;
    EXPECT_FALSE(store.Count()) << "a damaged store read as an empty one";
    EXPECT_FALSE(store.Newest(0, 10));
    EXPECT_EQ(Folder(), before) << "reading changed the folder";

    const Appended appended = store.Append(MakeDraw(10, {1, 2}));
    ASSERT_TRUE(appended.record) << appended.error;
    EXPECT_EQ(appended.record->number, 1);
    ASSERT_FALSE(appended.movedAside.isEmpty());
    const QString aside = QFileInfo(appended.movedAside).fileName();
    std::map<QString, QByteArray> moved;
    for (const auto& [name, content] : before)
        moved[QString(name).replace("records.sqlite3", aside)] = content;
    for (const auto& [name, content] : moved) {
        EXPECT_EQ(Folder()[name], content) << name << " was not moved aside as it was";
    }
    EXPECT_FALSE(QFile::exists(Path() + "-wal")) << "a side file was left with the new store";
    const Verification after = store.Verify();
    EXPECT_TRUE(after.Holds());
    ASSERT_EQ(after.earlierStores.size(), 1);
    EXPECT_TRUE(after.earlierStores[0].contains(appended.movedAside)) << after.earlierStores[0];
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamageTest,
    ::testing::Values(
        Damage{"Truncated",
               [](const QString& path) { QFile(path).resize(QFileInfo(path).size() / 2); }},
        Damage{"RandomBytes",
               [](const QString& path) {
                   QByteArray noise(static_cast<int>(QFileInfo(path).size()), '\0');
                   for (char& byte : noise) byte = static_cast<char>(std::rand());
                   Overwrite(path, 0, noise);
               }},
        Damage{"HeaderOverwritten",
               [](const QString& path) { Overwrite(path, 0, QByteArray(100, 'x')); }},
        Damage{"CorruptPage",  // the first page of the draws table, past its header
               [](const QString& path) { Overwrite(path, 4096 + 8, QByteArray(64, '\xff')); }},
        Damage{"AnotherProgramsDatabase",
               [](const QString& path) {
                   QFile::remove(path);
                   fakes::SqliteShell(path, QStringLiteral("CREATE TABLE notes (text TEXT)"));
               }},
        Damage{"UsersNotes",
               [](const QString& path) {
                   QFile file(path);
                   ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                   file.write(
                       QByteArray("this is not a database, but a user's notes\n").repeated(200));
               }},
        Damage{"SparseTwoGigabytes",
               [](const QString& path) {
                   QFile file(path);
                   ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                   ASSERT_TRUE(file.resize(qint64{2} << 30));
               }}),
    [](const auto& info) { return std::string(info.param.name); });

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

#ifndef _WIN32  // the file size limit that stands in for a full disk is POSIX's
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
#endif

TEST_F(RecordStoreTest, AppendsFromManyConnectionsAtOnceStayUniqueAndChained) {
    constexpr int kWriters = 8;
    constexpr int kEach = 25;
    std::atomic<int> withoutQt = 0;
    // Qt's threads, not std::thread: Qt keeps data for a thread it did not start until exit.
    std::vector<std::unique_ptr<QThread>> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back(QThread::create([&, w] {
            RecordStore store(Path());
            const std::vector<std::int16_t> sample{static_cast<std::int16_t>(w + 1)};
            for (int i = 0; i < kEach; ++i) {
                // Every other writer records as tolbek-draw does, without Qt where it may.
                if (w % 2 == 1 &&
                    plain::AppendCommandLineDraw(
                        Path().toStdString(), {.lotSize = 100, .sampleCount = 1, .sample = sample})
                            .outcome == plain::DrawAppended::Outcome::kRecorded) {
                    ++withoutQt;
                    continue;
                }
                const Appended appended = store.Append(MakeDraw(100, sample));
                EXPECT_TRUE(appended.record) << appended.error.toStdString();
            }
        }));
        writers.back()->start();
    }
    for (const auto& writer : writers) writer->wait();
    const Verification verification = RecordStore(Path()).Verify();
    EXPECT_TRUE(verification.Holds());
    EXPECT_EQ(verification.count, kWriters * kEach);
    EXPECT_GT(withoutQt, 0);
}

// kill -9 in the middle of appends: what was committed stays, and the file stays whole.
TEST_F(RecordStoreTest, AKilledWriterLeavesEveryCommittedRecordAndAWholeFile) {
    qint64 lastCommitted = 0;
    for (int round = 1; round <= 5; ++round) {
        QProcess writer;
        // Every other round records as tolbek-draw does, without Qt where it may.
        writer.start(QStringLiteral(APPEND_FOREVER),
                     {Path(), round % 2 == 0 ? QStringLiteral("plain") : QString()});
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

// Side files deleted, emptied or planted by someone else between draws: no draw is lost, and a
// copy of the one file holds them all once the writer is done.
TEST_F(RecordStoreTest, SideFilesTamperedWithBetweenDrawsLoseNothing) {
    RecordStore store(Path());
    AppendThree(store);
    const auto tamper = [&](int round) {
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            QFile file(Path() + side);
            if (round % 2 == 0) {
                file.remove();
            } else {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));  // emptied
            }
        }
    };
    for (int round = 0; round < 7; ++round) {
        tamper(round);
        const Appended appended = store.Append(MakeDraw(10, {1, 2}));
        ASSERT_TRUE(appended.record) << "round " << round << ": " << appended.error;
        EXPECT_EQ(appended.record->number, 4 + round);
    }
    const QString copy = folder_.filePath(QStringLiteral("copy/tolbek/records.sqlite3"));
    QDir().mkpath(QFileInfo(copy).path());
    QFile::setPermissions(QFileInfo(copy).path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(Path(), copy));
    const Verification verification = RecordStore(copy).Verify();
    EXPECT_TRUE(verification.Holds()) << verification.error;
    EXPECT_EQ(verification.count, 10);
}

// A store left by an earlier version, its newest records still in the WAL: read without a file
// written beside it, and brought into the file itself by the next draw.
TEST_F(RecordStoreTest, AStoreInWalModeIsReadAsItIsAndFoldedInByADraw) {
    {
        RecordStore store(Path());
        AppendThree(store);
    }
    DrawRecord fourth;
    fourth.number = 4;
    fourth.draw = MakeDraw(10, {5, 6});
    fourth.previousHash = RecordStore(Path()).Fetch(3).value()->hash;
    fourth.hash = HashOf(4, fourth.draw, fourth.previousHash);
    QStringList values;
    for (const QVariant& value : ValuesOf(fourth)) {
        values << (value.isNull() ? QStringLiteral("NULL")
                                  : QStringLiteral("'%1'").arg(value.toString()));
    }
    // Closed without a checkpoint, as the earlier version closed: the record is only in the WAL.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path()).constData(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const QByteArray sql =
        QStringLiteral("PRAGMA journal_mode=WAL; INSERT INTO draws (%1) VALUES (%2);")
            .arg(ColumnList(plain::kSchemaVersion), values.join(QLatin1Char(',')))
            .toUtf8();
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(QFile::exists(Path() + "-wal"));
    QFile::remove(Path() + "-shm");

    RecordStore store(Path());
    EXPECT_EQ(store.Count(), 4);
    EXPECT_FALSE(QFile::exists(Path() + "-shm")) << "reading wrote beside the store";
    ASSERT_TRUE(store.Append(MakeDraw(10, {7, 8})).record);
    EXPECT_FALSE(QFile::exists(Path() + "-wal"));
    EXPECT_EQ(SqlOutput(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(store.Verify().count, 5);
}

// An archive handed to an auditor: read-only folder and file; nothing is made beside it.
TEST_F(RecordStoreTest, AReadOnlyArchiveVerifiesAndIsNotWritten) {
    {
        RecordStore store(Path());
        AppendThree(store);
    }
    const QString folder = QFileInfo(Path()).path();
    QFile::setPermissions(Path(), QFile::ReadOwner);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const QDateTime modified = QFileInfo(Path()).lastModified();
    RecordStore store(Path());
    const Verification verification = store.Verify();
    EXPECT_TRUE(verification.Holds()) << verification.error;
    EXPECT_EQ(verification.count, 3);
    EXPECT_EQ(store.Newest(0, 10)->size(), 3u);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    EXPECT_EQ(QFileInfo(Path()).lastModified(), modified);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

#ifndef _WIN32  // modes and owners; Windows' access lists: tests/records/plain
struct Unsafe {
    const char* name;
    std::function<void(const QString& path)> make;  // done to a store of three records
    bool readable;                                  // still read, though never written
    friend void PrintTo(const Unsafe& u, std::ostream* os) { *os << u.name; }
};

class UnsafeTest : public RecordStoreTest, public ::testing::WithParamInterface<Unsafe> {};

TEST_P(UnsafeTest, IsRefusedWithItsReason) {
    {
        RecordStore store(QFileInfo(Path()).path() + "/../real/records.sqlite3");
        AppendThree(store);
        RecordStore here(Path());
        AppendThree(here);
    }
    GetParam().make(Path());
    if (::testing::Test::IsSkipped()) return;
    RecordStore store(Path());
    const Verification verification = store.Verify();
    EXPECT_EQ(verification.Holds(), GetParam().readable) << verification.error;
    const Appended appended = store.Append(MakeDraw(10, {1, 2}));
    EXPECT_FALSE(appended.record) << "an unsafe store was written";
    EXPECT_FALSE(appended.error.isEmpty());
    EXPECT_TRUE(appended.movedAside.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnsafeTest,
    ::testing::Values(
        Unsafe{"FileIsALink",
               [](const QString& path) {
                   QFile::remove(path);
                   QFile::link(QFileInfo(path).path() + "/../real/records.sqlite3", path);
               },
               false},
        Unsafe{"FolderIsALink",
               [](const QString& path) {
                   const QString folder = QFileInfo(path).path();
                   QDir(folder).removeRecursively();
                   QFile::link(QFileInfo(folder).path() + "/real", folder);
               },
               false},
        Unsafe{"FolderOpenToAll",
               [](const QString& path) { chmod(QFile::encodeName(QFileInfo(path).path()), 0777); },
               false},
        Unsafe{"FileWritableByOthers",
               [](const QString& path) { chmod(QFile::encodeName(path), 0666); }, false},
        Unsafe{"FileReadableByOthers",
               [](const QString& path) { chmod(QFile::encodeName(path), 0644); }, true},
        Unsafe{"AnotherUsersFile",
               [](const QString& path) {
                   if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
                   ASSERT_EQ(chown(QFile::encodeName(path), 65534, 65534), 0);
               },
               false}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

struct MomentCase {
    const char* name;
    QDateTime moment;
    const char* text;
    friend void PrintTo(const MomentCase& m, std::ostream* os) { *os << m.name; }
};

class MomentTest : public ::testing::TestWithParam<MomentCase> {};

TEST_P(MomentTest, IsWrittenToTheSecondAndReadBackTheSame) {
    const QString text = MomentText(GetParam().moment);
    EXPECT_EQ(text, QString::fromLatin1(GetParam().text));
    const QDateTime read = MomentOf(text);
    EXPECT_EQ(read, GetParam().moment);
    EXPECT_EQ(read.offsetFromUtc(), GetParam().moment.offsetFromUtc());
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, MomentTest,
    ::testing::Values(
        MomentCase{"Japan",
                   QDateTime(QDate(2026, 12, 20), QTime(9, 32, 2), Qt::OffsetFromUTC, 9 * 3600),
                   "2026-12-20T09:32:02+09:00"},
        MomentCase{"Utc", QDateTime(QDate(2026, 12, 20), QTime(0, 0, 0), Qt::UTC),
                   "2026-12-20T00:00:00+00:00"},
        MomentCase{
            "Newfoundland",
            QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59), Qt::OffsetFromUTC, -(2 * 3600 + 1800)),
            "2026-07-01T23:59:59-02:30"},
        MomentCase{"MeanTimeWithSeconds",
                   QDateTime(QDate(1887, 1, 1), QTime(8, 0, 0), Qt::OffsetFromUTC,
                             9 * 3600 + 18 * 60 + 59),
                   "1887-01-01T08:00:00+09:18:59"},
        MomentCase{"Year2300",
                   QDateTime(QDate(2300, 1, 1), QTime(12, 0, 0), Qt::OffsetFromUTC, 9 * 3600),
                   "2300-01-01T12:00:00+09:00"},
        MomentCase{"Year9999", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
                   "9999-12-31T23:59:59+00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cell of a record's rows: the lot (a formula-like and a quoted text kept as text), the
// plan, a date a spreadsheet reads with its offset apart, the marks of the newest result, the hash.
TEST(Csv, OpensAsSpreadsheetsInJapanExpectAndReadsBack) {
    InspectedDraw lot;
    lot.record.number = 42;
    lot.record.hash = QString(64, QLatin1Char('a'));
    lot.record.draw = MakeDraw(100, {5, 17, 93});
    lot.record.draw.plan =
        Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("F"), 0, 1};
    lot.record.draw.lot = Lot{QStringLiteral("=A1+1"), QStringLiteral("L \"7\", B"), {}};
    lot.record.draw.resubmitted = true;
    const auto rows = [&] {
        const QByteArray csv = CsvOf(lot);
        EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
        return QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    };
    const QString drawn = QStringLiteral(
        "42,2026-12-20 09:32:02,UTC+09:00,\"'=A1+1\",\"L \"\"7\"\", B\",1,\"佐藤\",100,3,"
        "II,1.0,F,0,1,");
    ResultRecord result;
    result.number = 43;
    result.result.marked = {17};
    result.result.nonconforming = 1;
    result.result.lot.inspector = QStringLiteral("佐藤");  // completes the draw's
    lot.newestResult = result;
    EXPECT_EQ(
        rows(),
        QStringList({QStringLiteral("記録番号,抽出日時,UTC との差,品目,ロット番号,"
                                    "再提出,検査者,最大数,抜き取り数,検査水準,AQL,"
                                    "サンプル文字,Ac,Re,順番,番号,不適合,ハッシュ,判定する区分,"
                                    "検査の厳しさ,不適合品数,判定,欠点の区分,署名"),
                     drawn + "1,5,0," + lot.record.hash + ",\"\",なみ検査,1,合格,\"\",\"\"",
                     drawn + "2,17,1," + lot.record.hash + ",\"\",なみ検査,1,合格,\"\",\"\"",
                     drawn + "3,93,0," + lot.record.hash + ",\"\",なみ検査,1,合格,\"\",\"\"",
                     QString()}));
    // Each signature of the result, on every row.
    SignatureRecord approved;
    approved.signature.meaning = Meaning::kApproved;
    approved.signature.name = QStringLiteral("鈴木 花子");
    approved.signature.signer = QStringLiteral("1001 suzuki");
    approved.signature.signedAt = lot.record.draw.drawnAt;
    lot.signatures = {approved};
    EXPECT_TRUE(rows()[1].endsWith(
        QStringLiteral(",\"承認 鈴木 花子（1001 suzuki）2026-12-20T09:32:02+09:00\"")))
        << rows()[1];
    lot.signatures.clear();
    // Each item names the classes it is judged for; the list names each class's count.
    lot.record.draw.classes = {
        {QStringLiteral("重欠点"),
         Plan{QStringLiteral("II"), QStringLiteral("0.65"), QStringLiteral("F"), 0, 1},
         3,
         {}},
        {QStringLiteral("軽欠点"),
         Plan{QStringLiteral("II"), QStringLiteral("4.0"), QStringLiteral("D"), 1, 2},
         1,
         {17}}};
    lot.newestResult->result.counts = {{QStringLiteral("重欠点"), 0, true},
                                       {QStringLiteral("軽欠点"), 1, true}};
    const QString classes = QStringLiteral(",\"重欠点 0（合格）、軽欠点 1（合格）\",\"\"");
    EXPECT_TRUE(rows()[1].endsWith(QStringLiteral(",\"重欠点\",なみ検査,1,合格") + classes))
        << rows()[1];
    EXPECT_TRUE(rows()[2].endsWith(QStringLiteral(",\"重欠点・軽欠点\",なみ検査,1,合格") + classes))
        << rows()[2];
    EXPECT_TRUE(QString::fromUtf8(LotListCsv({lot}))
                    .split(QStringLiteral("\r\n"))[1]
                    .endsWith(QStringLiteral(",\"重欠点 0（合格）、軽欠点 1（合格）\"")));
    lot.record.draw.classes.clear();
    lot.newestResult->result.counts.clear();
    // Without a result, or with a count alone, no item is said to be either.
    lot.newestResult->result.marked.clear();
    EXPECT_TRUE(rows()[2].endsWith(QStringLiteral(",17,,") + lot.record.hash +
                                   ",\"\",なみ検査,1,合格,\"\",\"\""))
        << rows()[2];
    lot.newestResult.reset();
    lot.record.draw.plan->severity = core::Severity::kTightened;
    EXPECT_TRUE(rows()[1].endsWith(QStringLiteral(",きつい検査,,未判定,\"\",\"\""))) << rows()[1];
    lot.record.number = 0;  // not recorded
    EXPECT_TRUE(
        rows()[1].startsWith(QStringLiteral(",2026-12-20 09:32:02,UTC+09:00,\"'=A1+1\",\"L")))
        << rows()[1];
    // Whatever a spreadsheet would take for a formula is kept as text, in either form.
    for (const QString start : {"=", "+", "-", "@", "\t", "\r"}) {
        lot.record.draw.lot = Lot{start + QStringLiteral("1+2"), start + QStringLiteral("L9"), {}};
        const QString row = rows()[1];
        const QString lots = QString::fromUtf8(LotListCsv({lot})).split(QStringLiteral("\r\n"))[1];
        for (const QString& text : {start + "1+2", start + "L9"}) {
            EXPECT_TRUE(row.contains("\"'" + text + "\"")) << row;
            EXPECT_TRUE(lots.contains("\"'" + text + "\"")) << lots;
        }
    }
}

// A lot inspected for two classes of defect (重欠点 on all 5 drawn items, 軽欠点 on 3 of them),
// its result; a plan counting nonconformities and its result; a decision on a class's series.
class ClassesTest : public RecordStoreTest {
protected:
    static Draw Classed() {
        Draw draw = MakeDraw(500, {12, 40, 250, 300, 499}, Origin::kCommandLine);
        draw.plan = Plan{QStringLiteral("II"), {}, QStringLiteral("H"), std::nullopt, std::nullopt};
        draw.lot = Lot{QStringLiteral("C-1"), QStringLiteral("L-1"), QStringLiteral("佐藤")};
        draw.classes = {
            {QStringLiteral("重欠点"),
             Plan{QStringLiteral("II"), QStringLiteral("0.65"), QStringLiteral("B"), 0, 1},
             5,
             {}},
            {QStringLiteral("軽欠点"),
             Plan{QStringLiteral("II"), QStringLiteral("25"), QStringLiteral("A"), 1, 2,
                  core::Severity::kNormal, core::Measure::kNonconformities},
             3,
             {40, 250, 499}}};
        return draw;
    }
    static Result CountedFor(qint64 draw, int major, int minor) {
        Result result;
        result.drawNumber = draw;
        result.judgedAt = QDateTime(QDate(2026, 12, 20), QTime(10, 0), QTimeZone(9 * 3600));
        result.counts = {{QStringLiteral("重欠点"), major, major == 0},
                         {QStringLiteral("軽欠点"), minor, minor <= 1}};
        result.nonconforming = major + minor;
        result.verdict = major == 0 && minor <= 1 ? Verdict::kAccept : Verdict::kReject;
        return result;
    }
    void AppendFive() {
        RecordStore store(Path());
        ASSERT_TRUE(store.Append(Classed()).record);                 // 1
        ASSERT_TRUE(store.Append(CountedFor(1, 0, 4)).record);       // 2
        Draw counted = MakeDraw(500, {3, 9}, Origin::kCommandLine);  // 3
        counted.plan =
            Plan{QStringLiteral("II"),    QStringLiteral("40"),           QStringLiteral("A"), 2, 3,
                 core::Severity::kNormal, core::Measure::kNonconformities};
        ASSERT_TRUE(store.Append(counted).record);
        Result many;  // 4: more nonconformities than items, one item marked
        many.drawNumber = 3;
        many.judgedAt = QDateTime(QDate(2026, 12, 20), QTime(10, 0), QTimeZone(9 * 3600));
        many.nonconforming = 5;
        many.marked = {9};
        many.verdict = Verdict::kReject;
        many.judgedBy = counted.plan;
        const ResultAppended judged = store.Append(many);
        ASSERT_TRUE(judged.record) << judged.error.toStdString();
        SchemeDecision decision{QDateTime(QDate(2026, 12, 20), QTime(11, 0), QTimeZone(9 * 3600)),
                                QStringLiteral("C-1"),
                                QStringLiteral("II"),
                                QStringLiteral("25"),
                                core::Decision::kTighten,
                                QStringLiteral("品質課 田中"),
                                QStringLiteral("顧客の指定")};
        decision.className = QStringLiteral("軽欠点");
        ASSERT_TRUE(store.Append(decision).record);  // 5
        ASSERT_TRUE(store.Verify().Holds());
    }
};

TEST_F(ClassesTest, KeepsEveryClassItsCountsAndWhatAPlanCounts) {
    AppendFive();
    RecordStore store(Path());
    const DrawRecord drawn = store.Fetch(1).value().value();
    EXPECT_EQ(drawn.draw.classes, Classed().classes);
    const ResultRecord judged = store.ResultsOf(1).value().front();
    EXPECT_EQ(judged.result.counts, CountedFor(1, 0, 4).counts);
    EXPECT_EQ(judged.result.verdict, Verdict::kReject);
    EXPECT_EQ(store.Fetch(3).value()->draw.plan->measure, core::Measure::kNonconformities);
    EXPECT_EQ(store.ResultsOf(3).value().front().result.judgedBy->measure,
              core::Measure::kNonconformities);
    // Read back from the text the hash covers, as the shared ledger reads every entry.
    for (const qint64 number : {1, 3}) {
        const DrawRecord record = store.Fetch(number).value().value();
        const auto back = EntryOfText(EntryText(record), record.hash);
        ASSERT_TRUE(back) << number;
        EXPECT_EQ(std::get<DrawRecord>(*back).draw.classes, record.draw.classes);
        EXPECT_EQ(std::get<DrawRecord>(*back).draw.plan, record.draw.plan);
    }
    const auto result = EntryOfText(EntryText(judged), judged.hash);
    ASSERT_TRUE(result);
    EXPECT_EQ(std::get<ResultRecord>(*result).result.counts, judged.result.counts);
    const DecisionRecord decision = store.DecisionAt(5).value().value();
    EXPECT_EQ(decision.decision.className, QStringLiteral("軽欠点"));
    const auto decided = EntryOfText(EntryText(decision), decision.hash);
    ASSERT_TRUE(decided);
    EXPECT_EQ(std::get<DecisionRecord>(*decided).decision.className, QStringLiteral("軽欠点"));
}

// Each class is a series of its own: 軽欠点's rejection and its tightening leave 重欠点 alone.
TEST_F(ClassesTest, SwitchesEachClassOnItsOwn) {
    AppendFive();
    RecordStore store(Path());
    const auto major = store.SeriesOf({QStringLiteral("C-1"), QStringLiteral("II"),
                                       QStringLiteral("0.65"), QStringLiteral("重欠点")});
    ASSERT_TRUE(major);
    ASSERT_EQ(major->entries.size(), 1u);
    EXPECT_EQ(major->status.state, core::SchemeState::kNormal);
    EXPECT_EQ(major->status.score, 2);
    const auto minor = store.SeriesOf({QStringLiteral("C-1"), QStringLiteral("II"),
                                       QStringLiteral("25"), QStringLiteral("軽欠点")});
    ASSERT_TRUE(minor);
    ASSERT_EQ(minor->entries.size(), 2u);  // the lot and the decision
    EXPECT_EQ(minor->status.state, core::SchemeState::kTightened);
    // Nor is a class a lot's single plan at the same AQL.
    const auto single =
        store.SeriesOf({QStringLiteral("C-1"), QStringLiteral("II"), QStringLiteral("25")});
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->entries.empty());
}

// The store refuses a result that does not judge every class by its own plan.
TEST_F(ClassesTest, RefusesAResultThatMisjudgesAClass) {
    AppendFive();
    RecordStore store(Path());
    const std::vector<std::pair<const char*, std::function<void(Result&)>>> wrong{
        {"a class missing", [](Result& r) { r.counts.pop_back(); }},
        {"classes swapped", [](Result& r) { std::swap(r.counts[0], r.counts[1]); }},
        {"a class accepted at its Re", [](Result& r) { r.counts[1].accepted = true; }},
        {"the lot accepted with a class rejected", [](Result& r) { r.verdict = Verdict::kAccept; }},
        {"a sum other than the counts'", [](Result& r) { r.nonconforming = 3; }},
        {"more items than the class judged", [](Result& r) { r.counts[0].nonconforming = 6; }},
        {"judged by a plan of the lot's",
         [](Result& r) { r.judgedBy = Classed().classes[0].plan; }},
    };
    for (const auto& [name, forge] : wrong) {
        Result result = CountedFor(1, 0, 4);
        result.reason = QStringLiteral("測り直し");
        forge(result);
        const ResultAppended appended = store.Append(result);
        EXPECT_FALSE(appended.record) << name;
        EXPECT_TRUE(appended.refused) << name;
    }
    Result plain = CountedFor(3, 0, 0);
    plain.reason = QStringLiteral("測り直し");
    EXPECT_FALSE(store.Append(plain).record) << "counts of classes for a lot without them";
    EXPECT_EQ(store.ResultsOf(1).value().size(), 1u);
    EXPECT_EQ(store.ResultsOf(3).value().size(), 1u);
}

// A draw whose classes are not as the program writes them never enters the record.
TEST_F(ClassesTest, RefusesADrawWhoseClassesAreNotInForm) {
    RecordStore store(Path());
    const std::vector<std::pair<const char*, std::function<void(Draw&)>>> wrong{
        {"items drawn from elsewhere",
         [](Draw& d) {
             d.classes[1].items = {40, 250, 498};
         }},
        {"items fewer than the class's n",
         [](Draw& d) {
             d.classes[1].items = {40, 250};
         }},
        {"a sample larger than the largest class's", [](Draw& d) { d.classes[0].sampleSize = 4; }},
        {"a class twice", [](Draw& d) { d.classes[1].name = d.classes[0].name; }},
        {"an AQL above 10 counting items",
         [](Draw& d) { d.classes[1].plan.measure = core::Measure::kNonconformingItems; }},
        {"the lot's own AQL beside its classes",
         [](Draw& d) { d.plan->aql = QStringLiteral("1.0"); }},
        {"a name with a tab", [](Draw& d) { d.classes[0].name = QStringLiteral("重\t欠点"); }},
    };
    for (const auto& [name, forge] : wrong) {
        Draw draw = Classed();
        forge(draw);
        const Appended appended = store.Append(draw);
        EXPECT_FALSE(appended.record) << name;
        EXPECT_TRUE(appended.refused) << name;
    }
    EXPECT_EQ(store.Count().value(), 0);
}

// Every new column the hash covers, changed to another value of the program's own form.
TEST_F(ClassesTest, FindsEveryChangedClassCountAndMeasure) {
    AppendFive();
    // Each change, where the chain breaks, and the change undone.
    struct Change {
        const char* sql;
        const char* place;
        const char* undo;
    };
    for (const auto& [sql, place, undo] : std::vector<Change>{
             {"UPDATE draws SET classes = replace(classes, '軽欠点', '外観') WHERE number = 1", "1",
              "UPDATE draws SET classes = replace(classes, '外観', '軽欠点') WHERE number = 1"},
             {"UPDATE draws SET classes = replace(classes, '40 250 499', '12 250 499') WHERE "
              "number = 1",
              "1",
              "UPDATE draws SET classes = replace(classes, '12 250 499', '40 250 499') WHERE "
              "number = 1"},
             {"UPDATE draws SET classes = replace(classes, '0.65', '1.0') WHERE number = 1", "1",
              "UPDATE draws SET classes = replace(classes, '1.0', '0.65') WHERE number = 1"},
             {"UPDATE draws SET plan_measure = NULL WHERE number = 3", "3",
              "UPDATE draws SET plan_measure = 'nonconformities' WHERE number = 3"},
             {"UPDATE results SET counts = replace(counts, '軽欠点	4', '軽欠点	5'), "
              "nonconforming = 5 WHERE number = 2",
              "2",
              "UPDATE results SET counts = replace(counts, '軽欠点	5', '軽欠点	4'), "
              "nonconforming = 4 WHERE number = 2"},
             {"UPDATE results SET plan_measure = NULL WHERE number = 4", "4",
              "UPDATE results SET plan_measure = 'nonconformities' WHERE number = 4"},
             {"UPDATE decisions SET class = '重欠点' WHERE number = 5", "5",
              "UPDATE decisions SET class = '軽欠点' WHERE number = 5"},
             {"UPDATE decisions SET class = NULL WHERE number = 5", "5",
              "UPDATE decisions SET class = '軽欠点' WHERE number = 5"},
         }) {
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds());
        Sql(QString::fromUtf8(sql));
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.broken) << sql;
        EXPECT_EQ(verification.broken->Place(), QString::fromLatin1(place)) << sql;
        Sql(QString::fromUtf8(undo));
    }
}

// Every entry records the system's account that made it, whatever its caller gave, and the
// chain covers it in each kind of entry.
TEST_F(RecordStoreTest, RecordsTheAccountThatMadeEachEntry) {
    RecordStore store(Path());
    Draw draw = MakeDraw(500, {3, 9});
    draw.account = QStringLiteral("4321 mallory");  // not the caller's to say
    ASSERT_TRUE(store.Append(draw).record);         // 1
    Result result;
    result.drawNumber = 1;
    result.judgedAt = draw.drawnAt;
    result.verdict = Verdict::kAccept;
    result.account = QStringLiteral("4321 mallory");
    ASSERT_TRUE(store.Append(result).record);  // 2
    SchemeDecision decision{draw.drawnAt,
                            QStringLiteral("A-1"),
                            QStringLiteral("II"),
                            QStringLiteral("1.0"),
                            core::Decision::kTighten,
                            QStringLiteral("田中"),
                            QStringLiteral("顧客の指定")};
    ASSERT_TRUE(store.Append(decision).record);  // 3
    ItemDefinition item;
    item.definedAt = draw.drawnAt;
    item.code = QStringLiteral("A-1");
    item.level = QStringLiteral("II");
    item.classes = {{{}, QStringLiteral("1.0")}};
    item.inspector = QStringLiteral("田中");
    item.reason = QStringLiteral("新規");
    ASSERT_TRUE(store.Append(item).record);  // 4
#ifdef _WIN32
    const QString id = QStringLiteral("S-1-");
#else
    const QString id = QString::number(::getuid());
#endif
    const QString account = store.Fetch(1).value()->draw.account;
    EXPECT_TRUE(account == id || account.startsWith(id + QLatin1Char(' ')) ||
                (id.startsWith(QStringLiteral("S-1-")) && account.startsWith(id)))
        << account.toStdString();
    EXPECT_EQ(store.ResultsOf(1).value().front().result.account, account);
    EXPECT_EQ(store.DecisionAt(3).value()->decision.account, account);
    EXPECT_EQ(store.ItemAt(4).value()->item.account, account);
    const DrawRecord drawn = store.Fetch(1).value().value();
    const auto back = EntryOfText(EntryText(drawn), drawn.hash);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<DrawRecord>(*back).draw.account, account);
    ASSERT_TRUE(store.Verify().Holds());
    for (const auto& [table, number] : {std::pair{"draws", 1}, std::pair{"results", 2},
                                        std::pair{"decisions", 3}, std::pair{"items", 4}}) {
        Sql(QStringLiteral("UPDATE %1 SET account = '4321 mallory' WHERE number = %2")
                .arg(table)
                .arg(number));
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.broken) << table;
        EXPECT_EQ(verification.broken->Place(), QString::number(number)) << table;
        Sql(QStringLiteral("UPDATE %1 SET account = '%2' WHERE number = %3")
                .arg(table, account)
                .arg(number));
    }
    EXPECT_TRUE(RecordStore(Path()).Verify().Holds());
}

// The item master: each definition an entry of the chain, the newest of a code the item's.
class ItemMasterTest : public RecordStoreTest {
protected:
    static ItemDefinition Bracket() { return BracketItem(); }
};

TEST_F(ItemMasterTest, KeepsEachDefinitionAndGivesTheNewest) {
    RecordStore store(Path());
    ASSERT_TRUE(store.Append(MakeDraw(10, {3, 7})).record);
    const ItemAppended first = store.Append(Bracket());
    ASSERT_TRUE(first.record) << first.error.toStdString();
    EXPECT_EQ(first.record->number, 2);
    ItemDefinition changed = Bracket();
    changed.revision = QStringLiteral("C");
    // Inspected by a double plan: one AQL for the lot, a class without a name.
    changed.classes = {{{}, QStringLiteral("1.0")}};
    changed.doubleSampling = true;
    changed.reason = QStringLiteral("図面改訂");
    ASSERT_TRUE(store.Append(changed).record);
    ItemDefinition other = Bracket();
    other.code = QStringLiteral("A-9");
    other.classes = {{QStringLiteral("外観"), QStringLiteral("25")}};
    other.inspections.clear();
    ASSERT_TRUE(store.Append(other).record);
    const std::optional<ItemRecord> newest = store.ItemNamed(QStringLiteral("C-1")).value();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->number, 3);
    EXPECT_EQ(newest->item.revision, QStringLiteral("C"));
    EXPECT_TRUE(newest->item.doubleSampling);
    EXPECT_EQ(newest->item.classes, changed.classes);
    EXPECT_EQ(newest->item.inspections, Bracket().inspections);
    EXPECT_EQ(store.ItemAt(2).value()->item.revision, QStringLiteral("B"));
    EXPECT_FALSE(store.ItemNamed(QStringLiteral("Z")).value());
    const std::vector<ItemRecord> items = store.Items().value();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].item.code, QStringLiteral("A-9"));
    EXPECT_EQ(items[1].number, 3);
    const Verification verification = store.Verify();
    EXPECT_TRUE(verification.Holds());
    EXPECT_EQ(verification.CountText(),
              QStringLiteral("全 4 件の記録（抽出 1 件・品目の定義 3 件）"));
    // Read back from the text its hash covers, as the shared ledger reads every entry.
    const auto back = EntryOfText(EntryText(*newest), newest->hash);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<ItemRecord>(*back).item.classes, changed.classes);
    EXPECT_EQ(std::get<ItemRecord>(*back).item.inspections, Bracket().inspections);
}

// A lot's sheet prints the inspection items of the definition it was drawn under, not a later
// one's.
TEST_F(ItemMasterTest, GivesALotTheInspectionsItWasDrawnUnder) {
    RecordStore store(Path());
    ASSERT_TRUE(store.Append(Bracket()).record);  // 1
    Draw draw = MakeDraw(500, {3, 7});
    draw.lot.item = QStringLiteral("C-1");
    const Appended drawn = store.Append(draw);  // 2
    ASSERT_TRUE(drawn.record);
    ItemDefinition changed = Bracket();
    changed.inspections = {{QStringLiteral("全長"), QStringLiteral("50±0.2"), {}}};
    changed.reason = QStringLiteral("図面改訂");
    ASSERT_TRUE(store.Append(changed).record);  // 3
    EXPECT_EQ(ForItsSheet(store, {*drawn.record, std::nullopt}).inspections, Bracket().inspections);
    const Appended later = store.Append(draw);  // 4
    ASSERT_TRUE(later.record);
    EXPECT_EQ(ForItsSheet(store, {*later.record, std::nullopt}).inspections, changed.inspections);
    draw.lot.item = QStringLiteral("Z-0");
    const Appended undefined = store.Append(draw);
    EXPECT_TRUE(ForItsSheet(store, {*undefined.record, std::nullopt}).inspections.empty());
}

TEST_F(ItemMasterTest, RefusesADefinitionNotInForm) {
    RecordStore store(Path());
    const std::vector<std::pair<const char*, std::function<void(ItemDefinition&)>>> wrong{
        {"no inspector", [](ItemDefinition& i) { i.inspector.clear(); }},
        {"no reason", [](ItemDefinition& i) { i.reason.clear(); }},
        {"no code", [](ItemDefinition& i) { i.code.clear(); }},
        {"no class", [](ItemDefinition& i) { i.classes.clear(); }},
        {"a class twice", [](ItemDefinition& i) { i.classes[1].name = i.classes[0].name; }},
        {"a class without a name beside one", [](ItemDefinition& i) { i.classes[1].name.clear(); }},
        {"classes by a double plan", [](ItemDefinition& i) { i.doubleSampling = true; }},
        {"an AQL of no column",
         [](ItemDefinition& i) { i.classes[0].aql = QStringLiteral("0.3"); }},
        {"a level of none", [](ItemDefinition& i) { i.level = QStringLiteral("IV"); }},
        {"a tab in a name",
         [](ItemDefinition& i) { i.inspections[0].name = QStringLiteral("外\t径"); }},
        {"an inspection without a name", [](ItemDefinition& i) { i.inspections[1].name.clear(); }},
    };
    for (const auto& [name, forge] : wrong) {
        ItemDefinition item = Bracket();
        forge(item);
        const ItemAppended appended = store.Append(item);
        EXPECT_FALSE(appended.record) << name;
        EXPECT_TRUE(appended.refused) << name;
    }
    EXPECT_FALSE(store.ItemNamed(QStringLiteral("C-1")).value());
}

// Every column the hash covers, changed to another value of the program's own form.
TEST_F(ItemMasterTest, FindsEveryChangedColumn) {
    ASSERT_TRUE(RecordStore(Path()).Append(Bracket()).record);
    for (const char* change :
         {"code = 'C-2'", "name = 'ブラケット改'", "drawing = 'DWG-1002'", "revision = 'C'",
          "level = 'III'", "classes = replace(classes, '2.5', '4.0')", "sampling = 'double'",
          "inspections = replace(inspections, '0.1', '0.2')", "inspector = '佐藤'",
          "reason = '変更'", "version = '1.7'", "defined_at = '2026-12-21T08:00:00+09:00'",
          "name = NULL", "inspections = NULL"}) {
        const QString backup = Path() + QStringLiteral(".kept");
        QFile::remove(backup);
        ASSERT_TRUE(QFile::copy(Path(), backup));
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds());
        Sql(QStringLiteral("UPDATE items SET %1 WHERE number = 1").arg(QString::fromUtf8(change)));
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.broken) << change;
        EXPECT_EQ(verification.broken->Place(), QStringLiteral("1")) << change;
        ASSERT_TRUE(QFile::remove(Path()));
        ASSERT_TRUE(QFile::rename(backup, Path()));
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

}  // namespace
}  // namespace records

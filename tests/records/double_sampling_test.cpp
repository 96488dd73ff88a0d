#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <numeric>

#include "records/checked_row.h"
#include "records/entry_text.h"
#include "records/record_store.h"
#include "tests/fakes/sqlite_shell.h"
#include "tests/qt_print.h"

namespace records {
namespace {

const QDateTime kMoment(QDate(2026, 12, 20), QTime(9, 32, 2), QTimeZone(9 * 3600));

// Lots of 500 at level II, AQL 1.0 under a double plan (normal: H, n1 = n2 = 32, 0/2; 1/2),
// drawn and judged in a real store: the first sample 1..32, the second 33..64.
class DoubleSamplingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString Path() const { return folder_.filePath(QStringLiteral("tolbek/records.sqlite3")); }
    static SeriesKey Key() {
        return {QStringLiteral("D-1"), QStringLiteral("II"), QStringLiteral("1.0")};
    }
    static Plan Double() {
        Plan plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 0, 2};
        plan.acceptance2 = 1;
        plan.rejection2 = 2;
        return plan;
    }
    static Draw First() {
        Draw draw;
        draw.drawnAt = kMoment;
        draw.lotSize = 500;
        draw.sampleCount = 32;
        draw.sample.resize(32);
        std::iota(draw.sample.begin(), draw.sample.end(), std::int16_t{1});
        draw.origin = Origin::kCommandLine;
        draw.plan = Double();
        draw.lot = Lot{QStringLiteral("D-1"), QStringLiteral("L-1"), QStringLiteral("佐藤")};
        return draw;
    }
    static Draw Second(qint64 first) {
        Draw draw = First();
        std::iota(draw.sample.begin(), draw.sample.end(), std::int16_t{33});
        draw.secondOf = first;
        return draw;
    }
    static Result Judged(qint64 draw, int nonconforming, Verdict verdict,
                         std::optional<int> firstCount = std::nullopt) {
        Result result;
        result.drawNumber = draw;
        result.judgedAt = kMoment;
        result.nonconforming = nonconforming;
        result.verdict = verdict;
        result.judgedBy = Double();
        result.lot.inspector = QStringLiteral("佐藤");
        result.firstCount = firstCount;
        return result;
    }
    template <typename Entry>
    qint64 Recorded(const Entry& entry) {
        const auto appended = store_.Append(entry);
        EXPECT_TRUE(appended.record) << appended.error.toStdString();
        return appended.record ? appended.record->number : 0;
    }
    core::SchemeStatus Status() const {
        const Fallible<Series> series = store_.SeriesOf(Key());
        EXPECT_TRUE(series);
        return series ? series->status : core::SchemeStatus{};
    }
    void Sql(const QString& statements) const {
        const fakes::ShellRun run = fakes::SqliteShell(Path(), statements);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // 1 the first sample, 2 its result asking for a second (d1 = 1), 3 the second sample, 4 its
    // result on both (d2 = 0: 1 ≤ Ac2, accepted).
    void BothStages() {
        ASSERT_EQ(Recorded(First()), 1);
        ASSERT_EQ(Recorded(Judged(1, 1, Verdict::kSecondSample)), 2);
        ASSERT_EQ(Recorded(Second(1)), 3);
        ASSERT_EQ(Recorded(Judged(3, 0, Verdict::kAccept, 1)), 4);
    }

    QTemporaryDir folder_;
    RecordStore store_{Path()};
};

TEST_F(DoubleSamplingTest, TakesALotThroughBothStages) {
    ASSERT_EQ(Recorded(First()), 1);
    ASSERT_EQ(Recorded(Judged(1, 1, Verdict::kSecondSample)), 2);
    // Waiting for its second sample, the lot holds the series where it is.
    EXPECT_EQ(Status().lotsCounted, 0);
    ASSERT_EQ(Recorded(Second(1)), 3);
    EXPECT_EQ(store_.SecondSampleOf(1).value()->number, 3);
    ASSERT_EQ(Recorded(Judged(3, 0, Verdict::kAccept, 1)), 4);
    // One lot, accepted on its second sample: it counts once, and the score starts again.
    core::SchemeStatus status = Status();
    EXPECT_EQ(status.lotsCounted, 1);
    EXPECT_EQ(status.rejectedCounted, 0);
    EXPECT_EQ(status.score, 0);
    // Corrected to d1 = 0 the first sample accepts the lot: 3 toward reduced inspection, and
    // the second sample's result, judged with the count it no longer has, counts for nothing.
    Result corrected = Judged(1, 0, Verdict::kAccept);
    corrected.reason = QStringLiteral("数え直し");
    ASSERT_EQ(Recorded(corrected), 5);
    status = Status();
    EXPECT_EQ(status.lotsCounted, 1);
    EXPECT_EQ(status.score, 3);
    // A second lot rejected on both samples: d1 = 1, d2 = 1, 2 ≥ Re2.
    Draw next = First();
    next.lot.lot = QStringLiteral("L-2");
    ASSERT_EQ(Recorded(next), 6);
    ASSERT_EQ(Recorded(Judged(6, 1, Verdict::kSecondSample)), 7);
    Draw nextSecond = Second(6);
    nextSecond.lot.lot = QStringLiteral("L-2");
    ASSERT_EQ(Recorded(nextSecond), 8);
    ASSERT_EQ(Recorded(Judged(8, 1, Verdict::kReject, 1)), 9);
    status = Status();
    EXPECT_EQ(status.lotsCounted, 2);
    EXPECT_EQ(status.rejectedCounted, 1);
    EXPECT_EQ(status.score, 0);
    ASSERT_TRUE(store_.Verify().Holds());
}

// Every field of a double lot reads back from the store and from the text its hash covers, as
// the shared ledger reads each entry.
TEST_F(DoubleSamplingTest, KeepsBothStagesInTheChain) {
    BothStages();
    const DrawRecord first = store_.Fetch(1).value().value();
    const DrawRecord second = store_.Fetch(3).value().value();
    EXPECT_EQ(first.draw.plan, Double());
    EXPECT_EQ(second.draw.secondOf, 1);
    const ResultRecord asked = store_.ResultsOf(1).value().back();
    const ResultRecord judged = store_.ResultsOf(3).value().back();
    EXPECT_EQ(asked.result.verdict, Verdict::kSecondSample);
    EXPECT_EQ(judged.result.firstCount, 1);
    EXPECT_EQ(judged.result.judgedBy, Double());
    for (const DrawRecord& record : {first, second}) {
        const auto back = EntryOfText(EntryText(record), record.hash);
        ASSERT_TRUE(back) << record.number;
        EXPECT_EQ(std::get<DrawRecord>(*back).draw.plan, record.draw.plan);
        EXPECT_EQ(std::get<DrawRecord>(*back).draw.secondOf, record.draw.secondOf);
    }
    for (const ResultRecord& record : {asked, judged}) {
        const auto back = EntryOfText(EntryText(record), record.hash);
        ASSERT_TRUE(back) << record.number;
        const Result& result = std::get<ResultRecord>(*back).result;
        EXPECT_EQ(result.verdict, record.result.verdict);
        EXPECT_EQ(result.firstCount, record.result.firstCount);
        EXPECT_EQ(result.judgedBy, record.result.judgedBy);
    }
}

// Nothing that does not follow from the first sample's result enters the record.
TEST_F(DoubleSamplingTest, RefusesWhatTheFirstSampleDoesNotAskFor) {
    ASSERT_EQ(Recorded(First()), 1);
    // The first sample's verdict is its plan's: between Ac1 and Re1, neither accept nor reject.
    for (const Verdict wrong : {Verdict::kAccept, Verdict::kReject}) {
        const ResultAppended appended = store_.Append(Judged(1, 1, wrong));
        EXPECT_TRUE(appended.refused) << VerdictText(wrong).toStdString();
    }
    EXPECT_TRUE(store_.Append(Judged(1, 0, Verdict::kSecondSample)).refused);
    EXPECT_TRUE(store_.Append(Second(1)).refused) << "a second sample before the first's result";
    ASSERT_EQ(Recorded(Judged(1, 1, Verdict::kSecondSample)), 2);
    const std::vector<std::pair<const char*, std::function<void(Draw&)>>> wrongDraws{
        {"items of the first sample", [](Draw& d) { d.sample.front() = 32; }},
        {"another plan", [](Draw& d) { d.plan->acceptance2 = 2; }},
        {"another lot", [](Draw& d) { d.lot.lot = QStringLiteral("L-9"); }},
        {"another lot size", [](Draw& d) { d.lotSize = 600; }},
        {"more items than n1", [](Draw& d) { d.sample.push_back(65), ++d.sampleCount; }},
        {"of a draw that is none", [](Draw& d) { d.secondOf = 2; }},
        {"a single plan", [](Draw& d) { d.plan->acceptance2.reset(), d.plan->rejection2.reset(); }},
    };
    for (const auto& [name, forge] : wrongDraws) {
        Draw draw = Second(1);
        forge(draw);
        EXPECT_TRUE(store_.Append(draw).refused) << name;
    }
    ASSERT_EQ(Recorded(Second(1)), 3);
    EXPECT_TRUE(store_.Append(Second(1)).refused) << "a second second sample";
    // The second sample is judged on both counts, with the first's as it stands.
    const std::vector<std::pair<const char*, Result>> wrongResults{
        {"without the first's count", Judged(3, 0, Verdict::kAccept)},
        {"with another first count", Judged(3, 0, Verdict::kReject, 2)},
        {"accepted over Ac2", Judged(3, 1, Verdict::kAccept, 1)},
        {"asking for a third sample", Judged(3, 0, Verdict::kSecondSample, 1)},
    };
    for (const auto& [name, result] : wrongResults)
        EXPECT_TRUE(store_.Append(result).refused) << name;
    Result corrected = Judged(1, 0, Verdict::kAccept);
    corrected.reason = QStringLiteral("数え直し");
    ASSERT_TRUE(store_.Append(corrected).record);
    EXPECT_TRUE(store_.Append(Judged(3, 0, Verdict::kAccept, 1)).refused)
        << "judged with a first count corrected since";
    // A count of the first sample belongs to a second sample's result only.
    Draw single = First();
    single.plan->acceptance2.reset();
    single.plan->rejection2.reset();
    single.plan->acceptance = 1;
    single.plan->letter = QStringLiteral("J");
    single.sample.resize(50);
    std::iota(single.sample.begin(), single.sample.end(), std::int16_t{1});
    single.sampleCount = 50;
    const qint64 lot = Recorded(single);
    Result firstCounted = Judged(lot, 0, Verdict::kAccept, 1);
    firstCounted.judgedBy = single.plan;
    EXPECT_TRUE(store_.Append(firstCounted).refused);
    EXPECT_TRUE(store_.Verify().Holds());
}

// Every column of a double lot the hash covers, changed to another value of the program's own
// form: the chain breaks at that entry.
TEST_F(DoubleSamplingTest, FindsEveryChangedColumnOfBothStages) {
    BothStages();
    struct Change {
        const char* sql;
        const char* place;
        const char* undo;
    };
    for (const auto& [sql, place, undo] : std::vector<Change>{
             {"UPDATE draws SET plan_double = '2 3' WHERE number = 1", "1",
              "UPDATE draws SET plan_double = '1 2' WHERE number = 1"},
             {"UPDATE draws SET plan_double = NULL WHERE number = 1", "1",
              "UPDATE draws SET plan_double = '1 2' WHERE number = 1"},
             {"UPDATE draws SET second_of = NULL WHERE number = 3", "3",
              "UPDATE draws SET second_of = 1 WHERE number = 3"},
             {"UPDATE draws SET second_of = 2 WHERE number = 3", "3",
              "UPDATE draws SET second_of = 1 WHERE number = 3"},
             {"UPDATE results SET verdict = 'accept' WHERE number = 2", "2",
              "UPDATE results SET verdict = 'second' WHERE number = 2"},
             {"UPDATE results SET plan_double = '2 3' WHERE number = 4", "4",
              "UPDATE results SET plan_double = '1 2' WHERE number = 4"},
             {"UPDATE results SET first_count = NULL WHERE number = 4", "4",
              "UPDATE results SET first_count = 1 WHERE number = 4"},
         }) {
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds()) << sql;
        Sql(QString::fromUtf8(sql));
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.broken) << sql;
        EXPECT_EQ(verification.broken->Place(), QString::fromLatin1(place)) << sql;
        Sql(QString::fromUtf8(undo));
    }
}

}  // namespace
}  // namespace records

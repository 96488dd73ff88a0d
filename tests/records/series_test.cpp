/*
 * Drives a record store kept in a file by appending draws, results and scheme decisions, then
 * reads back the state that the series of lots has reached. The fixture's helpers write to one
 * store, and the state is asked for anew after each step, so every expectation rests on the
 * entries appended before it. One test changes the file through the SQLite shell and checks which
 * entry verification names. The last test needs no store: it turns entries into text, parses them
 * back and compares. Entry numbers run on across draws, results and decisions, so the numbers
 * expected here depend on the exact order of appends.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <numeric>

#include "records/checked_row.h"
#include "records/entry_text.h"
#include "records/record_store.h"
#include "tests/fakes/sqlite_shell.h"
#include "tests/qt_print.h"

namespace records {
namespace {

// Shared by every entry, so the time can't tell entries apart or put them in order. The offset is
// given in seconds: 9 * 3600 = 32400, nine hours ahead of UTC.
const QDateTime kMoment(QDate(2026, 12, 20), QTime(9, 32, 2), QTimeZone(9 * 3600));

// A series of lots of 50 at level II, AQL 6.5 (normal: D, n 8, Ac 1), judged in a real store.
class SeriesTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so store_ already has its path by the time the
    // folder is checked.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString Path() const { return folder_.filePath(QStringLiteral("tolbek/records.sqlite3")); }
    static SeriesKey Key() {
        return {QStringLiteral("A-100"), QStringLiteral("II"), QStringLiteral("6.5")};
    }

    // Builds a draw without appending it, so that a test can alter it first. Under either severity
    // the acceptance number is 1; a tightened draw differs in its letter, E for D, and in its
    // sample, 13 for 8.
    static Draw LotDraw(core::Severity severity = core::Severity::kNormal) {
        Draw draw;
        draw.drawnAt = kMoment;
        draw.lotSize = 50;
        const bool tightened = severity == core::Severity::kTightened;
        draw.sampleCount = tightened ? 13 : 8;
        draw.sample.resize(static_cast<std::size_t>(draw.sampleCount));
        // Numbers the pieces 1 to 8, or 1 to 13 when tightened: distinct, ascending and within the
        // lot of 50.
        std::iota(draw.sample.begin(), draw.sample.end(), std::int16_t{1});
        draw.plan = Plan{QStringLiteral("II"),
                         QStringLiteral("6.5"),
                         tightened ? QStringLiteral("E") : QStringLiteral("D"),
                         1,
                         2,
                         severity};
        draw.lot = records::Lot{QStringLiteral("A-100"), QString(), QStringLiteral("佐藤")};
        return draw;
    }
    // A lot drawn and judged: 'A' accepted, 'R' rejected, 'r' rejected on resubmission, '.'
    // drawn and not yet judged.
    qint64 AddLot(char kind, core::Severity severity = core::Severity::kNormal) {
        // Writes one entry for '.' and two for the other kinds, the draw and then its result.
        // Tests that name entry numbers count on this.
        Draw draw = LotDraw(severity);
        draw.resubmitted = kind == 'r';
        const Appended drawn = store_.Append(draw);
        // EXPECT and not ASSERT, because ASSERT can be used only in a function that returns void.
        // The early return below then keeps the missing record from being read.
        EXPECT_TRUE(drawn.record) << drawn.error.toStdString();
        if (!drawn.record) return 0;
        // Two nonconforming pieces are one more than the acceptance number, so both 'R' and 'r'
        // are rejected. The number returned is that of the draw, which a later correction needs.
        if (kind != '.') Judge(drawn.record->number, kind == 'A' ? 0 : 2, draw.plan);
        return drawn.record->number;
    }
    // Appends a result for a draw, whether or not it has one already. A second call for the same
    // draw, with a reason, is how the tests record a correction; the earlier result is not edited.
    void Judge(qint64 draw, int nonconforming, const std::optional<Plan>& plan,
               const QString& reason = {}) {
        Result result;
        result.drawNumber = draw;
        result.judgedAt = kMoment;
        result.nonconforming = nonconforming;
        // The limit is fixed at 1, the acceptance number of both plans from LotDraw, and isn't
        // read from the plan passed in.
        result.verdict = nonconforming <= 1 ? Verdict::kAccept : Verdict::kReject;
        result.judgedBy = plan;
        result.reason = reason;
        const ResultAppended judged = store_.Append(result);
        EXPECT_TRUE(judged.record) << judged.error.toStdString();
    }
    // Hands back the outcome unchecked, since some tests expect the decision to be refused. Item,
    // level and AQL must match Key(), or the decision would go to another series.
    DecisionAppended Decide(core::Decision decision) {
        return store_.Append(SchemeDecision{
            kMoment, QStringLiteral("A-100"), QStringLiteral("II"), QStringLiteral("6.5"), decision,
            QStringLiteral("品質課 田中"), QStringLiteral("是正処置を確認")});
    }
    core::SchemeStatus Status() {
        const Fallible<Series> series = store_.SeriesOf(Key());
        // The error is read only when there is no series. On failure the test is marked failed and
        // a default status is returned, so the caller can go on.
        EXPECT_TRUE(series) << (series ? QString() : series.error()).toStdString();
        return series ? series->status : core::SchemeStatus{};
    }

    QTemporaryDir folder_;
    // Must stay below folder_: members are initialized in the order they are declared, and Path()
    // reads folder_. Destruction runs the other way, so the store goes before its folder is
    // removed.
    RecordStore store_{Path()};
};

TEST_F(SeriesTest, FollowsItsLotsAndDecisionsThroughEveryState) {
    EXPECT_EQ(Status().state, core::SchemeState::kNormal);
    AddLot('R');
    AddLot('A');
    // Lots of another item, level or AQL are other series.
    Draw other = LotDraw();
    other.lot.item = QStringLiteral("A-200");
    ASSERT_TRUE(store_.Append(other).record);
    AddLot('r');
    AddLot('.');
    AddLot('R');
    // What counts by now is R, A, R. The resubmitted lot and the one not yet judged are left out,
    // which gives the two rejected of three that the sentence below reports.
    const core::SchemeStatus tightened = Status();
    EXPECT_EQ(tightened.state, core::SchemeState::kTightened);
    EXPECT_EQ(StatusSentence(Key(), tightened),
              "品目 A-100：きつい検査（直近 3 ロット中 2 ロットが不合格）。なみ検査に戻るまで、"
              "あと 5 ロット連続で合格が必要（不合格があと 5 ロットで検査停止）");
    // Five rejected lots under tightened inspection use up the five that the sentence above still
    // allowed.
    for (int i = 0; i < 5; ++i) AddLot('R', core::Severity::kTightened);
    EXPECT_EQ(Status().state, core::SchemeState::kDiscontinued);

    // Nothing more is drawn for the series until a person records the resumption.
    const Appended refused = store_.Append(LotDraw(core::Severity::kTightened));
    EXPECT_FALSE(refused.record);
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("検査停止"))) << refused.error;
    // While the series is stopped, a move to reduced inspection is refused. The resumption that
    // follows is accepted and leads to tightened inspection, not to normal.
    const DecisionAppended early = Decide(core::Decision::kReduce);
    EXPECT_FALSE(early.record);
    EXPECT_TRUE(early.refused);
    const DecisionAppended resumed = Decide(core::Decision::kResume);
    ASSERT_TRUE(resumed.record) << resumed.error;
    EXPECT_EQ(Status().state, core::SchemeState::kTightened);
    EXPECT_TRUE(RecordStore(Path()).Verify().Holds());
}

TEST_F(SeriesTest, ACorrectionMovesTheSeriesAndALotJudgedLaterTakesItsPlace) {
    const qint64 first = AddLot('R');
    const qint64 pending = AddLot('.');
    AddLot('R');
    EXPECT_EQ(Status().state, core::SchemeState::kTightened);
    // The first lot turns from rejected to accepted, which leaves A, R with the middle lot still
    // open: one rejection is too few for tightened inspection.
    Judge(first, 0, LotDraw().plan, QStringLiteral("測り直して適合"));
    EXPECT_EQ(Status().state, core::SchemeState::kNormal);
    // Judging the open lot makes the series A, R, R, so two rejections stand close together again.
    Judge(pending, 2, LotDraw().plan);
    EXPECT_EQ(Status().state, core::SchemeState::kTightened);

    // A lot whose 品目 came with its result belongs to the series.
    Draw unnamed = LotDraw();
    unnamed.lot.item.clear();
    const qint64 number = store_.Append(unnamed).record->number;
    Result result;
    result.drawNumber = number;
    result.judgedAt = kMoment;
    result.judgedBy = unnamed.plan;
    result.lot.item = QStringLiteral("A-100");
    ASSERT_TRUE(store_.Append(result).record);
    // Four lots are judged by now, yet one is counted: the count starts over when the state
    // changes, and only this lot came after the change to tightened.
    EXPECT_EQ(Status().lotsCounted, 1);
}

TEST_F(SeriesTest, ReducedOnlyByAPersonFromAScoreOfThirty) {
    for (int i = 0; i < 14; ++i) AddLot('A');
    // Each accepted lot adds 2 here, so 14 lots give 28, just short of 30, and the fifteenth
    // reaches it.
    EXPECT_EQ(Status().score, 28);
    EXPECT_TRUE(Decide(core::Decision::kReduce).refused);
    AddLot('A');
    EXPECT_TRUE(Status().ReducedAllowed());
    ASSERT_TRUE(Decide(core::Decision::kReduce).record);
    EXPECT_EQ(Status().state, core::SchemeState::kReduced);
    ASSERT_TRUE(Decide(core::Decision::kToNormal).record);
    EXPECT_EQ(Status().state, core::SchemeState::kNormal);
    // The score starts again from nothing; the 30 points that allowed reduced inspection are not
    // kept.
    EXPECT_EQ(Status().score, 0);
}

// A correction that takes away what a decision rested on leaves the decision in the record, and
// the series says that the state it led to no longer holds.
TEST_F(SeriesTest, SaysWhenACorrectionTookAwayWhatADecisionRestedOn) {
    const qint64 first = AddLot('A');
    for (int i = 0; i < 14; ++i) AddLot('A');
    ASSERT_TRUE(Decide(core::Decision::kReduce).record);
    // Fifteen lots take entries 1 to 30, so the decision is entry 31. With the first lot now
    // rejected, only 14 accepted lots support it: a score of 28, below the 30 it needed.
    Judge(first, 2, LotDraw().plan, QStringLiteral("再検査で不適合"));
    const Fallible<Series> series = store_.SeriesOf(Key());
    ASSERT_TRUE(series);
    EXPECT_EQ(series->status.state, core::SchemeState::kNormal);
    const QStringList setAside = SetAsideSentences(*series);
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_TRUE(setAside[0].startsWith(QStringLiteral("記録 31 の判断（ゆるい検査へ移行）")))
        << setAside[0];
}

// Every column of a decision, and the new columns of a draw, are covered by the chain.
TEST_F(SeriesTest, TheChainCoversDecisionsSeveritiesAndResubmissions) {
    for (int i = 0; i < 7; ++i) AddLot('R');              // 1 .. 14: tightened at 4, stopped at 14
    ASSERT_TRUE(Decide(core::Decision::kResume).record);  // 15
    AddLot('.', core::Severity::kTightened);              // 16
    AddLot('r', core::Severity::kTightened);              // 17, judged at 18
    ASSERT_TRUE(RecordStore(Path()).Verify().Holds());
    // Taken once the chain is known to hold; every case below starts from this copy.
    ASSERT_TRUE(QFile::copy(Path(), Path() + QStringLiteral(".orig")));
    struct Case {
        const char* sql;
        // The entry at which verification must report the break, or the two entries around a gap:
        // with 15 deleted, that is 14-16.
        const char* place;
    };
    // There is a single decision, so its updates need no WHERE. Some cases write a value of the
    // right form, such as another severity or the hash of another entry, and others one like
    // 'waived'.
    for (const Case& c : {
             Case{"UPDATE decisions SET decided_at = '2026-12-21T09:32:02+09:00'", "15"},
             Case{"UPDATE decisions SET item = 'A-200'", "15"},
             Case{"UPDATE decisions SET level = 'III'", "15"},
             Case{"UPDATE decisions SET aql = '4.0'", "15"},
             Case{"UPDATE decisions SET decision = 'reduce'", "15"},
             Case{"UPDATE decisions SET decision = 'waived'", "15"},
             Case{"UPDATE decisions SET inspector = '鈴木'", "15"},
             Case{"UPDATE decisions SET reason = 'なし'", "15"},
             Case{"UPDATE decisions SET version = '1.7'", "15"},
             Case{"UPDATE decisions SET hash = 'ab' || substr(hash, 3)", "15"},
             Case{"UPDATE decisions SET previous_hash = (SELECT hash FROM draws WHERE number = 1)",
                  "15"},
             Case{"DELETE FROM decisions", "14-16"},
             Case{"UPDATE draws SET plan_severity = 'reduced' WHERE number = 16", "16"},
             Case{"UPDATE draws SET plan_severity = NULL WHERE number = 16", "16"},
             Case{"UPDATE draws SET plan_severity = 'normal' WHERE number = 16", "16"},
             Case{"UPDATE draws SET resubmitted = NULL WHERE number = 17", "17"},
             Case{"UPDATE draws SET resubmitted = 1 WHERE number = 16", "16"},
             Case{"UPDATE draws SET resubmitted = 2 WHERE number = 17", "17"},
             Case{"UPDATE results SET plan_severity = NULL WHERE number = 18", "18"},
         }) {
        const fakes::ShellRun run = fakes::SqliteShell(
            Path(), QStringLiteral("BEGIN; %1; COMMIT;").arg(QString::fromUtf8(c.sql)));
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << c.sql;
        // A new store is opened for each check, so the result comes from the file as changed.
        const Verification verification = RecordStore(Path()).Verify();
        ASSERT_TRUE(verification.broken) << c.sql;
        EXPECT_EQ(verification.broken->Place(), QString::fromLatin1(c.place)) << c.sql;
        // Put back from the backup made before the change.
        ASSERT_TRUE(QFile::remove(Path()));
        ASSERT_TRUE(QFile::copy(Path() + QStringLiteral(".orig"), Path()));
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
        // Shows that the restore worked; otherwise a leftover change could be blamed on the next
        // case.
        ASSERT_TRUE(RecordStore(Path()).Verify().Holds()) << c.sql;
    }
}

}  // namespace
}  // namespace records

namespace records {
namespace {

// Every kind of entry, with every field set, reads back from its text exactly; a text changed
// in any way, or not of the form, does not.
TEST(EntryText, ReadsBackEveryEntryExactly) {
    Draw draw;
    draw.drawnAt = kMoment;
    draw.lotSize = 500;
    draw.sampleCount = 3;
    draw.sample = {3, 250, 499};
    draw.origin = Origin::kCommandLine;
    draw.plan = Plan{QStringLiteral("II"),      QStringLiteral("1.0"), QStringLiteral("J"), 1, 2,
                     core::Severity::kTightened};
    // The equals sign inside a value, here and in the reason below, checks that it isn't taken for
    // the one between a name and its value.
    draw.lot = Lot{QStringLiteral("A-100"), QStringLiteral("L=7"), QStringLiteral("佐藤")};
    draw.resubmitted = true;
    Draw bare = draw;
    // The opposite extreme: empty AQL, no acceptance or rejection number, and no lot details.
    bare.plan = Plan{QStringLiteral("S-1"), QString(), QStringLiteral("B"), {}, {}};
    bare.lot = {};
    bare.resubmitted = false;
    Result result;
    result.drawNumber = 1;
    result.judgedAt = kMoment;
    result.nonconforming = 2;
    result.marked = {3, 499};
    result.verdict = Verdict::kReject;
    result.judgedBy = draw.plan;
    result.lot.inspector = QStringLiteral("鈴木");
    result.reason = QStringLiteral("測り直し=2");
    result.remark = QStringLiteral("傷");
    const SchemeDecision decision{kMoment,
                                  QStringLiteral("A-100"),
                                  QStringLiteral("II"),
                                  QStringLiteral("1.0"),
                                  core::Decision::kResume,
                                  QStringLiteral("田中"),
                                  QStringLiteral("是正処置を確認")};
    const QString previous(64, QLatin1Char('a'));
    for (const QByteArray& text :
         {CanonicalText(1, draw, previous), CanonicalText(2, bare, previous),
          CanonicalText(3, result, previous), CanonicalText(4, decision, previous)}) {
        // The hash is passed in beside the text, since it is not part of it.
        const std::optional<ChainRecord> entry = EntryOfText(text, QStringLiteral("h"));
        ASSERT_TRUE(entry) << text.toStdString();
        EXPECT_EQ(std::visit([](const auto& record) { return EntryText(record); }, *entry), text);
        // A leading zero leaves the number's value the same but must still be refused, so that one
        // entry has just one text. The others lose the last byte, repeat a field name or change a
        // capital. Each works on a copy because replace edits in place.
        for (const QByteArray& changed :
             {QByteArray(text).replace("number=", "number=0"), text.chopped(1),
              QByteArray(text).replace("version=", "version=\nversion="),
              QByteArray(text).replace("tolbek ", "Tolbek ")}) {
            EXPECT_FALSE(EntryOfText(changed, QStringLiteral("h"))) << changed.toStdString();
        }
    }
    const auto read = EntryOfText(CanonicalText(1, draw, previous), QStringLiteral("h"));
    // Compares parsed values with the input, where the loop compared only text with text.
    EXPECT_EQ(std::get<DrawRecord>(*read).draw.plan, draw.plan);
    EXPECT_TRUE(std::get<DrawRecord>(*read).draw.resubmitted);
    EXPECT_EQ(std::get<DrawRecord>(*read).hash, QStringLiteral("h"));
}

}  // namespace
}  // namespace records

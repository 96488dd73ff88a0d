#pragma once

// The entries of the record, each a link of one hash chain: a draw (what was drawn, when, from
// where, from which lot), and the inspection result of a draw, which refers to it by its number.
// Nothing is changed in place: a correction is one more result for the same draw.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/sampling_plan.h"
#include "core/switching.h"

namespace records {

enum class Origin { kInputWindow, kCommandLine };

// The sampling plan the sample size came from, when it came from one.
struct Plan {
    QString level;                  // S-1 .. S-4, I, II, III
    QString aql;                    // as the table writes it, "1.0"; empty without one
    QString letter;                 // the code letter of the plan used
    std::optional<int> acceptance;  // Ac and Re, with an AQL only
    std::optional<int> rejection;
    core::Severity severity = core::Severity::kNormal;  // of the table the plan came from
    // Nonconforming items, or nonconformities (an item may carry several): what Ac and Re count.
    core::Measure measure = core::Measure::kNonconformingItems;
    // Of a double plan, the second stage's Ac and Re, on the count of both samples; Ac and Re
    // above are the first sample's.
    std::optional<int> acceptance2 = {};
    std::optional<int> rejection2 = {};
    bool IsDouble() const { return acceptance2.has_value(); }
    friend bool operator==(const Plan&, const Plan&) = default;
};

// A class of defect a lot is inspected for (致命欠点, 重欠点, 軽欠点), with a plan of its own at
// the lot's level; the draw takes the largest sample, and a class whose plan needs fewer items
// is judged on a uniform sub-sample of the drawn ones, drawn with them.
struct ClassPlan {
    QString name;
    Plan plan;       // the lot's level; the class's AQL, letter, Ac, Re, severity and measure
    int sampleSize;  // the class's n, at most the draw's
    std::vector<std::int16_t> items;  // the drawn items judged for the class, sorted; all of them
                                      // when empty
    friend bool operator==(const ClassPlan&, const ClassPlan&) = default;
};

// What the inspection found for one class: d, and the class's verdict from its own Ac and Re.
struct ClassCount {
    QString name;
    int nonconforming = 0;
    bool accepted = true;
    friend bool operator==(const ClassCount&, const ClassCount&) = default;
};

// What names the lot: 品目, ロット番号, 検査者; each empty or a text core::TextRefusal takes.
struct Lot {
    QString item;
    QString lot;
    QString inspector;
    bool IsEmpty() const { return item.isEmpty() && lot.isEmpty() && inspector.isEmpty(); }
    friend bool operator==(const Lot&, const Lot&) = default;
};

struct Draw {
    QDateTime drawnAt;  // to the second, with its offset from UTC
    int lotSize = 0;
    int sampleCount = 0;
    std::vector<std::int16_t> sample;  // sorted
    Origin origin = Origin::kInputWindow;
    QString version = QStringLiteral(TOLBEK_VERSION);
    std::optional<Plan> plan;
    Lot lot;
    // 再提出: a lot inspected again after it was not accepted, which the switching rules skip.
    bool resubmitted = false;
    // The classes of defect, in the order given; the plan then holds the lot's level alone.
    std::vector<ClassPlan> classes;
    // The draw whose second sample this is, under its double plan: drawn from the items its
    // first sample left, once its result asked for one; 0 for a first or only sample.
    qint64 secondOf = 0;
    // The system's account that made the entry, which the store records: "1000 sato".
    QString account = {};
};

// A double plan's first sample may decide neither way: then its second sample is drawn.
enum class Verdict { kAccept, kReject, kSecondSample };

// What the inspection of a drawn sample found.
struct Result {
    qint64 drawNumber = 0;             // the record of the draw inspected
    QDateTime judgedAt;                // to the second, with its offset from UTC
    int nonconforming = 0;             // d
    std::vector<std::int16_t> marked;  // the nonconforming items, when told apart: sorted
    Verdict verdict = Verdict::kAccept;
    // The plan the verdict was computed by (the draw's, with Ac and Re); none when the draw has
    // no such plan and the verdict is the inspector's own judgement.
    std::optional<Plan> judgedBy;
    Lot lot;         // the inspector who judged, and the lot's texts a draw without them lacked
    QString reason;  // 訂正理由: why it corrects an earlier result of the draw
    QString remark;  // 備考
    QString version = QStringLiteral(TOLBEK_VERSION);
    // Of a draw with classes, each class's count in the draw's order: the lot is accepted when
    // every class is, and `nonconforming` is their sum.
    std::vector<ClassCount> counts;
    // Of a second sample: the count of the first that the verdict adds this one's to.
    std::optional<int> firstCount = {};
    QString account = {};  // as a draw's
};

struct DrawRecord {
    qint64 number = 0;  // 1, 2, 3, ... in its store
    Draw draw;
    QString previousHash;  // the hash of record number - 1; zeros for the first
    QString hash;          // SHA-256 of CanonicalText (checked_row.h), in hex
};

struct ResultRecord {
    qint64 number = 0;  // in the same numbering as the draws
    Result result;
    QString previousHash;
    QString hash;
};

// A switch of a series of lots that only a person may make (core::Decision), with who and why.
struct SchemeDecision {
    QDateTime decidedAt;  // to the second, with its offset from UTC
    QString item;         // the series: 品目, inspection level and AQL (and class, below)
    QString level;
    QString aql;
    core::Decision decision = core::Decision::kReduce;
    QString inspector;  // who recorded it
    QString reason;     // why: the responsible authority's agreement, the production's state
    QString version = QStringLiteral(TOLBEK_VERSION);
    QString className = {};  // the series' class of defect; empty for a lot's single plan
    QString account = {};    // as a draw's
};

struct DecisionRecord {
    qint64 number = 0;
    SchemeDecision decision;
    QString previousHash;
    QString hash;
};

// A row of an item's inspection sheet to fill in (検査項目): what is inspected, to which
// to which tolerance or requirement, with which instrument.
struct InspectionItem {
    QString name;
    QString tolerance;  // the tolerance or requirement to meet
    QString instrument;
    friend bool operator==(const InspectionItem&, const InspectionItem&) = default;
};

// A class of defect an item is inspected for, and its AQL as the table writes it.
struct ItemClass {
    QString name;
    QString aql;
    friend bool operator==(const ItemClass&, const ItemClass&) = default;
};

// An item of the item master (品目マスター), defined once and changed by a later definition of
// the same code, each an entry of the chain with who, when and why; a draw of a defined item
// takes its level and classes from the newest.
struct ItemDefinition {
    QDateTime definedAt;  // to the second, with its offset from UTC
    QString code;         // 品目: the series' item
    QString name;         // 品名
    QString drawing;      // 図面番号
    QString revision;     // 改訂
    QString level;        // 検査水準, as the table writes it
    std::vector<ItemClass> classes;
    bool doubleSampling = false;
    std::vector<InspectionItem> inspections;
    QString inspector;  // who defined it
    QString reason;     // why: a new item, a new revision, the buyer's sheet
    QString version = QStringLiteral(TOLBEK_VERSION);
    QString account = {};  // as a draw's
};

// What a signature means: the signer did the work (実施), checked it (確認) or approved it (承認).
enum class Meaning { kPerformed, kChecked, kApproved };
inline constexpr Meaning kMeanings[] = {Meaning::kPerformed, Meaning::kChecked, Meaning::kApproved};
QString MeaningText(Meaning meaning);   // as it is stored: "performed", "checked", "approved"
QString MeaningLabel(Meaning meaning);  // 実施, 確認, 承認
// The meaning stored as `text`, or labelled so; nothing for any other text.
std::optional<Meaning> MeaningNamed(const QString& text);

// A result, a decision or an item's definition signed by a person who proved again who they
// are at that moment: bound to the entry by its number and hash, so that a correction (a new
// entry) is unsigned until it is signed in turn.
struct Signature {
    qint64 entryNumber = 0;
    QString entryHash;   // the signed entry's hash, as the signer saw it
    QDateTime signedAt;  // to the second, with its offset from UTC
    Meaning meaning = Meaning::kPerformed;
    QString signer;  // the account re-authenticated at signing, as Account names it
    QString name;    // the signer's printed name (氏名)
    QString version = QStringLiteral(TOLBEK_VERSION);
    QString account = {};  // as a draw's: the session that recorded it
};

struct SignatureRecord {
    qint64 number = 0;
    Signature signature;
    QString previousHash;
    QString hash;
};

// Whether the item is inspected at one AQL for the lot, kept as its one class without a name;
// only such an item may be inspected by a double plan.
bool OfOneAql(const ItemDefinition& item);

struct ItemRecord {
    qint64 number = 0;
    ItemDefinition item;
    QString previousHash;
    QString hash;
};

// An item's classes as they are stored, a line a class: name, tab, AQL; its inspection items a
// line each: name, tolerance, instrument, tab-separated; and back, nothing for a text not of
// that form.
QString ItemClassesText(const std::vector<ItemClass>& classes);
std::optional<std::vector<ItemClass>> ItemClassesOf(const QString& text);
QString InspectionsText(const std::vector<InspectionItem>& inspections);
std::optional<std::vector<InspectionItem>> InspectionsOf(const QString& text);
QString SamplingText(bool doubleSampling);  // as it is stored: "single" or "double"

// A draw with the newest of its results: the lot as it stands.
struct InspectedDraw {
    DrawRecord record;
    std::optional<ResultRecord> newestResult;
    QString station = {};  // where it was drawn, on a ledger the stations share
    // The item master's 検査項目 of its 品目, where its sheet prints them as rows to fill in.
    std::vector<InspectionItem> inspections = {};
    // The signatures of its newest result, where its sheet prints them.
    std::vector<SignatureRecord> signatures = {};
    // The chain's signed checkpoint as it stood when the sheet was made, which its footer
    // carries as a QR code; empty for none.
    QString checkpoint = {};
    // The draw's texts, each completed from the newest result where the draw had none.
    Lot LotTexts() const;
};

// "2026-12-20T09:32:02+09:00": local time with its offset, to the second; an offset with
// seconds (old local mean times) keeps them: "+09:18:59".
QString MomentText(const QDateTime& moment);
// The moment of a MomentText, or an invalid one when the text is not of that form.
QDateTime MomentOf(const QString& text);
QString OriginText(Origin origin);   // as it is stored: "window" or "command line"
QString OriginLabel(Origin origin);  // as a person reads it: 入力画面, コマンドライン
// "II 1.0 H 1 2", then the severity when it is not normal, "II 1.0 J 1 2 きつい検査", and a double
// plan's second stage, "II 1.0 H 0 2 累計 1 2", as a person reads it; empty without a plan.
QString PlanText(const std::optional<Plan>& plan);
// A double plan's second stage as it is stored, "Ac2 Re2", and back; empty for a single plan.
QString DoubleText(const Plan& plan);
bool SetDoubleOf(const QString& text, Plan& plan);
QString SampleText(const std::vector<std::int16_t>& sample);  // "3 17 52"
QString MeasureText(core::Measure measure);  // as it is stored: "items", "nonconformities"
// A lot's classes as they are stored, a line a class of tab-separated fields: name, AQL, letter,
// n, Ac, Re, severity, measure, items; and back, nothing for a text not of that form.
QString ClassesText(const std::vector<ClassPlan>& classes);
std::optional<std::vector<ClassPlan>> ClassesOf(const QString& text, const QString& level);
// A result's counts, a line a class: name, d, accept or reject.
QString CountsText(const std::vector<ClassCount>& counts);
std::optional<std::vector<ClassCount>> CountsOf(const QString& text);
// The numbers of a SampleText; a word that is no number reads as 0, which no sample holds.
std::vector<std::int16_t> SampleOf(const QString& text);
QString SeverityText(core::Severity severity);   // as it is stored: "normal", "tightened", ...
QString SeverityLabel(core::Severity severity);  // なみ検査, きつい検査, ゆるい検査
// As it is stored: "reduce", "normal", "resume", "tighten".
QString DecisionText(core::Decision decision);
// ゆるい検査へ移行, なみ検査へ戻す, 検査再開
QString DecisionLabel(core::Decision decision);
QString VerdictText(Verdict verdict);   // as it is stored: "accept", "reject" or "second"
QString VerdictLabel(Verdict verdict);  // 合格, 不合格, 第 2 サンプルへ
std::optional<Verdict> VerdictNamed(const QString& text);
// The verdict of `plan` on a count: of the first sample alone, or with the first's count of a
// second sample; nothing for a plan without Ac and Re.
std::optional<Verdict> VerdictBy(const Plan& plan, int nonconforming,
                                 std::optional<int> firstCount = std::nullopt);
// "記録 9　2026-12-20 13:57　不適合 2 個　不合格　佐藤　（訂正：測り直し）", for a person.
QString ResultSummary(const ResultRecord& entry);
// "署名 記録 10　承認　鈴木 花子（1001 suzuki）　2026-12-20 14:05", for a person.
QString SignatureSummary(const SignatureRecord& entry);
// Why `result` cannot be the result of `draw`, in Japanese; empty when it can: marks in the
// sample, d from them when there are any, d at most n, and the verdict the plan's where it has
// Ac and Re.
QString ResultRefusal(const Draw& draw, const Result& result);
// Why `second` cannot be the second sample of `first` (a lot as it stands), in Japanese; empty
// when it can: a lot of a double plan, of no classes, whose newest result asks for a second
// sample, drawn of the same lot by the same plan from the items its first sample left.
QString SecondSampleRefusal(const InspectedDraw& first, const Draw& second);
// The second sample of `first` drawn now, from the items its first sample left, with its plan
// and lot: SecondSampleRefusal says whether it may be recorded.
Draw SecondSampleDraw(const InspectedDraw& first, Origin origin);
// Why a result of the second sample of `first` cannot be judged with `firstCount`: the first's
// newest result is not the one that asked for it.
QString FirstCountRefusal(const InspectedDraw& first, std::optional<int> firstCount);
// "重欠点 0（合格）、軽欠点 4（不合格）": each class of a lot with its newest count, or its name
// alone while the lot is unjudged; empty for a lot without classes.
QString ClassesSummary(const InspectedDraw& lot);
// The plan a result of `draw` is judged by: the draw's, when it has Ac and Re.
std::optional<Plan> JudgingPlan(const Draw& draw);

// What the first entry of a store has for the hash before it.
inline const QString kFirstPreviousHash = QString(64, QLatin1Char('0'));

}  // namespace records

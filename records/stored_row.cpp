/*
 * Turns records of five tables (draws, results, decisions, items, signatures) into lists of column
 * values and rows of a query back into records, and builds the SQL that reads them. Everything
 * goes by position: a ValuesOf overload lists values in the order of its table's columns, and a
 * reader picks them up by column constants counted from a base, so that a draw and its result can
 * share one row. Much of what a record may lack is stored as NULL and read back as the same
 * absence. In several places a text that is not recognised becomes a default, without a report.
 * Nothing here runs a query: the caller prepares the text, binds its placeholders and steps to a
 * row first.
 */
#include "records/stored_row.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>

#include "records/plain/columns.h"
#include "records/plain/schema.h"

namespace records {

namespace {

using namespace columns;

// The values of one row, counted from where its table's columns begin.
class Row {
public:
    Row(const QSqlQuery& query, int base) : query_(query), base_(base) {}
    // With a base of 24, column 0 is the query's value 24; the same reader thus serves a table
    // wherever its columns start.
    QVariant operator()(int column) const { return query_.value(base_ + column); }

private:
    // A reference, so a Row must not outlive its query, and it reads whichever row the query
    // stands on at the time of the call.
    const QSqlQuery& query_;
    int base_;
};

// The null test is needed besides the type: a null variant can still carry the string type.
bool IsText(const QVariant& value) {
    return value.typeId() == QMetaType::QString && !value.isNull();
}

// NULL has to be caught before toInt, which would make it 0, and 0 is a number a plan or a count
// can really hold.
std::optional<int> OptionalInt(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// Stores an empty text as NULL. Since toString of NULL is empty again, a field written this way
// comes back as it was.
QVariant OptionalText(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The severities SeverityOf tries by their text; one missing here would not be recognised when
// read.
constexpr std::array kSeverities{core::Severity::kNormal, core::Severity::kTightened,
                                 core::Severity::kReduced};

// A stored severity: NULL is normal, as every plan was before there were others.
std::optional<core::Severity> SeverityOf(const QVariant& value) {
    if (value.isNull()) return core::Severity::kNormal;
    for (const core::Severity severity : kSeverities) {
        // Normal is skipped because SeverityValue writes it as NULL, never as text; its text
        // spelled out in the column therefore gives nullopt, like an unknown one.
        if (severity != core::Severity::kNormal && IsText(value) &&
            value.toString() == SeverityText(severity)) {
            return severity;
        }
    }
    return std::nullopt;
}

// NULL stands both for normal and for no plan at all. PlanAt tells the two apart by the level
// column, so the severity column alone cannot say whether there was a plan.
QVariant SeverityValue(const std::optional<Plan>& plan) {
    return plan && plan->severity != core::Severity::kNormal
               ? QVariant(SeverityText(plan->severity))
               : QVariant();
}

// A stored measure: NULL is nonconforming items, as every plan counted before.
core::Measure MeasureOf(const QVariant& value) {
    return value.isNull() ? core::Measure::kNonconformingItems
                          : core::MeasureNamed(value.toString().toStdString())
                                .value_or(core::Measure::kNonconformingItems);
}

// The counterpart of MeasureOf: the default measure and a missing plan both give NULL.
QVariant MeasureValue(const std::optional<Plan>& plan) {
    return plan && plan->measure != core::Measure::kNonconformingItems
               ? QVariant(MeasureText(plan->measure))
               : QVariant();
}

// The arguments are column positions. `level` is the first of five neighbouring columns, in the
// order PlanValues writes them: level, AQL, letter, acceptance, rejection. The other three lie
// elsewhere in the row and are passed one by one. A NULL level means no plan, and is tested first
// because NULL in the severity or measure column would otherwise read as a plan with defaults.
std::optional<Plan> PlanAt(const Row& row, int level, int severity, int measure, int second) {
    if (row(level).isNull()) return std::nullopt;
    Plan plan{
        row(level).toString(),       row(level + 1).toString(),
        row(level + 2).toString(),   OptionalInt(row(level + 3)),
        OptionalInt(row(level + 4)), SeverityOf(row(severity)).value_or(core::Severity::kNormal),
        MeasureOf(row(measure))};
    // Done after the plan is built, since SetDoubleOf works on the finished plan; NULL, which
    // DoubleValue writes for an empty DoubleText, leaves the plan as it is.
    if (IsText(row(second))) SetDoubleOf(row(second).toString(), plan);
    return plan;
}

QVariant DoubleValue(const std::optional<Plan>& plan) {
    return plan ? OptionalText(DoubleText(*plan)) : QVariant();
}

// Needs item, lot and inspector in three neighbouring columns, the order in which LotValues writes
// them.
Lot LotAt(const Row& row, int item) {
    return Lot{row(item).toString(), row(item + 1).toString(), row(item + 2).toString()};
}

// Gives five values even without a plan: the lists are joined end to end, so a shorter one would
// shift every value behind it into the wrong column. The level is written without OptionalText, as
// PlanAt takes NULL there to mean no plan.
QVariantList PlanValues(const std::optional<Plan>& plan) {
    const auto number = [](const std::optional<int>& value) {
        return value ? QVariant(*value) : QVariant();
    };
    if (!plan) return {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    return {plan->level, OptionalText(plan->aql), plan->letter, number(plan->acceptance),
            number(plan->rejection)};
}

QVariantList LotValues(const Lot& lot) {
    return {OptionalText(lot.item), OptionalText(lot.lot), OptionalText(lot.inspector)};
}

// Nothing for NULL or a value that is not text, so that the caller chooses what stands in.
std::optional<core::Decision> DecisionOf(const QVariant& value) {
    if (!IsText(value)) return std::nullopt;
    return core::DecisionNamed(value.toString().toStdString());
}

DrawRecord DrawRecordAt(const Row& row) {
    DrawRecord record;
    record.number = row(kNumber).toLongLong();
    Draw& draw = record.draw;
    draw.drawnAt = MomentOf(row(kDrawnAt).toString());
    draw.lotSize = row(kLotSize).toInt();
    draw.sampleCount = row(kSampleCount).toInt();
    draw.sample = SampleOf(row(kSample).toString());
    // Whatever is not the command line's text, NULL included, counts as the input window.
    draw.origin = row(kOrigin).toString() == OriginText(Origin::kCommandLine)
                      ? Origin::kCommandLine
                      : Origin::kInputWindow;
    draw.version = row(kVersion).toString();
    draw.plan = PlanAt(row, kPlanLevel, kPlanSeverity, kPlanMeasure, kPlanDouble);
    // NULL becomes 0 here, the value ValuesOf takes to mean that the draw is no second sample.
    draw.secondOf = row(kSecondOf).toLongLong();
    draw.account = row(kAccount).toString();
    draw.lot = LotAt(row, kItem);
    // Whether the column holds something decides, not what: ValuesOf writes 1 or NULL, and a
    // stored 0 would read as resubmitted.
    draw.resubmitted = !row(kResubmitted).isNull();
    // Classes are parsed with the plan's level, so the plan has to be read before them, and a draw
    // without a plan gets none.
    if (draw.plan) {
        draw.classes = ClassesOf(row(kClasses).toString(), draw.plan->level)
                           .value_or(std::vector<ClassPlan>{});
    }
    record.previousHash = row(kPreviousHash).toString();
    record.hash = row(kHash).toString();
    return record;
}

// The plan it was judged by is read as a draw's is, but from the result's own columns, so it need
// not equal the draw's plan.
ResultRecord ResultRecordAt(const Row& row) {
    ResultRecord record;
    record.number = row(kResultNumber).toLongLong();
    Result& result = record.result;
    result.drawNumber = row(kDrawNumber).toLongLong();
    result.judgedAt = MomentOf(row(kJudgedAt).toString());
    result.nonconforming = row(kNonconforming).toInt();
    result.marked = SampleOf(row(kMarked).toString());
    result.verdict = VerdictNamed(row(kVerdict).toString()).value_or(Verdict::kAccept);
    result.judgedBy = PlanAt(row, kJudgedByLevel, kResultSeverity, kResultMeasure, kResultDouble);
    // Stays empty for NULL, so that a first count of 0 is kept apart from none.
    result.firstCount = OptionalInt(row(kFirstCount));
    result.account = row(kResultAccount).toString();
    result.counts = CountsOf(row(kCounts).toString()).value_or(std::vector<ClassCount>{});
    result.lot = LotAt(row, kResultItem);
    result.reason = row(kReason).toString();
    result.remark = row(kRemark).toString();
    result.version = row(kResultVersion).toString();
    record.previousHash = row(kResultPreviousHash).toString();
    record.hash = row(kResultHash).toString();
    return record;
}

DecisionRecord DecisionRecordAt(const Row& row) {
    DecisionRecord record;
    record.number = row(kDecisionNumber).toLongLong();
    SchemeDecision& decision = record.decision;
    decision.decidedAt = MomentOf(row(kDecidedAt).toString());
    decision.item = row(kDecisionItem).toString();
    decision.level = row(kDecisionLevel).toString();
    decision.aql = row(kDecisionAql).toString();
    decision.className = row(kDecisionClass).toString();
    decision.decision = DecisionOf(row(kDecision)).value_or(core::Decision::kReduce);
    decision.inspector = row(kDecisionInspector).toString();
    decision.reason = row(kDecisionReason).toString();
    decision.version = row(kDecisionVersion).toString();
    decision.account = row(kDecisionAccount).toString();
    record.previousHash = row(kDecisionPreviousHash).toString();
    record.hash = row(kDecisionHash).toString();
    return record;
}

ItemRecord ItemRecordAt(const Row& row) {
    ItemRecord record;
    record.number = row(kItemNumber).toLongLong();
    ItemDefinition& item = record.item;
    item.definedAt = MomentOf(row(kDefinedAt).toString());
    item.code = row(kItemCode).toString();
    item.name = row(kItemName).toString();
    item.drawing = row(kDrawing).toString();
    item.revision = row(kRevision).toString();
    item.level = row(kItemLevel).toString();
    item.classes = ItemClassesOf(row(kItemClasses).toString()).value_or(std::vector<ItemClass>{});
    // True for exactly the text of double sampling; any other content reads as single.
    item.doubleSampling = row(kSampling).toString() == SamplingText(true);
    item.inspections =
        InspectionsOf(row(kInspections).toString()).value_or(std::vector<InspectionItem>{});
    item.inspector = row(kItemInspector).toString();
    item.reason = row(kItemReason).toString();
    item.version = row(kItemVersion).toString();
    item.account = row(kItemAccount).toString();
    record.previousHash = row(kItemPreviousHash).toString();
    record.hash = row(kItemHash).toString();
    return record;
}

// The signed entry is kept by number and by hash, so a reader can compare both with the entry it
// finds under that number.
SignatureRecord SignatureRecordAt(const Row& row) {
    SignatureRecord record;
    record.number = row(kSignatureNumber).toLongLong();
    Signature& signature = record.signature;
    signature.signedAt = MomentOf(row(kSignedAt).toString());
    signature.entryNumber = row(kSignedEntry).toLongLong();
    signature.entryHash = row(kSignedHash).toString();
    signature.meaning = MeaningNamed(row(kMeaning).toString()).value_or(Meaning::kPerformed);
    signature.signer = row(kSigner).toString();
    signature.name = row(kSignerName).toString();
    signature.version = row(kSignatureVersion).toString();
    signature.account = row(kSignatureAccount).toString();
    record.previousHash = row(kSignaturePreviousHash).toString();
    record.hash = row(kSignatureHash).toString();
    return record;
}

// Nulls(3) gives "NULL, NULL, NULL" and Nulls(0) an empty text. The queries below put it after a
// comma, so they need a count of at least 1 or the SQL ends in a stray comma.
QString Nulls(int count) {
    QStringList nulls;
    for (int i = 0; i < count; ++i) nulls << QStringLiteral("NULL");
    return nulls.join(QStringLiteral(", "));
}

}  // namespace

QString ColumnList(int schemaVersion) {
    return QString::fromStdString(plain::ColumnList(plain::Table::kDraws, schemaVersion));
}

// The order is the table's: the plan's five values start at position 7, the hashes are at 12 and
// 13, the lot at 14 to 16, and severity to account at 17 to 23, 24 values in all. A value moved
// here has to move in the column list and the column constants too.
QVariantList ValuesOf(const DrawRecord& record) {
    const Draw& draw = record.draw;
    return QVariantList{record.number,    MomentText(draw.drawnAt), draw.lotSize,
                        draw.sampleCount, SampleText(draw.sample),  OriginText(draw.origin),
                        draw.version} +
           PlanValues(draw.plan) + QVariantList{record.previousHash, record.hash} +
           LotValues(draw.lot) +
           QVariantList{
               SeverityValue(draw.plan),  draw.resubmitted ? QVariant(1) : QVariant(),
               MeasureValue(draw.plan),   OptionalText(ClassesText(draw.classes)),
               DoubleValue(draw.plan),    draw.secondOf != 0 ? QVariant(draw.secondOf) : QVariant(),
               OptionalText(draw.account)};
}

QString ResultColumnList(int schemaVersion) {
    return QString::fromStdString(plain::ColumnList(plain::Table::kResults, schemaVersion));
}

QString DecisionColumnList() {
    return QString::fromStdString(
        plain::ColumnList(plain::Table::kDecisions, plain::kSchemaVersion));
}

// Class name and account go through OptionalText and become NULL when empty; the other texts are
// passed as they are.
QVariantList ValuesOf(const DecisionRecord& record) {
    const SchemeDecision& decision = record.decision;
    return {record.number,
            MomentText(decision.decidedAt),
            decision.item,
            decision.level,
            decision.aql,
            DecisionText(decision.decision),
            decision.inspector,
            decision.reason,
            decision.version,
            record.previousHash,
            record.hash,
            OptionalText(decision.className),
            OptionalText(decision.account)};
}

// The query must stand on a row whose columns begin with those of DecisionColumnList.
DecisionRecord DecisionRecordOf(const QSqlQuery& row) {
    return DecisionRecordAt(Row(row, 0));
}

QString ItemColumnList() {
    return QString::fromStdString(plain::ColumnList(plain::Table::kItems, plain::kSchemaVersion));
}

QVariantList ValuesOf(const ItemRecord& record) {
    const ItemDefinition& item = record.item;
    return {record.number,
            MomentText(item.definedAt),
            item.code,
            OptionalText(item.name),
            OptionalText(item.drawing),
            OptionalText(item.revision),
            item.level,
            ItemClassesText(item.classes),
            SamplingText(item.doubleSampling),
            OptionalText(InspectionsText(item.inspections)),
            item.inspector,
            item.reason,
            item.version,
            record.previousHash,
            record.hash,
            OptionalText(item.account)};
}

ItemRecord ItemRecordOf(const QSqlQuery& row) {
    return ItemRecordAt(Row(row, 0));
}

QString SignatureColumnList() {
    return QString::fromStdString(
        plain::ColumnList(plain::Table::kSignatures, plain::kSchemaVersion));
}

QVariantList ValuesOf(const SignatureRecord& record) {
    const Signature& signature = record.signature;
    return {record.number,
            MomentText(signature.signedAt),
            signature.entryNumber,
            signature.entryHash,
            MeaningText(signature.meaning),
            signature.signer,
            signature.name,
            signature.version,
            record.previousHash,
            record.hash,
            OptionalText(signature.account)};
}

SignatureRecord SignatureRecordOf(const QSqlQuery& row) {
    return SignatureRecordAt(Row(row, 0));
}

QVariantList ValuesOf(const ResultRecord& record) {
    const Result& result = record.result;
    // Appending a literal that is empty but not null turns a null QString into an empty text; Qt
    // would bind a null one as NULL. Six values, the plan's five and the lot's three put the
    // reason at position 14 and the account at 24, so 25 in all.
    return QVariantList{
               record.number, result.drawNumber, MomentText(result.judgedAt), result.nonconforming,
               // none marked is an empty text, never NULL
               SampleText(result.marked).append(QStringLiteral("")), VerdictText(result.verdict)} +
           PlanValues(result.judgedBy) + LotValues(result.lot) +
           QVariantList{OptionalText(result.reason),
                        OptionalText(result.remark),
                        result.version,
                        record.previousHash,
                        record.hash,
                        SeverityValue(result.judgedBy),
                        MeasureValue(result.judgedBy),
                        OptionalText(CountsText(result.counts)),
                        DoubleValue(result.judgedBy),
                        result.firstCount ? QVariant(*result.firstCount) : QVariant(),
                        OptionalText(result.account)};
}

// Merges the tables into one list in number order. Column 0 is the kind, column 1 the number, and
// the table's own columns start at 2, unlike the rows DrawRecordOf and its like read from 0. Each
// SELECT has a placeholder of its own, so the caller binds the same number once per table: once
// below schema 4, twice at 4, three times at 5 and 6, four times from 7, five times from 10.
QString EntriesQuery(int schemaVersion, int limit) {
    // Each table's columns from the same place on, NULL past its own: the rows are no wider than
    // the widest table's.
    const int width = std::max<int>(
        {kDrawColumns, kResultColumns, kDecisionColumns, kItemColumns, kSignatureColumns});
    // UNION ALL needs the same number of columns in each SELECT. By the lists of ValuesOf a draw
    // has 24 and a result 25, so a draw is padded with one NULL.
    QString query =
        QStringLiteral("SELECT 'draw', number AS entry, %1, %2 FROM draws WHERE number > ?")
            .arg(ColumnList(schemaVersion), Nulls(width - kDrawColumns));
    // Results are not padded, which holds while theirs is the widest table; if another grew past
    // it, this SELECT would need Nulls as well and the union would fail without.
    if (schemaVersion >= 4) {
        query +=
            QStringLiteral(" UNION ALL SELECT 'result', number, %1 FROM results WHERE number > ?")
                .arg(ResultColumnList(schemaVersion));
    }
    if (schemaVersion >= 5) {
        query += QStringLiteral(
                     " UNION ALL SELECT 'decision', number, %1, %2 FROM decisions "
                     "WHERE number > ?")
                     .arg(DecisionColumnList(), Nulls(width - kDecisionColumns));
    }
    if (schemaVersion >= 7) {
        query +=
            QStringLiteral(" UNION ALL SELECT 'item', number, %1, %2 FROM items WHERE number > ?")
                .arg(ItemColumnList(), Nulls(width - kItemColumns));
    }
    if (schemaVersion >= 10) {
        query += QStringLiteral(
                     " UNION ALL SELECT 'signature', number, %1, %2 FROM signatures "
                     "WHERE number > ?")
                     .arg(SignatureColumnList(), Nulls(width - kSignatureColumns));
    }
    // The order is set after the last SELECT, so it and the limit apply to the merged rows: the
    // limit counts entries of any kind, not per table.
    return query + QStringLiteral(" ORDER BY entry LIMIT %1").arg(limit);
}

// One row per draw, the draw's columns first and those of its newest result behind. It ends
// without WHERE or ORDER BY for the caller to add; both tables have a number, so conditions must
// name the draw's as d.number.
QString LotsQuery(int schemaVersion) {
    const QString draws =
        QString::fromStdString(plain::ColumnList(plain::Table::kDraws, schemaVersion, "d."));
    if (schemaVersion < 4) {
        // Before schema 4 there is no results table to join; NULLs in its place keep the row as
        // wide, so InspectedDrawOf reads both forms alike.
        return QStringLiteral("SELECT %1, %2 FROM draws d").arg(draws, Nulls(kResultColumns));
    }
    // A draw with results 4 and 9 is joined to 9 alone, so corrections add no rows. Without
    // results max gives NULL, which equals no number, and the LEFT JOIN keeps the draw with NULLs.
    return QStringLiteral(
               "SELECT %1, %2 FROM draws d LEFT JOIN results r ON r.number = "
               "(SELECT max(number) FROM results WHERE draw_number = d.number)")
        .arg(draws, QString::fromStdString(
                        plain::ColumnList(plain::Table::kResults, schemaVersion, "r.")));
}

// A condition to add to LotsQuery, whose alias d it uses. It keeps a draw when the item is named
// by the draw itself or by any of its results, not just the newest. The match is exact, the same
// item is bound to both placeholders, and the store must have a results table.
QString ItemsDraws() {
    return QStringLiteral(
        "d.number IN (SELECT number FROM draws WHERE item = ? UNION ALL "
        "SELECT draw_number FROM results WHERE item = ?)");
}

InspectedDraw InspectedDrawOf(const QSqlQuery& row) {
    InspectedDraw lot{DrawRecordAt(Row(row, 0)), std::nullopt};
    // The first column after the draw's is the result's number, which no real result lacks, so
    // NULL there means the join found none.
    if (!row.value(kDrawColumns).isNull())
        lot.newestResult = ResultRecordAt(Row(row, kDrawColumns));
    return lot;
}

// Also fits a row of LotsQuery, which begins with the same columns.
DrawRecord DrawRecordOf(const QSqlQuery& row) {
    return DrawRecordAt(Row(row, 0));
}

ResultRecord ResultRecordOf(const QSqlQuery& row) {
    return ResultRecordAt(Row(row, 0));
}

}  // namespace records

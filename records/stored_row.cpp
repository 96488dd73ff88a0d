#include "records/stored_row.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>

#include "core/entries.h"
#include "core/sampling_plan.h"
#include "core/verdict.h"

namespace records {

namespace {

enum Column {
    kNumber,
    kDrawnAt,
    kLotSize,
    kSampleCount,
    kSample,
    kOrigin,
    kVersion,
    kPlanLevel,
    kPlanAql,
    kPlanLetter,
    kPlanAc,
    kPlanRe,
    kPreviousHash,
    kHash,
    kItem,
    kLot,
    kInspector,
    kPlanSeverity,
    kResubmitted,
    kDrawColumns
};

enum ResultColumn {
    kResultNumber,
    kDrawNumber,
    kJudgedAt,
    kNonconforming,
    kMarked,
    kVerdict,
    kJudgedByLevel,  // the plan's five columns, in the draws table's order
    kResultItem = kJudgedByLevel + 5,
    kResultLot,
    kResultInspector,
    kReason,
    kRemark,
    kResultVersion,
    kResultPreviousHash,
    kResultHash,
    kResultSeverity,
    kResultColumns
};

enum DecisionColumn {
    kDecisionNumber,
    kDecidedAt,
    kDecisionItem,
    kDecisionLevel,
    kDecisionAql,
    kDecision,
    kDecisionInspector,
    kDecisionReason,
    kDecisionVersion,
    kDecisionPreviousHash,
    kDecisionHash,
    kDecisionColumns
};

// Where EntriesQuery puts each table's columns.
constexpr int kEntryDraw = 2;
constexpr int kEntryResult = kEntryDraw + kDrawColumns;
constexpr int kEntryDecision = kEntryResult + kResultColumns;

// The values of one row, counted from where its table's columns begin.
class Row {
public:
    Row(const QSqlQuery& query, int base) : query_(query), base_(base) {}
    QVariant operator()(int column) const { return query_.value(base_ + column); }

private:
    const QSqlQuery& query_;
    int base_;
};

bool IsInteger(const QVariant& value) {
    return value.typeId() == QMetaType::LongLong && !value.isNull();
}

bool IsText(const QVariant& value) {
    return value.typeId() == QMetaType::QString && !value.isNull();
}

bool Matches(const QVariant& value, const QRegularExpression& form) {
    return IsText(value) && form.match(value.toString()).hasMatch();
}

std::optional<int> OptionalInt(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

QVariant OptionalText(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

constexpr std::array kSeverities{core::Severity::kNormal, core::Severity::kTightened,
                                 core::Severity::kReduced};

// A stored severity: NULL is normal, as every plan was before there were others.
std::optional<core::Severity> SeverityOf(const QVariant& value) {
    if (value.isNull()) return core::Severity::kNormal;
    for (const core::Severity severity : kSeverities) {
        if (severity != core::Severity::kNormal && IsText(value) &&
            value.toString() == SeverityText(severity)) {
            return severity;
        }
    }
    return std::nullopt;
}

QVariant SeverityValue(const std::optional<Plan>& plan) {
    return plan && plan->severity != core::Severity::kNormal
               ? QVariant(SeverityText(plan->severity))
               : QVariant();
}

std::optional<Plan> PlanAt(const Row& row, int level, int severity) {
    if (row(level).isNull()) return std::nullopt;
    return Plan{
        row(level).toString(),       row(level + 1).toString(),
        row(level + 2).toString(),   OptionalInt(row(level + 3)),
        OptionalInt(row(level + 4)), SeverityOf(row(severity)).value_or(core::Severity::kNormal)};
}

Lot LotAt(const Row& row, int item) {
    return Lot{row(item).toString(), row(item + 1).toString(), row(item + 2).toString()};
}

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

// The plan's five columns, from `level` on, and its severity: all NULL, or a plan of a table,
// tightened or reduced only with an AQL.
bool PlanAsWritten(const Row& row, int level, int severity, const std::optional<Plan>& plan) {
    static const QRegularExpression letter(QStringLiteral("^[A-R]$"));
    if (!plan) {
        for (int column = level; column < level + 5; ++column) {
            if (!row(column).isNull()) return false;
        }
        return row(severity).isNull();
    }
    if (!SeverityOf(row(severity)) ||
        (plan->severity != core::Severity::kNormal && row(level + 1).isNull())) {
        return false;
    }
    const std::optional<int> aqlColumn = core::AqlColumnOf(plan->aql.toStdString());
    const bool withAql = !row(level + 1).isNull();
    const std::optional<core::InspectionLevel> inspectionLevel =
        core::LevelOf(plan->level.toStdString());
    return IsText(row(level)) && inspectionLevel &&
           QString::fromLatin1(core::LevelText(*inspectionLevel)) == plan->level &&
           (!withAql || (IsText(row(level + 1)) && aqlColumn &&
                         QString::fromLatin1(core::AqlText(*aqlColumn)) == plan->aql)) &&
           Matches(row(level + 2), letter) &&
           (withAql ? IsInteger(row(level + 3)) && IsInteger(row(level + 4)) &&
                          *plan->acceptance >= 0 && *plan->rejection > *plan->acceptance
                    : row(level + 3).isNull() && row(level + 4).isNull());
}

// A text column: NULL, or a text a person gave that the program keeps as it is.
bool TextAsWritten(const QVariant& value) {
    if (value.isNull()) return true;
    const std::string text = value.toString().toStdString();
    return IsText(value) && !text.empty() && core::TrimmedText(text) == text &&
           !core::TextRefusal({}, text);
}

bool Ascending(const std::vector<std::int16_t>& numbers) {
    return std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) ==
           numbers.end();
}

const QRegularExpression& HashForm() {
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    return hash;
}

const QRegularExpression& VersionForm() {
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return version;
}

// Which column of a row that parsed as `record` does not hold what the program writes for it.
QString NotAsWritten(const Row& value, const Record& record) {
    const Draw& draw = record.draw;
    if (!IsInteger(value(kNumber))) return QStringLiteral("記録番号");
    if (!IsText(value(kDrawnAt)) || !draw.drawnAt.isValid() ||
        MomentText(draw.drawnAt) != value(kDrawnAt).toString()) {
        return QStringLiteral("抽出日時");
    }
    if (!IsInteger(value(kLotSize)) || draw.lotSize < 2 || draw.lotSize > core::kMaxLotSize ||
        value(kLotSize).toLongLong() != draw.lotSize) {
        return QStringLiteral("最大数");
    }
    if (!IsInteger(value(kSampleCount)) || draw.sampleCount < 1 ||
        draw.sampleCount > core::kMaxSampleCount || draw.sampleCount >= draw.lotSize ||
        value(kSampleCount).toLongLong() != draw.sampleCount) {
        return QStringLiteral("抜き取り数");
    }
    // A number that does not read (empty, or not a number) reads as 0, which no sample holds.
    if (!IsText(value(kSample)) || SampleText(draw.sample) != value(kSample).toString() ||
        static_cast<int>(draw.sample.size()) != draw.sampleCount || !Ascending(draw.sample) ||
        draw.sample.front() < 1 || draw.sample.back() > draw.lotSize) {
        return QStringLiteral("抽出番号");
    }
    if (!IsText(value(kOrigin)) || OriginText(draw.origin) != value(kOrigin).toString()) {
        return QStringLiteral("抽出元");
    }
    if (!Matches(value(kVersion), VersionForm())) return QStringLiteral("版");
    if (!PlanAsWritten(value, kPlanLevel, kPlanSeverity, draw.plan))
        return QStringLiteral("抜取方式");
    if (!Matches(value(kPreviousHash), HashForm())) return QStringLiteral("前の記録のハッシュ");
    if (!Matches(value(kHash), HashForm())) return QStringLiteral("ハッシュ");
    if (!TextAsWritten(value(kItem))) return QStringLiteral("品目");
    if (!TextAsWritten(value(kLot))) return QStringLiteral("ロット番号");
    if (!TextAsWritten(value(kInspector))) return QStringLiteral("検査者");
    if (!value(kResubmitted).isNull() &&
        (!IsInteger(value(kResubmitted)) || value(kResubmitted).toLongLong() != 1)) {
        return QStringLiteral("再提出");
    }
    return {};
}

QString NotAsWritten(const Row& value, const ResultRecord& record) {
    const Result& result = record.result;
    if (!IsInteger(value(kResultNumber))) return QStringLiteral("記録番号");
    if (!IsInteger(value(kDrawNumber)) || result.drawNumber < 1 ||
        result.drawNumber >= record.number) {
        return QStringLiteral("検査した抽出の記録番号");
    }
    if (!IsText(value(kJudgedAt)) || !result.judgedAt.isValid() ||
        MomentText(result.judgedAt) != value(kJudgedAt).toString()) {
        return QStringLiteral("判定日時");
    }
    if (!IsInteger(value(kNonconforming)) || result.nonconforming < 0 ||
        result.nonconforming > core::kMaxSampleCount) {
        return QStringLiteral("不適合品数");
    }
    if (!IsText(value(kMarked)) || SampleText(result.marked) != value(kMarked).toString() ||
        !Ascending(result.marked) ||
        (!result.marked.empty() &&
         (result.marked.front() < 1 ||
          static_cast<int>(result.marked.size()) != result.nonconforming))) {
        return QStringLiteral("不適合品の番号");
    }
    if (!IsText(value(kVerdict)) || VerdictText(result.verdict) != value(kVerdict).toString()) {
        return QStringLiteral("判定");
    }
    if (!PlanAsWritten(value, kJudgedByLevel, kResultSeverity, result.judgedBy) ||
        (result.judgedBy && (!result.judgedBy->acceptance ||
                             core::VerdictOf(result.nonconforming, *result.judgedBy->acceptance,
                                             *result.judgedBy->rejection) !=
                                 (result.verdict == Verdict::kAccept ? core::Verdict::kAccept
                                                                     : core::Verdict::kReject)))) {
        return QStringLiteral("判定の抜取方式");
    }
    if (!TextAsWritten(value(kResultItem))) return QStringLiteral("品目");
    if (!TextAsWritten(value(kResultLot))) return QStringLiteral("ロット番号");
    if (!TextAsWritten(value(kResultInspector))) return QStringLiteral("検査者");
    if (!TextAsWritten(value(kReason))) return QStringLiteral("訂正理由");
    if (!TextAsWritten(value(kRemark))) return QStringLiteral("備考");
    if (!Matches(value(kResultVersion), VersionForm())) return QStringLiteral("版");
    if (!Matches(value(kResultPreviousHash), HashForm())) {
        return QStringLiteral("前の記録のハッシュ");
    }
    if (!Matches(value(kResultHash), HashForm())) return QStringLiteral("ハッシュ");
    return {};
}

std::optional<core::Decision> DecisionOf(const QVariant& value) {
    for (const core::Decision decision :
         {core::Decision::kReduce, core::Decision::kToNormal, core::Decision::kResume}) {
        if (IsText(value) && value.toString() == DecisionText(decision)) return decision;
    }
    return std::nullopt;
}

QString NotAsWritten(const Row& value, const DecisionRecord& record) {
    const SchemeDecision& decision = record.decision;
    if (!IsInteger(value(kDecisionNumber))) return QStringLiteral("記録番号");
    if (!IsText(value(kDecidedAt)) || !decision.decidedAt.isValid() ||
        MomentText(decision.decidedAt) != value(kDecidedAt).toString()) {
        return QStringLiteral("判断日時");
    }
    if (value(kDecisionItem).isNull() || !TextAsWritten(value(kDecisionItem)))
        return QStringLiteral("品目");
    const std::optional<core::InspectionLevel> level = core::LevelOf(decision.level.toStdString());
    if (!IsText(value(kDecisionLevel)) || !level ||
        QString::fromLatin1(core::LevelText(*level)) != decision.level) {
        return QStringLiteral("検査水準");
    }
    const std::optional<int> aql = core::AqlColumnOf(decision.aql.toStdString());
    if (!IsText(value(kDecisionAql)) || !aql ||
        QString::fromLatin1(core::AqlText(*aql)) != decision.aql) {
        return QStringLiteral("AQL");
    }
    if (!DecisionOf(value(kDecision))) return QStringLiteral("判断");
    if (value(kDecisionInspector).isNull() || !TextAsWritten(value(kDecisionInspector)))
        return QStringLiteral("検査者");
    if (value(kDecisionReason).isNull() || !TextAsWritten(value(kDecisionReason)))
        return QStringLiteral("理由");
    if (!Matches(value(kDecisionVersion), VersionForm())) return QStringLiteral("版");
    if (!Matches(value(kDecisionPreviousHash), HashForm()))
        return QStringLiteral("前の記録のハッシュ");
    if (!Matches(value(kDecisionHash), HashForm())) return QStringLiteral("ハッシュ");
    return {};
}

Record RecordAt(const Row& row) {
    Record record;
    record.number = row(kNumber).toLongLong();
    Draw& draw = record.draw;
    draw.drawnAt = MomentOf(row(kDrawnAt).toString());
    draw.lotSize = row(kLotSize).toInt();
    draw.sampleCount = row(kSampleCount).toInt();
    draw.sample = SampleOf(row(kSample).toString());
    draw.origin = row(kOrigin).toString() == OriginText(Origin::kCommandLine)
                      ? Origin::kCommandLine
                      : Origin::kInputWindow;
    draw.version = row(kVersion).toString();
    draw.plan = PlanAt(row, kPlanLevel, kPlanSeverity);
    draw.lot = LotAt(row, kItem);
    draw.resubmitted = !row(kResubmitted).isNull();
    record.previousHash = row(kPreviousHash).toString();
    record.hash = row(kHash).toString();
    return record;
}

ResultRecord ResultRecordAt(const Row& row) {
    ResultRecord record;
    record.number = row(kResultNumber).toLongLong();
    Result& result = record.result;
    result.drawNumber = row(kDrawNumber).toLongLong();
    result.judgedAt = MomentOf(row(kJudgedAt).toString());
    result.nonconforming = row(kNonconforming).toInt();
    result.marked = SampleOf(row(kMarked).toString());
    result.verdict = row(kVerdict).toString() == VerdictText(Verdict::kReject) ? Verdict::kReject
                                                                               : Verdict::kAccept;
    result.judgedBy = PlanAt(row, kJudgedByLevel, kResultSeverity);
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
    decision.decision = DecisionOf(row(kDecision)).value_or(core::Decision::kReduce);
    decision.inspector = row(kDecisionInspector).toString();
    decision.reason = row(kDecisionReason).toString();
    decision.version = row(kDecisionVersion).toString();
    record.previousHash = row(kDecisionPreviousHash).toString();
    record.hash = row(kDecisionHash).toString();
    return record;
}

QString Nulls(int count) {
    QStringList nulls;
    for (int i = 0; i < count; ++i) nulls << QStringLiteral("NULL");
    return nulls.join(QStringLiteral(", "));
}

}  // namespace

QString ColumnList(int schemaVersion) {
    const QString plan = schemaVersion >= 2
                             ? QStringLiteral("plan_level, plan_aql, plan_letter, plan_ac, plan_re")
                             : Nulls(5);
    const QString lot = schemaVersion >= 4 ? QStringLiteral("item, lot, inspector") : Nulls(3);
    const QString scheme =
        schemaVersion >= 5 ? QStringLiteral("plan_severity, resubmitted") : Nulls(2);
    return QStringLiteral("number, drawn_at, lot_size, sample_count, sample, origin, version, ") +
           plan + QStringLiteral(", previous_hash, hash, ") + lot + QStringLiteral(", ") + scheme;
}

QVariantList ValuesOf(const Record& record) {
    const Draw& draw = record.draw;
    return QVariantList{record.number,    MomentText(draw.drawnAt), draw.lotSize,
                        draw.sampleCount, SampleText(draw.sample),  OriginText(draw.origin),
                        draw.version} +
           PlanValues(draw.plan) + QVariantList{record.previousHash, record.hash} +
           LotValues(draw.lot) +
           QVariantList{SeverityValue(draw.plan), draw.resubmitted ? QVariant(1) : QVariant()};
}

QString ResultColumnList(int schemaVersion) {
    return QStringLiteral(
               "number, draw_number, judged_at, nonconforming, marked, verdict, plan_level, "
               "plan_aql, plan_letter, plan_ac, plan_re, item, lot, inspector, reason, remark, "
               "version, previous_hash, hash, ") +
           (schemaVersion >= 5 ? QStringLiteral("plan_severity") : Nulls(1));
}

QString DecisionColumnList() {
    return QStringLiteral(
        "number, decided_at, item, level, aql, decision, inspector, reason, version, "
        "previous_hash, hash");
}

QVariantList ValuesOf(const DecisionRecord& record) {
    const SchemeDecision& decision = record.decision;
    return {record.number,      MomentText(decision.decidedAt),
            decision.item,      decision.level,
            decision.aql,       DecisionText(decision.decision),
            decision.inspector, decision.reason,
            decision.version,   record.previousHash,
            record.hash};
}

DecisionRecord DecisionRecordOf(const QSqlQuery& row) {
    return DecisionRecordAt(Row(row, 0));
}

QVariantList ValuesOf(const ResultRecord& record) {
    const Result& result = record.result;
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
                        SeverityValue(result.judgedBy)};
}

QString EntriesQuery(int schemaVersion, int limit) {
    const int decisions = schemaVersion >= 5 ? kDecisionColumns : 0;
    QString query = QStringLiteral(
                        "SELECT 'draw', number AS entry, %1, %2 FROM draws "
                        "WHERE number > ?")
                        .arg(ColumnList(schemaVersion), Nulls(kResultColumns + decisions));
    if (schemaVersion >= 4) {
        query += QStringLiteral(
                     " UNION ALL SELECT 'result', number, %1, %2%3 FROM results "
                     "WHERE number > ?")
                     .arg(Nulls(kDrawColumns), ResultColumnList(schemaVersion),
                          decisions > 0 ? QStringLiteral(", ") + Nulls(decisions) : QString());
    }
    if (schemaVersion >= 5) {
        query += QStringLiteral(
                     " UNION ALL SELECT 'decision', number, %1, %2 FROM decisions "
                     "WHERE number > ?")
                     .arg(Nulls(kEntryDecision - kEntryDraw), DecisionColumnList());
    }
    return query + QStringLiteral(" ORDER BY entry LIMIT %1").arg(limit);
}

QString LotsQuery(int schemaVersion) {
    const auto prefixed = [](const QString& columns, const QString& table) {
        QStringList names = columns.split(QStringLiteral(", "));
        for (QString& name : names) {
            if (name != QLatin1String("NULL")) name.prepend(table);
        }
        return names.join(QStringLiteral(", "));
    };
    const QString draws = prefixed(ColumnList(schemaVersion), QStringLiteral("d."));
    if (schemaVersion < 4) {
        return QStringLiteral("SELECT %1, %2 FROM draws d").arg(draws, Nulls(kResultColumns));
    }
    return QStringLiteral(
               "SELECT %1, %2 FROM draws d LEFT JOIN results r ON r.number = "
               "(SELECT max(number) FROM results WHERE draw_number = d.number)")
        .arg(draws, prefixed(ResultColumnList(schemaVersion), QStringLiteral("r.")));
}

InspectedDraw InspectedDrawOf(const QSqlQuery& row) {
    InspectedDraw lot{RecordAt(Row(row, 0)), std::nullopt};
    if (!row.value(kDrawColumns).isNull())
        lot.newestResult = ResultRecordAt(Row(row, kDrawColumns));
    return lot;
}

int EntryTables(int schemaVersion) {
    return schemaVersion >= 5 ? 3 : schemaVersion >= 4 ? 2 : 1;
}

Record RecordOf(const QSqlQuery& row) {
    return RecordAt(Row(row, 0));
}

ResultRecord ResultRecordOf(const QSqlQuery& row) {
    return ResultRecordAt(Row(row, 0));
}

StoredRow CheckedRow(const QSqlQuery& row) {
    if (row.value(0).toString() == QLatin1String("decision")) {
        const Row columns(row, kEntryDecision);
        const DecisionRecord record = DecisionRecordAt(columns);
        return {record, NotAsWritten(columns, record)};
    }
    if (row.value(0).toString() == QLatin1String("result")) {
        const Row columns(row, kEntryResult);
        const ResultRecord record = ResultRecordAt(columns);
        return {record, NotAsWritten(columns, record)};
    }
    const Row columns(row, kEntryDraw);
    const Record record = RecordAt(columns);
    const bool numbersRead = std::find(record.draw.sample.begin(), record.draw.sample.end(), 0) ==
                                 record.draw.sample.end() &&
                             !record.draw.sample.empty();
    return {record, numbersRead ? NotAsWritten(columns, record) : QStringLiteral("抽出番号")};
}

qint64 StoredRow::Number() const {
    return std::visit([](const auto& record) { return record.number; }, entry);
}

const QString& StoredRow::PreviousHash() const {
    return std::visit([](const auto& record) -> const QString& { return record.previousHash; },
                      entry);
}

const QString& StoredRow::Hash() const {
    return std::visit([](const auto& record) -> const QString& { return record.hash; }, entry);
}

QByteArray StoredRow::Text() const {
    return std::visit([](const auto& record) { return EntryText(record); }, entry);
}

QString StoredRow::HashOfContent() const {
    return QString::fromLatin1(
        QCryptographicHash::hash(Text(), QCryptographicHash::Sha256).toHex());
}

QString StoredRow::Kind() const {
    if (std::holds_alternative<DecisionRecord>(entry)) return QStringLiteral("decision");
    return std::holds_alternative<ResultRecord>(entry) ? QStringLiteral("result")
                                                       : QStringLiteral("draw");
}

QDateTime StoredRow::Moment() const {
    if (const auto* decision = std::get_if<DecisionRecord>(&entry))
        return decision->decision.decidedAt;
    if (const auto* result = std::get_if<ResultRecord>(&entry)) return result->result.judgedAt;
    return std::get<Record>(entry).draw.drawnAt;
}

QString StoredRow::MomentName() const {
    if (std::holds_alternative<DecisionRecord>(entry)) return QStringLiteral("判断日時");
    return std::holds_alternative<ResultRecord>(entry) ? QStringLiteral("判定日時")
                                                       : QStringLiteral("抽出日時");
}

}  // namespace records

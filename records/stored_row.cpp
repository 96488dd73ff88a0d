#include "records/stored_row.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "core/entries.h"
#include "core/sampling_plan.h"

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

// Which column of a row that parsed as `record` does not hold what the program writes for it.
QString NotAsWritten(const QSqlQuery& row, const Record& record) {
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    static const QRegularExpression letter(QStringLiteral("^[A-R]$"));
    const auto value = [&row](Column column) { return row.value(column); };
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
    const bool ascending = std::adjacent_find(draw.sample.begin(), draw.sample.end(),
                                              std::greater_equal<>()) == draw.sample.end();
    if (!IsText(value(kSample)) || SampleText(draw.sample) != value(kSample).toString() ||
        static_cast<int>(draw.sample.size()) != draw.sampleCount || !ascending ||
        draw.sample.front() < 1 || draw.sample.back() > draw.lotSize) {
        return QStringLiteral("抽出番号");
    }
    if (!IsText(value(kOrigin)) || OriginText(draw.origin) != value(kOrigin).toString()) {
        return QStringLiteral("抽出元");
    }
    if (!Matches(value(kVersion), version)) return QStringLiteral("版");
    if (value(kPlanLevel).isNull()) {
        for (const Column column : {kPlanAql, kPlanLetter, kPlanAc, kPlanRe}) {
            if (!value(column).isNull()) return QStringLiteral("抜取方式");
        }
    } else {
        const Plan& plan = *draw.plan;
        const std::optional<int> aqlColumn = core::AqlColumnOf(plan.aql.toStdString());
        const bool withAql = !value(kPlanAql).isNull();
        const std::optional<core::InspectionLevel> level = core::LevelOf(plan.level.toStdString());
        const bool planHolds =
            IsText(value(kPlanLevel)) && level &&
            QString::fromLatin1(core::LevelText(*level)) == plan.level &&
            (!withAql || (IsText(value(kPlanAql)) && aqlColumn &&
                          QString::fromLatin1(core::AqlText(*aqlColumn)) == plan.aql)) &&
            Matches(value(kPlanLetter), letter) &&
            (withAql ? IsInteger(value(kPlanAc)) && IsInteger(value(kPlanRe)) &&
                           *plan.acceptance >= 0 && *plan.rejection > *plan.acceptance
                     : value(kPlanAc).isNull() && value(kPlanRe).isNull());
        if (!planHolds) return QStringLiteral("抜取方式");
    }
    if (!Matches(value(kPreviousHash), hash)) return QStringLiteral("前の記録のハッシュ");
    if (!Matches(value(kHash), hash)) return QStringLiteral("ハッシュ");
    return {};
}

}  // namespace

QString ColumnList(int schemaVersion) {
    const QString plan = schemaVersion >= 2
                             ? QStringLiteral("plan_level, plan_aql, plan_letter, plan_ac, plan_re")
                             : QStringLiteral("NULL, NULL, NULL, NULL, NULL");
    return QStringLiteral("number, drawn_at, lot_size, sample_count, sample, origin, version, ") +
           plan + QStringLiteral(", previous_hash, hash");
}

QVariantList ValuesOf(const Record& record) {
    const Draw& draw = record.draw;
    const auto planValue = [&](auto field) {
        return draw.plan ? QVariant(field(*draw.plan)) : QVariant();
    };
    const auto number = [](const std::optional<int>& value) {
        return value ? QVariant(*value) : QVariant();
    };
    return {record.number,
            MomentText(draw.drawnAt),
            draw.lotSize,
            draw.sampleCount,
            SampleText(draw.sample),
            OriginText(draw.origin),
            draw.version,
            planValue([](const Plan& p) { return p.level; }),
            planValue([](const Plan& p) { return p.aql.isEmpty() ? QVariant() : QVariant(p.aql); }),
            planValue([](const Plan& p) { return p.letter; }),
            planValue([&](const Plan& p) { return number(p.acceptance); }),
            planValue([&](const Plan& p) { return number(p.rejection); }),
            record.previousHash,
            record.hash};
}

Record RecordOf(const QSqlQuery& row) {
    Record record;
    record.number = row.value(kNumber).toLongLong();
    Draw& draw = record.draw;
    draw.drawnAt = MomentOf(row.value(kDrawnAt).toString());
    draw.lotSize = row.value(kLotSize).toInt();
    draw.sampleCount = row.value(kSampleCount).toInt();
    const QStringList numbers = row.value(kSample).toString().split(QLatin1Char(' '));
    draw.sample.reserve(static_cast<std::size_t>(numbers.size()));
    for (const QString& number : numbers) draw.sample.push_back(number.toShort());
    draw.origin = row.value(kOrigin).toString() == OriginText(Origin::kCommandLine)
                      ? Origin::kCommandLine
                      : Origin::kInputWindow;
    draw.version = row.value(kVersion).toString();
    if (!row.value(kPlanLevel).isNull()) {
        draw.plan = Plan{row.value(kPlanLevel).toString(), row.value(kPlanAql).toString(),
                         row.value(kPlanLetter).toString(), OptionalInt(row.value(kPlanAc)),
                         OptionalInt(row.value(kPlanRe))};
    }
    record.previousHash = row.value(kPreviousHash).toString();
    record.hash = row.value(kHash).toString();
    return record;
}

StoredRow CheckedRow(const QSqlQuery& row) {
    StoredRow stored{RecordOf(row), {}};
    // A number that does not read (empty, or not a number) reads as 0, which no sample holds.
    const bool numbersRead =
        std::find(stored.record.draw.sample.begin(), stored.record.draw.sample.end(), 0) ==
        stored.record.draw.sample.end();
    stored.notAsWritten =
        numbersRead ? NotAsWritten(row, stored.record) : QStringLiteral("抽出番号");
    return stored;
}

}  // namespace records

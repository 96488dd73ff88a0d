#include "records/lot_series.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <map>
#include <utility>

#include "records/stored_row.h"

namespace records {

namespace {

// The second samples of double plans, by where they were drawn and the draw they are of.
using SecondSamples = std::map<std::pair<QString, qint64>, const InspectedDraw*>;

// The result a lot stands by: of a double plan's first sample that asked for a second, the
// second's, where it was judged with the first's count as it now stands; else its own.
const ResultRecord* StandingResult(const InspectedDraw& lot, const SecondSamples& seconds) {
    if (!lot.newestResult) return nullptr;
    const Result& result = lot.newestResult->result;
    if (result.verdict != Verdict::kSecondSample) return &*lot.newestResult;
    const auto second = seconds.find({lot.station, lot.record.number});
    if (second == seconds.end() || !second->second->newestResult) return nullptr;
    const ResultRecord& judged = *second->second->newestResult;
    return judged.result.firstCount == result.nonconforming ? &judged : nullptr;
}

core::SeriesEvent EventOf(const SeriesEntry& entry, const SeriesKey& key,
                          const SecondSamples& seconds) {
    if (const auto* decision = std::get_if<DecisionRecord>(&entry))
        return decision->decision.decision;
    const InspectedDraw& lot = std::get<InspectedDraw>(entry);
    const Draw& draw = lot.record.draw;
    const Plan& plan = *PlanIn(draw, key);
    core::SeriesLot event;
    event.resubmitted = draw.resubmitted;
    event.doubleSampling = plan.IsDouble();
    // A second sample counts through its first: one lot, at the place it was submitted.
    const ResultRecord* standing = draw.secondOf == 0 ? StandingResult(lot, seconds) : nullptr;
    if (standing != nullptr) {
        const Result& result = standing->result;
        event.acceptedOnFirstSample = !result.firstCount && result.verdict == Verdict::kAccept;
        bool accepted = result.verdict == Verdict::kAccept;
        event.nonconforming = result.nonconforming;
        // A class of a lot switches on its own count and verdict, whatever the other classes.
        for (const ClassCount& count : result.counts) {
            if (count.name != key.className) continue;
            accepted = count.accepted;
            event.nonconforming = count.nonconforming;
        }
        event.verdict = accepted ? core::Verdict::kAccept : core::Verdict::kReject;
    }
    event.acceptance = plan.acceptance.value_or(0);
    const std::optional<int> column = core::AqlColumnOf(plan.aql.toStdString());
    if (column && plan.letter.size() == 1) {
        event.tighterAcceptance = core::TighterAcceptance(plan.letter.at(0).toLatin1(), *column);
    }
    return event;
}

qint64 NumberOf(const SeriesEntry& entry) {
    if (const auto* decision = std::get_if<DecisionRecord>(&entry)) return decision->number;
    return std::get<InspectedDraw>(entry).record.number;
}

}  // namespace

std::vector<SeriesKey> SeriesKeysOf(const Draw& draw) {
    std::vector<SeriesKey> keys;
    if (!draw.plan || draw.lot.item.isEmpty()) return keys;
    if (!draw.plan->aql.isEmpty())
        keys.push_back({draw.lot.item, draw.plan->level, draw.plan->aql});
    for (const ClassPlan& each : draw.classes)
        keys.push_back({draw.lot.item, draw.plan->level, each.plan.aql, each.name});
    return keys;
}

const Plan* PlanIn(const Draw& draw, const SeriesKey& key) {
    if (key.className.isEmpty()) return draw.plan ? &*draw.plan : nullptr;
    const auto each = std::find_if(draw.classes.begin(), draw.classes.end(),
                                   [&](const ClassPlan& c) { return c.name == key.className; });
    return each == draw.classes.end() ? nullptr : &each->plan;
}

std::optional<Series> ReadSeries(QSqlQuery& query, int schemaVersion, const SeriesKey& key) {
    Series series;
    if (schemaVersion < 4) return series;
    query.setForwardOnly(true);
    // A lot whose 品目 came with its result belongs to the series too. A class's AQL is in the
    // draw's classes, which are read for the 品目 and level and then picked.
    const bool ofClass = !key.className.isEmpty();
    if (ofClass && schemaVersion < 6) return series;
    query.prepare(
        LotsQuery(schemaVersion) + QStringLiteral(" WHERE ") + ItemsDraws() +
        QStringLiteral(" AND coalesce(d.item, r.item) = ? AND d.plan_level = ? AND ") +
        (ofClass ? QStringLiteral("d.classes IS NOT NULL") : QStringLiteral("d.plan_aql = ?")) +
        QStringLiteral(" ORDER BY d.number"));
    for (const QString& value : {key.item, key.item, key.item, key.level})
        query.addBindValue(value);
    if (!ofClass) query.addBindValue(key.aql);
    if (!query.exec()) return std::nullopt;
    while (query.next()) {
        InspectedDraw lot = InspectedDrawOf(query);
        if (!ofClass || InSeries(lot, key)) series.entries.emplace_back(std::move(lot));
    }
    query.finish();
    if (schemaVersion >= 5) {
        query.prepare(QStringLiteral("SELECT ") + DecisionColumnList() +
                      QStringLiteral(" FROM decisions WHERE item = ? AND level = ? AND aql = ? ") +
                      (schemaVersion < 6 ? QString()
                       : ofClass         ? QStringLiteral("AND class = ? ")
                                         : QStringLiteral("AND class IS NULL ")) +
                      QStringLiteral("ORDER BY number"));
        for (const QString& value : {key.item, key.level, key.aql}) query.addBindValue(value);
        if (ofClass) query.addBindValue(key.className);
        if (!query.exec()) return std::nullopt;
        while (query.next()) series.entries.emplace_back(DecisionRecordOf(query));
        query.finish();
        std::stable_sort(series.entries.begin(), series.entries.end(),
                         [](const auto& a, const auto& b) { return NumberOf(a) < NumberOf(b); });
    }
    series.status = StatusOf(series.entries, key);
    return series;
}

bool InSeries(const InspectedDraw& lot, const SeriesKey& key) {
    const Draw& draw = lot.record.draw;
    const Plan* plan = PlanIn(draw, key);
    return plan && draw.plan->level == key.level && plan->aql == key.aql &&
           lot.LotTexts().item == key.item;
}

bool InSeries(const SchemeDecision& decision, const SeriesKey& key) {
    return decision.item == key.item && decision.level == key.level && decision.aql == key.aql &&
           decision.className == key.className;
}

core::SchemeStatus StatusOf(const std::vector<SeriesEntry>& entries, const SeriesKey& key) {
    SecondSamples seconds;
    for (const auto& entry : entries) {
        const auto* lot = std::get_if<InspectedDraw>(&entry);
        if (lot != nullptr && lot->record.draw.secondOf != 0)
            seconds[{lot->station, lot->record.draw.secondOf}] = lot;
    }
    std::vector<core::SeriesEvent> events;
    events.reserve(entries.size());
    for (const auto& entry : entries) events.push_back(EventOf(entry, key, seconds));
    return core::SchemeOf(events);
}

QStringList SetAsideSentences(const Series& series) {
    QStringList sentences;
    for (const std::size_t index : series.status.setAside) {
        const auto* decision = std::get_if<DecisionRecord>(&series.entries[index]);
        if (decision == nullptr) continue;
        sentences << QStringLiteral(
                         "記録 %1 の判断（%2）は、その後の訂正で今の記録には当てはまらないため、"
                         "系列の状態を変えていません（判断は記録に残っています）")
                         .arg(decision->number)
                         .arg(DecisionLabel(decision->decision.decision));
    }
    return sentences;
}

QString StatusSentence(const SeriesKey& key, const core::SchemeStatus& status) {
    const QString series =
        key.className.isEmpty() ? key.item : key.item + QStringLiteral("・") + key.className;
    QString sentence =
        QStringLiteral("品目 %1：%2")
            .arg(series, QString::fromStdString(std::string(core::StateLabel(status.state))));
    if (!status.reason.empty())
        sentence += QStringLiteral("（%1）").arg(QString::fromStdString(status.reason));
    return sentence + QStringLiteral("。") + QString::fromStdString(core::Outlook(status));
}

}  // namespace records

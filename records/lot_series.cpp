#include "records/lot_series.h"

#include <QSqlQuery>
#include <QVariant>

#include "records/stored_row.h"

namespace records {

namespace {

core::SeriesEvent EventOf(const SeriesEntry& entry) {
    if (const auto* decision = std::get_if<DecisionRecord>(&entry))
        return decision->decision.decision;
    const InspectedDraw& lot = std::get<InspectedDraw>(entry);
    const Draw& draw = lot.record.draw;
    core::SeriesLot event;
    event.resubmitted = draw.resubmitted;
    if (lot.newestResult) {
        const Result& result = lot.newestResult->result;
        event.verdict =
            result.verdict == Verdict::kAccept ? core::Verdict::kAccept : core::Verdict::kReject;
        event.nonconforming = result.nonconforming;
    }
    event.acceptance = draw.plan->acceptance.value_or(0);
    const std::optional<int> column = core::AqlColumnOf(draw.plan->aql.toStdString());
    if (column && draw.plan->letter.size() == 1) {
        event.tighterAcceptance =
            core::TighterAcceptance(draw.plan->letter.at(0).toLatin1(), *column);
    }
    return event;
}

qint64 NumberOf(const SeriesEntry& entry) {
    if (const auto* decision = std::get_if<DecisionRecord>(&entry)) return decision->number;
    return std::get<InspectedDraw>(entry).record.number;
}

}  // namespace

std::optional<SeriesKey> SeriesKeyOf(const Draw& draw) {
    if (!draw.plan || draw.plan->aql.isEmpty() || draw.lot.item.isEmpty()) return std::nullopt;
    return SeriesKey{draw.lot.item, draw.plan->level, draw.plan->aql};
}

std::optional<Series> ReadSeries(QSqlQuery& query, int schemaVersion, const SeriesKey& key) {
    Series series;
    if (schemaVersion < 4) return series;
    query.setForwardOnly(true);
    // A lot whose 品目 came with its result belongs to the series too.
    query.prepare(LotsQuery(schemaVersion) + QStringLiteral(" WHERE ") + ItemsDraws() +
                  QStringLiteral(" AND coalesce(d.item, r.item) = ? AND d.plan_level = ? AND "
                                 "d.plan_aql = ? ORDER BY d.number"));
    for (const QString& value : {key.item, key.item, key.item, key.level, key.aql})
        query.addBindValue(value);
    if (!query.exec()) return std::nullopt;
    while (query.next()) series.entries.emplace_back(InspectedDrawOf(query));
    query.finish();
    if (schemaVersion >= 5) {
        query.prepare(QStringLiteral("SELECT ") + DecisionColumnList() +
                      QStringLiteral(" FROM decisions WHERE item = ? AND level = ? AND aql = ? "
                                     "ORDER BY number"));
        for (const QString& value : {key.item, key.level, key.aql}) query.addBindValue(value);
        if (!query.exec()) return std::nullopt;
        while (query.next()) series.entries.emplace_back(DecisionRecordOf(query));
        query.finish();
        std::stable_sort(series.entries.begin(), series.entries.end(),
                         [](const auto& a, const auto& b) { return NumberOf(a) < NumberOf(b); });
    }
    series.status = StatusOf(series.entries);
    return series;
}

bool InSeries(const InspectedDraw& lot, const SeriesKey& key) {
    const Draw& draw = lot.record.draw;
    return draw.plan && draw.plan->level == key.level && draw.plan->aql == key.aql &&
           lot.LotTexts().item == key.item;
}

core::SchemeStatus StatusOf(const std::vector<SeriesEntry>& entries) {
    std::vector<core::SeriesEvent> events;
    events.reserve(entries.size());
    for (const auto& entry : entries) events.push_back(EventOf(entry));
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
    QString sentence =
        QStringLiteral("品目 %1：%2")
            .arg(key.item, QString::fromStdString(std::string(core::StateLabel(status.state))));
    if (!status.reason.empty())
        sentence += QStringLiteral("（%1）").arg(QString::fromStdString(status.reason));
    return sentence + QStringLiteral("。") + QString::fromStdString(core::Outlook(status));
}

}  // namespace records

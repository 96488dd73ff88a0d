#pragma once

// A series of lots as the switching rules see it: the lots of one 品目 inspected at one level and
// AQL (for a class of defect, the class too), and the decisions recorded for it, in the order of
// the record.

#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "core/switching.h"
#include "records/draw_record.h"

class QSqlQuery;

namespace records {

struct SeriesKey {
    QString item;
    QString level;           // as the table writes it: "II"
    QString aql;             // "1.0"
    QString className = {};  // 重欠点; empty for the lots of a single plan
    friend bool operator==(const SeriesKey&, const SeriesKey&) = default;
};

// The series a draw belongs to, with a 品目: its plan's with an AQL, or one for each class.
std::vector<SeriesKey> SeriesKeysOf(const Draw& draw);
// The plan of `lot` in the series of `key`: the draw's, or its class's.
const Plan* PlanIn(const Draw& draw, const SeriesKey& key);

using SeriesEntry = std::variant<InspectedDraw, DecisionRecord>;

struct Series {
    // Each lot with its newest result, and each decision, in number order.
    std::vector<SeriesEntry> entries;
    core::SchemeStatus status;  // status.decidedBy indexes `entries`
};

// Whether a lot belongs to the series: its plan's level and AQL (its class's), and its 品目
// (completed from its newest result where the draw had none).
bool InSeries(const InspectedDraw& lot, const SeriesKey& key);
// Whether a decision is of the series.
bool InSeries(const SchemeDecision& decision, const SeriesKey& key);
// The state of the series of `key` of these entries, in the order given.
core::SchemeStatus StatusOf(const std::vector<SeriesEntry>& entries, const SeriesKey& key);

// The series `key` as the store holds it, read with `query` (inside a write's transaction, what
// is there); nothing and query's error when it cannot be read.
std::optional<Series> ReadSeries(QSqlQuery& query, int schemaVersion, const SeriesKey& key);

// The series where every event a person may record is shown: "品目 A-100：きつい検査（直近 5
// ロット中 2 ロットが不合格）。なみ検査に戻るまで、あと 3 ロット連続で合格が必要".
QString StatusSentence(const SeriesKey& key, const core::SchemeStatus& status);
// A sentence for each decision of `series` its lots as they now stand do not bear out: the
// decision stands in the record, and the state it led to no longer holds.
QStringList SetAsideSentences(const Series& series);

}  // namespace records

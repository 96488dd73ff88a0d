#pragma once

// A record as a row of the draws table: the values the store writes, and a row read back with a
// word on any column whose stored value is not exactly what the program writes. SQLite keeps what
// it is given, so "+12", "012", a real 110.5 or a forged origin could otherwise be read as a
// record the program made.

#include <QString>
#include <QVariantList>
#include <variant>

#include "records/draw_record.h"

class QSqlQuery;

namespace records {

// The columns of the draws table in the order of ValuesOf and RecordOf, for a store of
// `schemaVersion`; columns that version did not have yet are read as NULL.
QString ColumnList(int schemaVersion);
QVariantList ValuesOf(const Record& record);
// The same for the results table, which came with schema version 4.
QString ResultColumnList(int schemaVersion);
QVariantList ValuesOf(const ResultRecord& record);
// And for the decisions table, which came with schema version 5.
QString DecisionColumnList();
QVariantList ValuesOf(const DecisionRecord& record);

// Every entry of both tables in number order after a number, bound once for each table
// (EntryTables of them), `limit` of them:
// a column saying which table, then the draw's columns, the result's and the decision's (NULL for
// the others).
QString EntriesQuery(int schemaVersion, int limit);
int EntryTables(int schemaVersion);

// Draws, each with its newest result, of the draws table as `d` and the results as `r`, for the
// conditions and order that follow it.
QString LotsQuery(int schemaVersion);
InspectedDraw InspectedDrawOf(const QSqlQuery& row);

// The entry a row holds, as it reads; for showing it. A row of the draws or results table, or
// of EntriesQuery.
Record RecordOf(const QSqlQuery& row);
ResultRecord ResultRecordOf(const QSqlQuery& row);
DecisionRecord DecisionRecordOf(const QSqlQuery& row);

// An entry of EntriesQuery with a word on its form; for checking it.
struct StoredRow {
    std::variant<Record, ResultRecord, DecisionRecord> entry;
    QString notAsWritten;  // the first column not in the program's form, empty when all are
    qint64 Number() const;
    const QString& PreviousHash() const;
    const QString& Hash() const;
    QString HashOfContent() const;  // what the hash should be
    QByteArray Text() const;        // what the hash covers (CanonicalText)
    QString Kind() const;           // "draw", "result" or "decision"
    QDateTime Moment() const;       // when it was drawn, judged or decided
    QString MomentName() const;     // 抽出日時, 判定日時 or 判断日時
};
StoredRow CheckedRow(const QSqlQuery& row);

}  // namespace records

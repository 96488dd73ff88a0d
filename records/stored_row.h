#pragma once

// A record as a row of its table: the values the store writes, the queries that read them back,
// and the record a row holds, for showing it (checked_row.h checks it).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include "records/draw_record.h"

class QSqlQuery;

namespace records {

// The columns of the draws table in the order of ValuesOf and RecordOf, for a store of
// `schemaVersion`; columns that version did not have yet are read as NULL.
QString ColumnList(int schemaVersion);
QVariantList ValuesOf(const DrawRecord& record);
// The same for the results table, which came with schema version 4.
QString ResultColumnList(int schemaVersion);
QVariantList ValuesOf(const ResultRecord& record);
// And for the decisions table, which came with schema version 5.
QString DecisionColumnList();
QVariantList ValuesOf(const DecisionRecord& record);
// And for the items table of the item master, which came with schema version 7.
QString ItemColumnList();
QVariantList ValuesOf(const ItemRecord& record);
// And for the signatures table, which came with schema version 10.
QString SignatureColumnList();
QVariantList ValuesOf(const SignatureRecord& record);

// Every entry of the tables in number order after a number, which each of its placeholders is
// bound to, `limit` of them: a column saying which table, the number, then the entry's columns in
// its table's order.
QString EntriesQuery(int schemaVersion, int limit);

// Draws, each with its newest result, of the draws table as `d` and the results as `r`, for the
// conditions and order that follow it.
QString LotsQuery(int schemaVersion);
// A condition on LotsQuery that reads the draws of a 品目 by its indexes: those drawn for it and
// those whose result gave it. Bound to the 品目 twice; it lets through some that the lot's own
// 品目 (coalesce(d.item, r.item)) then leaves out.
QString ItemsDraws();
InspectedDraw InspectedDrawOf(const QSqlQuery& row);

// The entry a row of the draws, results or decisions table holds, as it reads; for showing it.
DrawRecord DrawRecordOf(const QSqlQuery& row);
ResultRecord ResultRecordOf(const QSqlQuery& row);
DecisionRecord DecisionRecordOf(const QSqlQuery& row);
ItemRecord ItemRecordOf(const QSqlQuery& row);
SignatureRecord SignatureRecordOf(const QSqlQuery& row);

// An entry of EntriesQuery with a word on its form; for checking it.
struct StoredRow {
    QString kind;  // "draw", "result", "decision", "item" or "signature"
    qint64 number = 0;
    QString previousHash;
    QString hash;
    QByteArray text;       // what the hash covers (CanonicalText)
    QDateTime moment;      // when it was drawn, judged or decided
    QString momentName;    // 抽出日時, 判定日時, 判断日時, 定義日時 or 署名日時
    QString notAsWritten;  // the first column not in the program's form, empty when all are
    QString HashOfContent() const;  // what the hash should be
};

}  // namespace records

#pragma once

// A record as a row of the draws table: the values the store writes, and a row read back with a
// word on any column whose stored value is not exactly what the program writes. SQLite keeps what
// it is given, so "+12", "012", a real 110.5 or a forged origin could otherwise be read as a
// record the program made.

#include <QString>
#include <QVariantList>

#include "records/draw_record.h"

class QSqlQuery;

namespace records {

// The columns in the order of ValuesOf and StoredRow, for a store of `schemaVersion`; columns
// that version did not have yet are read as NULL.
QString ColumnList(int schemaVersion);
QVariantList ValuesOf(const Record& record);

// The record a row holds, as it reads; for showing it.
Record RecordOf(const QSqlQuery& row);

// The record with a word on its form; for checking it.
struct StoredRow {
    Record record;
    QString notAsWritten;  // the first column not in the program's form, empty when all are
};
StoredRow CheckedRow(const QSqlQuery& row);

}  // namespace records

#pragma once

// An entry as its row holds it: the text its hash covers, made from the row's columns, and a word
// on any column whose stored value is not exactly what the program writes. SQLite keeps what it is
// given, so "+12", "012", a real 110.5 or a forged origin could otherwise be read as a record the
// program made. Read as cells, not QVariants: the chain's check reads every record.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <span>
#include <string_view>
#include <vector>

#include "records/draw_record.h"
#include "records/plain/hashed_text.h"
#include "records/stored_row.h"

namespace records {

using Cell = plain::Cell;

// What the hash covers: every column of the entry's row but the hash, the previous entry's hash
// among them, so that a changed field, a deleted record or two records swapped all break the
// chain.
QByteArray CanonicalText(qint64 number, const Draw& draw, const QString& previousHash);
QString HashOf(qint64 number, const Draw& draw, const QString& previousHash);
QByteArray CanonicalText(qint64 number, const Result& result, const QString& previousHash);
QString HashOf(qint64 number, const Result& result, const QString& previousHash);
QByteArray CanonicalText(qint64 number, const SchemeDecision& decision,
                         const QString& previousHash);
QString HashOf(qint64 number, const SchemeDecision& decision, const QString& previousHash);
QByteArray CanonicalText(qint64 number, const ItemDefinition& item, const QString& previousHash);
QString HashOf(qint64 number, const ItemDefinition& item, const QString& previousHash);
QByteArray CanonicalText(qint64 number, const Signature& signature, const QString& previousHash);
QString HashOf(qint64 number, const Signature& signature, const QString& previousHash);
// The same for an entry as stored, with its number and the hash before it.
QByteArray EntryText(const DrawRecord& record);
QByteArray EntryText(const ResultRecord& record);
QByteArray EntryText(const DecisionRecord& record);
QByteArray EntryText(const ItemRecord& record);
QByteArray EntryText(const SignatureRecord& record);

// The cells of a row written with `values` (ValuesOf), as SQLite keeps them: a null text is NULL.
class WrittenRow final {
public:
    explicit WrittenRow(const QVariantList& values);
    std::span<const Cell> Row() const { return cells_; }

private:
    std::vector<QByteArray> texts_;
    std::vector<Cell> cells_;
};

// A row of EntriesQuery, its cells in the query's order.
StoredRow CheckedRow(std::span<const Cell> row);
// The column of a record about to be written that is not in the program's form, as the chain's
// check would name it; empty when every one is. Nothing the check would refuse is written.
QString NotAsWritten(const DrawRecord& record);
QString NotAsWritten(const ResultRecord& record);
QString NotAsWritten(const ItemRecord& record);
QString NotAsWritten(const SignatureRecord& record);

}  // namespace records

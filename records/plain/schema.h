#pragma once

// The store's schema, once: the steps that build it, the version they end at, and each table's
// columns with the version that brought them, from which every statement that names them is made.

#include <span>
#include <string>
#include <string_view>

namespace records::plain {

// The schema version the steps end at; a store's user_version says how many of them ran.
inline constexpr int kSchemaVersion = 10;

// The statements of step `step` (0 takes a store of version 0 to version 1).
std::span<const char* const> MigrationStep(int step);

// Not a step of the schema: an index, which a program that knows no more ignores.
inline constexpr char kItemIndex[] = "CREATE INDEX IF NOT EXISTS results_of_item ON results (item)";

enum class Table { kDraws, kResults, kDecisions, kItems, kSignatures };

struct Column {
    std::string_view name;
    int since;  // the schema version that added it
};

// A table's name, the version that made it, and its columns in columns.h's order.
std::string_view TableName(Table table);
int TableSince(Table table);
std::span<const Column> Columns(Table table);

// The table's columns for a SELECT on a store of `schemaVersion`, in columns.h's order, each
// prefixed with `prefix`; NULL where that version did not have the column yet.
std::string ColumnList(Table table, int schemaVersion, std::string_view prefix = {});
// The number and hash of the entries `where` picks ("WHERE number = ?1", or nothing), of every
// table of a store of `schemaVersion`.
std::string EntryQuery(int schemaVersion, std::string_view where);
// The INSERT of one row of every column, in columns.h's order.
std::string InsertStatement(Table table);
// Where the table's rows keep their hash.
int HashColumn(Table table);

}  // namespace records::plain

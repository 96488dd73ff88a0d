#include "records/plain/schema.h"

#include <array>
#include <cassert>
#include <iterator>

#include "records/plain/columns.h"

namespace records::plain {

namespace {

// Version 1 kept draws; version 2 added the sampling plan; version 3 where replaced stores went,
// and the smallest of indexes, which counting the records reads instead of every record;
// version 4 the lot's texts and the inspection results, numbered with the draws in one chain;
// version 5 the severity a lot was inspected under, resubmitted lots, and the decisions on a
// series only a person makes, numbered in the same chain; version 6 what a plan counts
// (nonconforming items or nonconformities), and a lot's classes of defect, each with its plan,
// its items and its count, with a series of decisions for each class; version 7 the item master,
// each definition of an item numbered in the same chain; version 8 double plans: the second
// stage's Ac and Re, the draw whose second sample a draw is, and the first sample's count a
// second sample's result is judged with; version 9 the system's account that made each entry;
// version 10 signatures, each of an entry numbered before it, numbered in the same chain.
constexpr const char* kVersion1[] = {
    "CREATE TABLE draws (number INTEGER PRIMARY KEY, drawn_at TEXT NOT NULL, lot_size INTEGER "
    "NOT NULL, sample_count INTEGER NOT NULL, sample TEXT NOT NULL, origin TEXT NOT NULL, version "
    "TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL)"};
constexpr const char* kVersion2[] = {
    "ALTER TABLE draws ADD COLUMN plan_level TEXT", "ALTER TABLE draws ADD COLUMN plan_aql TEXT",
    "ALTER TABLE draws ADD COLUMN plan_letter TEXT", "ALTER TABLE draws ADD COLUMN plan_ac INTEGER",
    "ALTER TABLE draws ADD COLUMN plan_re INTEGER"};
constexpr const char* kVersion3[] = {
    "CREATE TABLE earlier_stores (moved_at TEXT NOT NULL, moved_to TEXT NOT NULL)",
    "CREATE INDEX draws_counted ON draws (sample_count)"};
constexpr const char* kVersion4[] = {
    "ALTER TABLE draws ADD COLUMN item TEXT", "ALTER TABLE draws ADD COLUMN lot TEXT",
    "ALTER TABLE draws ADD COLUMN inspector TEXT",
    "CREATE TABLE results (number INTEGER PRIMARY KEY, draw_number INTEGER NOT NULL, judged_at "
    "TEXT NOT NULL, nonconforming INTEGER NOT NULL, marked TEXT NOT NULL, verdict TEXT NOT NULL, "
    "plan_level TEXT, plan_aql TEXT, plan_letter TEXT, plan_ac INTEGER, plan_re INTEGER, item "
    "TEXT, lot TEXT, inspector TEXT, reason TEXT, remark TEXT, version TEXT NOT NULL, "
    "previous_hash TEXT NOT NULL, hash TEXT NOT NULL)",
    "CREATE INDEX results_of_draw ON results (draw_number, number)"};
constexpr const char* kVersion5[] = {
    "ALTER TABLE draws ADD COLUMN plan_severity TEXT",
    "ALTER TABLE draws ADD COLUMN resubmitted INTEGER",
    "ALTER TABLE results ADD COLUMN plan_severity TEXT",
    "CREATE TABLE decisions (number INTEGER PRIMARY KEY, decided_at TEXT NOT NULL, item TEXT NOT "
    "NULL, level TEXT NOT NULL, aql TEXT NOT NULL, decision TEXT NOT NULL, inspector TEXT NOT "
    "NULL, reason TEXT NOT NULL, version TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT "
    "NOT NULL)",
    "CREATE INDEX draws_of_item ON draws (item)"};
constexpr const char* kVersion6[] = {
    "ALTER TABLE draws ADD COLUMN plan_measure TEXT", "ALTER TABLE draws ADD COLUMN classes TEXT",
    "ALTER TABLE results ADD COLUMN plan_measure TEXT",
    "ALTER TABLE results ADD COLUMN counts TEXT", "ALTER TABLE decisions ADD COLUMN class TEXT"};
constexpr const char* kVersion7[] = {
    "CREATE TABLE items (number INTEGER PRIMARY KEY, defined_at TEXT NOT NULL, code TEXT NOT "
    "NULL, name TEXT, drawing TEXT, revision TEXT, level TEXT NOT NULL, classes TEXT NOT NULL, "
    "sampling TEXT NOT NULL, inspections TEXT, inspector TEXT NOT NULL, reason TEXT NOT NULL, "
    "version TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL)",
    "CREATE INDEX items_of_code ON items (code, number)"};
constexpr const char* kVersion8[] = {"ALTER TABLE draws ADD COLUMN plan_double TEXT",
                                     "ALTER TABLE draws ADD COLUMN second_of INTEGER",
                                     "ALTER TABLE results ADD COLUMN plan_double TEXT",
                                     "ALTER TABLE results ADD COLUMN first_count INTEGER"};
constexpr const char* kVersion9[] = {
    "ALTER TABLE draws ADD COLUMN account TEXT", "ALTER TABLE results ADD COLUMN account TEXT",
    "ALTER TABLE decisions ADD COLUMN account TEXT", "ALTER TABLE items ADD COLUMN account TEXT"};
constexpr const char* kVersion10[] = {
    "CREATE TABLE signatures (number INTEGER PRIMARY KEY, signed_at TEXT NOT NULL, entry_number "
    "INTEGER NOT NULL, entry_hash TEXT NOT NULL, meaning TEXT NOT NULL, signer TEXT NOT NULL, "
    "name TEXT NOT NULL, version TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL, "
    "account TEXT)",
    "CREATE INDEX signatures_of_entry ON signatures (entry_number, number)"};
constexpr std::span<const char* const> kSteps[] = {kVersion1, kVersion2, kVersion3, kVersion4,
                                                   kVersion5, kVersion6, kVersion7, kVersion8,
                                                   kVersion9, kVersion10};
static_assert(std::size(kSteps) == kSchemaVersion);

constexpr Column kDraws[] = {
    {"number", 1},        {"drawn_at", 1},      {"lot_size", 1},    {"sample_count", 1},
    {"sample", 1},        {"origin", 1},        {"version", 1},     {"plan_level", 2},
    {"plan_aql", 2},      {"plan_letter", 2},   {"plan_ac", 2},     {"plan_re", 2},
    {"previous_hash", 1}, {"hash", 1},          {"item", 4},        {"lot", 4},
    {"inspector", 4},     {"plan_severity", 5}, {"resubmitted", 5}, {"plan_measure", 6},
    {"classes", 6},       {"plan_double", 8},   {"second_of", 8},   {"account", 9}};
static_assert(std::size(kDraws) == columns::kDrawColumns);

constexpr Column kResults[] = {
    {"number", 4},       {"draw_number", 4},   {"judged_at", 4},   {"nonconforming", 4},
    {"marked", 4},       {"verdict", 4},       {"plan_level", 4},  {"plan_aql", 4},
    {"plan_letter", 4},  {"plan_ac", 4},       {"plan_re", 4},     {"item", 4},
    {"lot", 4},          {"inspector", 4},     {"reason", 4},      {"remark", 4},
    {"version", 4},      {"previous_hash", 4}, {"hash", 4},        {"plan_severity", 5},
    {"plan_measure", 6}, {"counts", 6},        {"plan_double", 8}, {"first_count", 8},
    {"account", 9}};
static_assert(std::size(kResults) == columns::kResultColumns);

constexpr Column kDecisions[] = {
    {"number", 5},   {"decided_at", 5}, {"item", 5},   {"level", 5},   {"aql", 5},
    {"decision", 5}, {"inspector", 5},  {"reason", 5}, {"version", 5}, {"previous_hash", 5},
    {"hash", 5},     {"class", 6},      {"account", 9}};
static_assert(std::size(kDecisions) == columns::kDecisionColumns);

constexpr Column kItems[] = {
    {"number", 7},   {"defined_at", 7},    {"code", 7},      {"name", 7},
    {"drawing", 7},  {"revision", 7},      {"level", 7},     {"classes", 7},
    {"sampling", 7}, {"inspections", 7},   {"inspector", 7}, {"reason", 7},
    {"version", 7},  {"previous_hash", 7}, {"hash", 7},      {"account", 9}};
static_assert(std::size(kItems) == columns::kItemColumns);

constexpr Column kSignatures[] = {{"number", 10},     {"signed_at", 10}, {"entry_number", 10},
                                  {"entry_hash", 10}, {"meaning", 10},   {"signer", 10},
                                  {"name", 10},       {"version", 10},   {"previous_hash", 10},
                                  {"hash", 10},       {"account", 10}};
static_assert(std::size(kSignatures) == columns::kSignatureColumns);

struct TableLayout {
    std::string_view name;
    int since;
    std::span<const Column> columns;
    int hash;
};

constexpr TableLayout kTables[] = {{"draws", 1, kDraws, columns::kHash},
                                   {"results", 4, kResults, columns::kResultHash},
                                   {"decisions", 5, kDecisions, columns::kDecisionHash},
                                   {"items", 7, kItems, columns::kItemHash},
                                   {"signatures", 10, kSignatures, columns::kSignatureHash}};

const TableLayout& LayoutOf(Table table) {
    return kTables[static_cast<int>(table)];
}

}  // namespace

std::span<const char* const> MigrationStep(int step) {
    assert(step >= 0 && step < kSchemaVersion);
    return kSteps[step];
}

std::string_view TableName(Table table) {
    return LayoutOf(table).name;
}

int TableSince(Table table) {
    return LayoutOf(table).since;
}

std::span<const Column> Columns(Table table) {
    return LayoutOf(table).columns;
}

int HashColumn(Table table) {
    return LayoutOf(table).hash;
}

std::string ColumnList(Table table, int schemaVersion, std::string_view prefix) {
    std::string list;
    for (const Column& column : Columns(table)) {
        if (!list.empty()) list += ", ";
        if (column.since > schemaVersion) {
            list += "NULL";
        } else {
            list.append(prefix).append(column.name);
        }
    }
    return list;
}

std::string EntryQuery(int schemaVersion, std::string_view where) {
    std::string query;
    for (const Table table :
         {Table::kDraws, Table::kResults, Table::kDecisions, Table::kItems, Table::kSignatures}) {
        if (TableSince(table) > schemaVersion) continue;
        if (!query.empty()) query += " UNION ALL ";
        query.append("SELECT number, hash FROM ").append(TableName(table)).append(where);
    }
    return query;
}

std::string InsertStatement(Table table) {
    std::string places;
    for (std::size_t i = 0; i < Columns(table).size(); ++i) places += i == 0 ? "?" : ", ?";
    return "INSERT INTO " + std::string(TableName(table)) + " (" +
           ColumnList(table, kSchemaVersion) + ") VALUES (" + places + ")";
}

}  // namespace records::plain

#pragma once

// The rows of a query run straight on SQLite's own handle beneath a Qt connection, each as cells:
// the chain's check reads every record, and a QVariant for each of its columns was most of the
// check's cost.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <span>
#include <vector>

#include "records/checked_row.h"

struct sqlite3;
struct sqlite3_stmt;

namespace records {

class EntryRows final {
public:
    EntryRows(const QSqlDatabase& database, const QString& query);
    ~EntryRows();
    EntryRows(const EntryRows&) = delete;
    EntryRows& operator=(const EntryRows&) = delete;

    // Runs the query again from the start with each placeholder bound to `value`; a read
    // transaction lasts from here until the rows run out.
    void Start(qint64 value);
    // The next row, or false once there are none or on an error (then Error() says which).
    bool Next();
    std::span<const Cell> Row() const { return cells_; }
    const QSqlError& Error() const { return error_; }

private:
    void Fail();

    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<Cell> cells_;
    QSqlError error_;
};

}  // namespace records

/*
 * Steps through a query's rows on the raw sqlite3 handle of a Qt connection, reading the columns
 * of each row into one set of cells that the next row overwrites. The constructor prepares the
 * statement, Start rewinds and binds it, and Next is then called until it returns false. A failure
 * in the constructor or in Next is kept in error_, and Next returns false from then on.
 */
#include "records/entry_rows.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>

namespace records {

namespace {

// Qt's SQLite driver hands out the sqlite3 connection it holds (QSqlDriver::handle); it is
// linked to the same libsqlite3 as this library.
sqlite3* HandleOf(const QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    // The type name is compared before the cast, which checks nothing itself. constData() points
    // at the stored pointer, hence the extra level below.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

EntryRows::EntryRows(const QSqlDatabase& database, const QString& query)
    : handle_(HandleOf(database)) {
    if (handle_ == nullptr) {
        error_ = QSqlError(QStringLiteral("SQLite のハンドルがありません"), {},
                           QSqlError::ConnectionError);
        return;
    }
    const QByteArray text = query.toUtf8();
    if (sqlite3_prepare_v2(handle_, text.constData(), static_cast<int>(text.size()), &statement_,
                           nullptr) != SQLITE_OK) {
        Fail();
        return;
    }
    // An empty query prepares as SQLITE_OK with a null statement: there are then no cells, Start
    // does nothing and Next returns false without an error.
    cells_.resize(static_cast<std::size_t>(sqlite3_column_count(statement_)));
}

EntryRows::~EntryRows() {
    sqlite3_finalize(statement_);
}

void EntryRows::Fail() {
    error_ =
        QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle_)), QSqlError::StatementError,
                  QString::number(sqlite3_extended_errcode(handle_)));
}

void EntryRows::Start(qint64 value) {
    if (statement_ == nullptr) return;
    // A statement in the middle of its rows refuses new bindings, so the reset comes first.
    // Placeholders count from 1.
    sqlite3_reset(statement_);
    for (int placeholder = 1; placeholder <= sqlite3_bind_parameter_count(statement_);
         ++placeholder) {
        sqlite3_bind_int64(statement_, placeholder, value);
    }
}

bool EntryRows::Next() {
    if (statement_ == nullptr || error_.isValid()) return false;
    const int stepped = sqlite3_step(statement_);
    if (stepped != SQLITE_ROW) {
        // Fail reads the connection's latest error, so it runs before the reset.
        if (stepped != SQLITE_DONE) Fail();
        sqlite3_reset(statement_);  // ends the read, so that appends get in
        return false;
    }
    for (int column = 0; column < static_cast<int>(cells_.size()); ++column) {
        Cell& cell = cells_[static_cast<std::size_t>(column)];
        switch (sqlite3_column_type(statement_, column)) {
            case SQLITE_NULL:
                cell = {};
                continue;
            case SQLITE_INTEGER:
                cell = {Cell::Type::kInteger, sqlite3_column_int64(statement_, column), {}};
                continue;
            case SQLITE_TEXT: {
                // The text first: reading it as a number after leaves its bytes where they are.
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
                const auto size =
                    static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
                cell = {Cell::Type::kText, sqlite3_column_int64(statement_, column), {text, size}};
                continue;
            }
            // Reals and blobs keep only SQLite's integer conversion: 2.5 gives 2.
            default:
                cell = {Cell::Type::kOther, sqlite3_column_int64(statement_, column), {}};
        }
    }
    return true;
}

}  // namespace records

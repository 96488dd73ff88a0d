#pragma once

// SQLite's C interface held by RAII: a connection opened by the store's path, and a statement.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace records::plain {

class Connection final {
public:
    Connection(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(db_, 10000);
        open_ = true;
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }
    bool IsOpen() const { return open_; }

private:
    sqlite3* db_ = nullptr;
    bool open_ = false;
};

inline bool Run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

class Statement final {
public:
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    // SQLITE_ROW, SQLITE_DONE, or an error; a statement that did not compile is an error too.
    int Step() const { return statement_ == nullptr ? SQLITE_ERROR : sqlite3_step(statement_); }
    std::string_view Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text == nullptr
                   ? std::string_view()
                   : std::string_view(
                         text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // Bound at `at` (from 1), kept by the caller until the statement has run.
    bool BindText(int at, std::string_view text) const {
        return sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    }
    bool BindInteger(int at, std::int64_t value) const {
        return sqlite3_bind_int64(statement_, at, value) == SQLITE_OK;
    }
    bool BindNull(int at) const { return sqlite3_bind_null(statement_, at) == SQLITE_OK; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace records::plain

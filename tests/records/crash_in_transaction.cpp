// Stops as a writer killed inside its transaction does: its first pages already written to the
// store named on the command line, its journal left hot beside it. Exit 0 once it is so.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char* argv[]) {
    sqlite3* db = nullptr;
    if (argc != 2 || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    // A cache of one page spills each page it changes into the file before the commit.
    const char* statements =
        "PRAGMA cache_size=1; BEGIN IMMEDIATE; CREATE TABLE scratch (x); "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO scratch SELECT randomblob(2000) FROM n; "
        "UPDATE draws SET sample = sample || ' ';";
    if (sqlite3_exec(db, statements, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 3;
    }
    _exit(0);  // no rollback, no close: the journal stays, and the file holds half a transaction
}

#pragma once

// The one writer of the chain: an entry appended to the store in one transaction, and then read
// back from the file under its name and the head moved on to it. The record store (records/
// record_store.h) writes through it on its own connection, and tolbek-draw's quick path on one
// of SQLite alone.
//
// The transaction: the rollback journal and synced commits; BEGIN IMMEDIATE, so that writers of
// several processes take turns and numbers stay unique; the schema checked (a newer one is never
// written, another program's database never taken for a store) and brought up to date; the
// whole file checked where something else wrote it since its head; the newest entry read, and
// records missing from the end refused; the entry inserted with the hash before it; COMMIT.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/expected.h"
#include "records/plain/hashed_text.h"
#include "records/plain/schema.h"
#include "records/plain/store_guard.h"

namespace records::plain {

// Why nothing was written, for the caller to put in words.
struct NotWritten {
    enum class Why {
        kHandedOver,      // a store only the record store may change (AppendRules::mayUpgrade)
        kSql,             // SQLite failed: `detail` and `code` say how
        kNewerSchema,     // `number` is the store's version
        kNotAStore,       // another program's database
        kDamaged,         // `detail` is what the check found
        kRecordsMissing,  // `number` is the number the entry would have had
        kRefused,         // the writer's own reason, in `detail`
    };
    Why why = Why::kSql;
    std::string detail;
    int code = 0;
    std::int64_t number = 0;
};

// NotWritten of SQLite's last error on `db`.
NotWritten SqlFailure(sqlite3* db);

// Inserts the entry's row, and keeps its number and hash for reading it back.
class EntryInsert final {
public:
    EntryInsert(sqlite3* db, std::int64_t number) : db_(db), number_(number) {}
    // The row of `table`, its cells in columns.h's order, its hash among them.
    core::Expected<void, NotWritten> operator()(Table table, std::span<const Cell> row);
    const std::string& Hash() const { return hash_; }

private:
    sqlite3* db_;
    std::int64_t number_;
    std::string hash_;
};

// Makes the entry numbered `number` after `previous` (a hash), and inserts it.
using EntryWriter = std::function<core::Expected<void, NotWritten>(
    std::int64_t number, const std::string& previous, EntryInsert& insert)>;

struct AppendRules {
    // Whether the store may be changed around the entry: its journal mode set, its schema built
    // or upgraded. Without, such a store is handed over untouched.
    bool mayUpgrade = true;
    std::string replaced;  // where a damaged store went that this one replaces, and when
    std::string movedAt;
};

struct Written {
    Head entry;  // its number and hash
    // The COMMIT failed, which it may do after the entry reached the file (the journal removed
    // under it): the entry may or may not be there.
    std::optional<NotWritten> commitFailed;
};

// Appends to the store on `db` (opened on `path`, which `head` is the head of), in one
// transaction; rolled back whenever nothing is written.
core::Expected<Written, NotWritten> AppendEntry(sqlite3* db, const std::string& path,
                                                const std::optional<Head>& head,
                                                const AppendRules& rules, const EntryWriter& write);

struct Settled {
    enum class Outcome {
        kRecorded,      // there, and the head moved on; `message` what else the user must hear
        kNotWritten,    // the COMMIT failed and left nothing: the entry may be written again
        kNotConfirmed,  // `message` says why it cannot be told to be there
    };
    Outcome outcome = Outcome::kNotConfirmed;
    std::string message;
};

// The entry read back from the file under its name, from a connection of its own: a file moved,
// removed or replaced while it was written does not hold it there. An entry recorded is neither
// denied nor written again.
Settled Settle(const std::string& path, const Written& written);

// What is said of an entry written and not found, of one that cannot be told, and of a head
// that could not move on.
std::string NotFoundWhereWritten(std::int64_t number, const std::string& path);
std::string NotConfirmed(std::int64_t number, const std::string& path);
std::string HeadNotAdvanced(std::int64_t number, const std::string& why);

}  // namespace records::plain

#include "records/plain/append_entry.h"

#include <cassert>
#include <chrono>
#include <thread>

#include "records/plain/columns.h"
#include "records/plain/connection.h"
#include "records/plain/files.h"

namespace records::plain {

namespace {

NotWritten Because(NotWritten::Why why, std::string detail = {}, std::int64_t number = 0) {
    return NotWritten{why, std::move(detail), 0, number};
}

// Rolls back unless committed.
class Transaction final {
public:
    explicit Transaction(sqlite3* db) : db_(db) {}
    ~Transaction() {
        if (!done_) Run(db_, "ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    std::optional<NotWritten> Commit() {
        done_ = true;
        if (Run(db_, "COMMIT")) return std::nullopt;
        const NotWritten failed = SqlFailure(db_);
        Run(db_, "ROLLBACK");
        return failed;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// Leaves a WAL an earlier version left for the rollback journal; that needs the file to itself,
// which the busy timeout does not wait for.
core::Expected<void, NotWritten> JournalToDelete(sqlite3* db) {
    for (int waited = 0;; waited += 5) {
        const Statement mode(db, "PRAGMA journal_mode=DELETE");
        const int step = mode.Step();
        if (step == SQLITE_ROW && mode.Text(0) == "delete") return {};
        if ((sqlite3_errcode(db) & 0xff) != SQLITE_BUSY || waited > 10000)
            return core::Unexpected{SqlFailure(db)};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct Schema {
    int version = 0;
    int tables = 0;  // another program's database has some at version 0
    bool journalDeleted = false;
};

// In one statement, so that all come from one moment: a store created meanwhile is not taken for
// another program's database.
std::optional<Schema> SchemaOf(sqlite3* db) {
    const Statement schema(db,
                           "SELECT (SELECT user_version FROM pragma_user_version), (SELECT "
                           "count(*) FROM sqlite_master), (SELECT journal_mode FROM "
                           "pragma_journal_mode)");
    if (schema.Step() != SQLITE_ROW) return std::nullopt;
    return Schema{static_cast<int>(schema.Integer(0)), static_cast<int>(schema.Integer(1)),
                  schema.Text(2) == "delete"};
}

// The schema brought to kSchemaVersion, with what is not a step of it.
core::Expected<void, NotWritten> Upgrade(sqlite3* db, int from) {
    for (int step = from; step < kSchemaVersion; ++step) {
        for (const char* statement : MigrationStep(step)) {
            if (!Run(db, statement)) return core::Unexpected{SqlFailure(db)};
        }
    }
    if (!Run(db, kItemIndex)) return core::Unexpected{SqlFailure(db)};
    if (from != kSchemaVersion &&
        !Run(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()))
        return core::Unexpected{SqlFailure(db)};
    return {};
}

core::Expected<void, NotWritten> RememberReplaced(sqlite3* db, const AppendRules& rules) {
    if (rules.replaced.empty()) return {};
    const Statement insert(db, "INSERT INTO earlier_stores VALUES (?, ?)");
    if (insert.get() == nullptr || !insert.BindText(1, rules.movedAt) ||
        !insert.BindText(2, rules.replaced) || insert.Step() != SQLITE_DONE)
        return core::Unexpected{SqlFailure(db)};
    return {};
}

// Whether the entry is in the file under its name, from a connection of its own; nothing when
// that cannot be told.
std::optional<bool> Holds(const std::string& path, const Head& written, int flags) {
    const auto found = files::Look(path);
    if (found && found->kind == files::Kind::kNone) return false;  // moved or removed
    const Connection reader(path, flags);
    if (!reader.IsOpen()) return std::nullopt;
    const Statement entry(reader.get(), EntryQuery(kSchemaVersion, " WHERE number = ?1").c_str());
    if (entry.get() == nullptr || !entry.BindInteger(1, written.number)) return std::nullopt;
    const int step = entry.Step();
    if (step == SQLITE_DONE) return false;
    if (step != SQLITE_ROW) return std::nullopt;
    return entry.Text(1) == written.hash;
}

}  // namespace

NotWritten SqlFailure(sqlite3* db) {
    const char* message = sqlite3_errmsg(db);
    return NotWritten{NotWritten::Why::kSql, message == nullptr ? "" : message,
                      sqlite3_extended_errcode(db), 0};
}

core::Expected<void, NotWritten> EntryInsert::operator()(Table table, std::span<const Cell> row) {
    const Statement insert(db_, InsertStatement(table).c_str());
    if (insert.get() == nullptr) return core::Unexpected{SqlFailure(db_)};
    for (std::size_t column = 0; column < row.size(); ++column) {
        const Cell& cell = row[column];
        const int at = static_cast<int>(column) + 1;
        const bool bound = cell.type == Cell::Type::kInteger ? insert.BindInteger(at, cell.integer)
                           : cell.type == Cell::Type::kText  ? insert.BindText(at, cell.text)
                                                             : insert.BindNull(at);
        if (!bound) return core::Unexpected{SqlFailure(db_)};
    }
    if (insert.Step() != SQLITE_DONE) return core::Unexpected{SqlFailure(db_)};
    hash_ = std::string(row[static_cast<std::size_t>(HashColumn(table))].text);
    // The entry takes the number the transaction found free, and a hash of its own.
    assert(row[columns::kNumber].type == Cell::Type::kInteger &&
           row[columns::kNumber].integer == number_);
    assert(hash_.size() == 64);
    return {};
}

core::Expected<Written, NotWritten> AppendEntry(sqlite3* db, const std::string& path,
                                                const std::optional<Head>& head,
                                                const AppendRules& rules,
                                                const EntryWriter& write) {
    using Why = NotWritten::Why;
    const auto failure = [db] { return core::Unexpected{SqlFailure(db)}; };
    if (rules.mayUpgrade) {
        if (auto journal = JournalToDelete(db); !journal) return core::Unexpected{journal.error()};
    }
    if (!Run(db, "PRAGMA synchronous=EXTRA") || !Run(db, "BEGIN IMMEDIATE")) return failure();
    Transaction transaction(db);
    const std::optional<Schema> schema = SchemaOf(db);
    if (!schema) return failure();
    const int version = schema->version;
    if (version > kSchemaVersion) return core::Unexpected{Because(Why::kNewerSchema, {}, version)};
    if (version == 0 && schema->tables != 0) return core::Unexpected{Because(Why::kNotAStore)};
    if (!rules.mayUpgrade && (version != kSchemaVersion || !schema->journalDeleted))
        return core::Unexpected{Because(Why::kHandedOver)};
    // A file written by something else since its last entry (a page overwritten, a journal
    // rolled back) is checked whole: damage inside would otherwise go on taking entries.
    if (version != 0 && (!head || head->stamp != FileStamp(path))) {
        const Statement check(db, "PRAGMA quick_check");
        if (check.Step() != SQLITE_ROW) return failure();
        if (check.Text(0) != "ok")
            return core::Unexpected{Because(Why::kDamaged, std::string(check.Text(0)))};
    }
    if (rules.mayUpgrade) {
        if (auto upgraded = Upgrade(db, version); !upgraded)
            return core::Unexpected{upgraded.error()};
    }
    if (auto remembered = RememberReplaced(db, rules); !remembered)
        return core::Unexpected{remembered.error()};
    std::int64_t number = 1;
    std::string previous(64, '0');
    {
        const Statement newest(
            db, (EntryQuery(kSchemaVersion, {}) + " ORDER BY number DESC LIMIT 1").c_str());
        const int step = newest.Step();
        if (step == SQLITE_ROW) {
            number = newest.Integer(0) + 1;
            previous = newest.Text(1);
        } else if (step != SQLITE_DONE) {
            return failure();
        } else if (!rules.mayUpgrade) {
            return core::Unexpected{Because(Why::kHandedOver)};  // a store the record store begins
        }
    }
    // Records removed from the end are not covered over by new ones with their numbers.
    if (head && head->number >= number)
        return core::Unexpected{Because(Why::kRecordsMissing, {}, number)};
    EntryInsert insert(db, number);
    if (auto written = write(number, previous, insert); !written)
        return core::Unexpected{written.error()};
    return Written{{number, insert.Hash(), {}}, transaction.Commit()};
}

Settled Settle(const std::string& path, const Written& written) {
    assert(written.entry.number >= 1 && written.entry.hash.size() == 64);
    // Read-only first, as a reader would; where that cannot tell, a connection that may write
    // rolls back what an interrupted writer left, and waits its turn behind the others.
    std::optional<bool> there = Holds(path, written.entry, SQLITE_OPEN_READONLY);
    if (!there) there = Holds(path, written.entry, SQLITE_OPEN_READWRITE);
    const std::int64_t number = written.entry.number;
    if (written.commitFailed && there == false) return {Settled::Outcome::kNotWritten, {}};
    if (!there) return {Settled::Outcome::kNotConfirmed, NotConfirmed(number, path)};
    if (!*there) return {Settled::Outcome::kNotConfirmed, NotFoundWhereWritten(number, path)};
    Head head = written.entry;
    head.stamp = FileStamp(path);
    if (const auto advanced = HeadFile(path).Advance(head); !advanced)
        return {Settled::Outcome::kRecorded, HeadNotAdvanced(number, advanced.error())};
    return {Settled::Outcome::kRecorded, {}};
}

std::string NotFoundWhereWritten(std::int64_t number, const std::string& path) {
    return "記録 " + std::to_string(number) + " を書いたはずの記録ファイル " + path +
           " に、その記録が見つかりません（書いている間にファイルが移されたか消された疑い）";
}

std::string NotConfirmed(std::int64_t number, const std::string& path) {
    return "記録 " + std::to_string(number) + " を記録ファイル " + path +
           " に書きましたが、書けたかどうかを読み返して確かめられません（履歴か tolbek-draw "
           "--show " +
           std::to_string(number) + " で確かめてください）";
}

std::string HeadNotAdvanced(std::int64_t number, const std::string& why) {
    return "記録 " + std::to_string(number) + " は記録しましたが、末尾を確かめるための" + why;
}

}  // namespace records::plain

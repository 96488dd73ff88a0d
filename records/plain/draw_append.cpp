#include "records/plain/draw_append.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "records/plain/columns.h"
#include "records/plain/hashed_text.h"
#include "records/plain/store_guard.h"

namespace records::plain {

namespace {

using namespace columns;

// The schema version the record store's migrations end at; a store of any other is handed over.
constexpr int kSchemaVersion = 5;
constexpr char kInsert[] =
    "INSERT INTO draws (number, drawn_at, lot_size, sample_count, sample, origin, version, "
    "plan_level, plan_aql, plan_letter, plan_ac, plan_re, previous_hash, hash, item, lot, "
    "inspector, plan_severity, resubmitted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?)";
constexpr char kNewestEntry[] =
    "SELECT number, hash FROM draws UNION ALL SELECT number, hash FROM results UNION ALL SELECT "
    "number, hash FROM decisions ORDER BY number DESC LIMIT 1";
constexpr char kEntryHash[] =
    "SELECT hash FROM draws WHERE number = ?1 UNION ALL SELECT hash FROM results WHERE number = "
    "?1 UNION ALL SELECT hash FROM decisions WHERE number = ?1";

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
    bool Run(const char* sql) const {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
    bool open_ = false;
};

class Statement final {
public:
    Statement(const Connection& connection, const char* sql) {
        sqlite3_prepare_v2(connection.get(), sql, -1, &statement_, nullptr);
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

private:
    sqlite3_stmt* statement_ = nullptr;
};

// A clean absolute path, as Qt gives the folders from the environment; nothing else is trusted.
bool IsPlainFolder(const char* path) {
    if (path == nullptr || path[0] != '/') return false;
    const std::string_view text(path);
    return text.size() > 1 && !text.ends_with('/') && text.find("//") == std::string_view::npos &&
           text.find("/./") == std::string_view::npos &&
           text.find("/../") == std::string_view::npos && !text.ends_with("/.") &&
           !text.ends_with("/..");
}

// The draw's row, in the draws table's column order, its hash left NULL.
class DrawRow final {
public:
    DrawRow(std::int64_t number, const CommandLineDraw& draw, std::string_view previous)
        : moment_(LocalMomentText(draw.drawnAt)) {
        for (const std::int16_t item : draw.sample) {
            if (!sample_.empty()) sample_ += ' ';
            sample_ += std::to_string(item);
        }
        Integer(kNumber, number);
        Text(kDrawnAt, moment_);
        Integer(kLotSize, draw.lotSize);
        Integer(kSampleCount, draw.sampleCount);
        Text(kSample, sample_);
        Text(kOrigin, "command line");
        Text(kVersion, TOLBEK_VERSION);
        if (draw.plan) {
            letter_ = draw.plan->letter;
            Text(kPlanLevel, draw.plan->level);
            Text(kPlanAql, draw.plan->aql);
            Text(kPlanLetter, std::string_view(&letter_, 1));
            Integer(kPlanAc, draw.plan->acceptance);
            Integer(kPlanRe, draw.plan->rejection);
            if (draw.plan->severity != core::Severity::kNormal)
                Text(kPlanSeverity, core::SeverityName(draw.plan->severity));
        }
        Text(kPreviousHash, previous);
        for (const auto& [column, text] :
             {std::pair{kItem, draw.item}, {kLot, draw.lot}, {kInspector, draw.inspector}}) {
            if (!text.empty()) Text(column, text);
        }
        if (draw.resubmitted) Integer(kResubmitted, 1);
        hash_ = Sha256Hex(DrawText(cells_));
        Text(kHash, hash_);
    }
    const std::string& Hash() const { return hash_; }
    bool Bind(const Statement& insert) const {
        for (int column = 0; column < kDrawColumns; ++column) {
            const Cell& cell = cells_[static_cast<std::size_t>(column)];
            const int at = column + 1;
            const int bound =
                cell.type == Cell::Type::kInteger
                    ? sqlite3_bind_int64(insert.get(), at, cell.integer)
                : cell.type == Cell::Type::kText
                    ? sqlite3_bind_text(insert.get(), at, cell.text.data(),
                                        static_cast<int>(cell.text.size()), SQLITE_STATIC)
                    : sqlite3_bind_null(insert.get(), at);
            if (bound != SQLITE_OK) return false;
        }
        return true;
    }

private:
    void Integer(int column, std::int64_t value) {
        cells_[static_cast<std::size_t>(column)] = {Cell::Type::kInteger, value, {}};
    }
    void Text(int column, std::string_view text) {
        cells_[static_cast<std::size_t>(column)] = {Cell::Type::kText, 0, text};
    }

    std::string moment_;
    std::string sample_;
    std::string hash_;
    char letter_ = 'A';
    std::array<Cell, kDrawColumns> cells_{};
};

// The store as the record store leaves it: a database of the newest schema with a rollback
// journal that lives only for the commit, and no file beside it but its head.
bool IsOrdinaryStore(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return false;
    for (const char* beside : {"-journal", "-wal", "-shm"}) {
        if (::lstat((path + beside).c_str(), &info) == 0 || errno != ENOENT) return false;
    }
    return UnsafeStoreReason(path, Use::kWrite).empty();
}

enum class Committed { kNotWritten, kYes, kInDoubt };

// Appends and commits. Not written: nothing was, and the record store is to do it. In doubt: the
// COMMIT failed, which it may do after the entry reached the file (the journal removed under it).
Committed Commit(const std::string& path, const Connection& store, const CommandLineDraw& draw,
                 const std::optional<Head>& head, Head& written) {
    if (!store.Run("PRAGMA synchronous=EXTRA") || !store.Run("BEGIN IMMEDIATE"))
        return Committed::kNotWritten;
    {
        const Statement mode(store,
                             "SELECT (SELECT journal_mode FROM pragma_journal_mode), (SELECT "
                             "user_version FROM pragma_user_version)");
        if (mode.Step() != SQLITE_ROW || mode.Text(0) != "delete" ||
            sqlite3_column_int(mode.get(), 1) != kSchemaVersion)
            return Committed::kNotWritten;
        // Damage found inside is the record store's to move aside.
        if (!head || head->stamp != FileStamp(path)) {
            const Statement check(store, "PRAGMA quick_check");
            if (check.Step() != SQLITE_ROW || check.Text(0) != "ok") return Committed::kNotWritten;
        }
        // A store without entries is one the record store begins.
        const Statement newest(store, kNewestEntry);
        if (newest.Step() != SQLITE_ROW) return Committed::kNotWritten;
        written.number = sqlite3_column_int64(newest.get(), 0) + 1;
        const std::string previous(newest.Text(1));
        // Records missing from the end are the record store's to report.
        if (head && head->number >= written.number) return Committed::kNotWritten;
        const DrawRow row(written.number, draw, previous);
        const Statement insert(store, kInsert);
        if (insert.get() == nullptr || !row.Bind(insert) || insert.Step() != SQLITE_DONE)
            return Committed::kNotWritten;
        written.hash = row.Hash();
    }
    return store.Run("COMMIT") ? Committed::kYes : Committed::kInDoubt;
}

// Whether the entry is in the file under its name, from a connection of its own; nothing when
// that cannot be told.
std::optional<bool> Holds(const std::string& path, const Head& written, int flags) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return false;  // moved or removed
    const Connection reader(path, flags);
    if (!reader.IsOpen()) return std::nullopt;
    const Statement entry(reader, kEntryHash);
    if (entry.get() == nullptr || sqlite3_bind_int64(entry.get(), 1, written.number) != SQLITE_OK)
        return std::nullopt;
    const int step = entry.Step();
    if (step == SQLITE_DONE) return false;
    if (step != SQLITE_ROW) return std::nullopt;
    return entry.Text(0) == written.hash;
}

}  // namespace

std::optional<bool> EntryIsThere(const std::string& path, std::int64_t number,
                                 const std::string& hash) {
    const Head written{number, hash, {}};
    // Read-only first, as a reader would; where that cannot tell, a connection that may write
    // rolls back what an interrupted writer left, and waits its turn behind the others.
    const std::optional<bool> read = Holds(path, written, SQLITE_OPEN_READONLY);
    return read ? read : Holds(path, written, SQLITE_OPEN_READWRITE);
}

DrawAppended AppendCommandLineDraw(const std::string& path, const CommandLineDraw& draw) {
    DrawAppended appended;
    if (!IsOrdinaryStore(path)) return appended;
    std::string error;
    const std::optional<Head> head = HeadFile(path).Read(error);
    if (!error.empty()) return appended;
    Head written;
    Committed committed = Committed::kNotWritten;
    {
        const Connection store(path, SQLITE_OPEN_READWRITE);
        if (!store.IsOpen()) return appended;
        committed = Commit(path, store, draw, head, written);
        if (committed != Committed::kYes) store.Run("ROLLBACK");
    }
    if (committed == Committed::kNotWritten) return appended;
    appended.number = written.number;
    const std::optional<bool> there = EntryIsThere(path, written.number, written.hash);
    // A failed COMMIT that left nothing is the record store's to retry; an entry that may be
    // there is never written twice.
    if (committed == Committed::kInDoubt && there == false) return DrawAppended{};
    if (there != true) {
        appended.outcome = DrawAppended::Outcome::kNotConfirmed;
        appended.message =
            there ? NotFoundWhereWritten(written.number, path) : NotConfirmed(written.number, path);
        return appended;
    }
    appended.outcome = DrawAppended::Outcome::kRecorded;
    written.stamp = FileStamp(path);
    if (!HeadFile(path).Advance(written, error))
        appended.message = HeadNotAdvanced(written.number, error);
    return appended;
}

std::optional<std::string> CommandLineStorePath() {
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] != '\0') {
        if (!IsPlainFolder(data)) return std::nullopt;
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!IsPlainFolder(home)) return std::nullopt;
        folder = std::string(home) + "/.local/share";
    }
    return folder + "/tolbek/records.sqlite3";
}

std::string LocalMomentText(std::int64_t secondsSinceEpoch) {
    const std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&moment, &local);
    const long offset = local.tm_gmtoff;
    const long magnitude = std::labs(offset);
    char text[40];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', magnitude / 3600,
                               magnitude / 60 % 60);
    if (magnitude % 60 != 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                ":%02ld", magnitude % 60);
    return std::string(text, static_cast<std::size_t>(length));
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

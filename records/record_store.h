#pragma once

// The record store: one SQLite file per user that keeps every draw, each record chained to the
// one before it by SHA-256 (see draw_record.h), so that a changed, deleted or reordered record
// is found by Verify.
//
// The file is opened on first use and created only by the first Append; reading a store that
// does not exist yet finds no records and writes nothing. Appends from several processes at once
// (the input window and command-line draws) are serialised by SQLite: each takes the write lock
// first (BEGIN IMMEDIATE, waiting up to a busy timeout), so numbers stay unique and the chain
// whole. Each commit is synced before Append returns (WAL, synchronous=FULL).
//
// A file that is not a store (not a database, or another program's database, or damaged) is moved
// aside under a new name, never deleted or overwritten, and a new store is started. A store of a
// newer schema is left alone and nothing is recorded in it. Errors come back as Japanese text for
// the user.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "records/draw_record.h"

class QSqlDatabase;
class QSqlQuery;

namespace records {

struct Appended {
    std::optional<Record> record;  // nothing when the draw was not recorded
    QString error;                 // why not
    QString movedAside;            // where a damaged file went, when one was moved
};

struct Verification {
    qint64 count = 0;                // records read
    std::optional<qint64> firstBad;  // the first record that does not hold
    QString error;                   // the store could not be read at all
    bool Holds() const { return !firstBad && error.isEmpty(); }
};

class RecordStore final {
public:
    explicit RecordStore(QString path);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // records.sqlite3 in the per-user data folder of the application "tolbek".
    static QString DefaultPath();
    const QString& Path() const { return path_; }

    Appended Append(const Draw& draw);
    // Newest first; offset 0 is the newest record.
    std::vector<Record> Newest(qint64 offset, qint64 count);
    std::optional<Record> Fetch(qint64 number);
    // The newest record's number, which is the count of records while the chain holds; found
    // at once however large the store.
    qint64 NewestNumber();
    // Walks the whole chain; `stop`, asked now and then, ends the walk early (count is then short).
    Verification Verify(const std::function<bool()>& stop = [] { return false; });
    // Why the last read found nothing; empty when it simply found no records.
    const QString& Error() const { return error_; }

private:
    enum class Mode { kRead, kWrite };
    bool Open(Mode mode);
    bool Connect();
    bool Migrate();
    void Close();
    bool MoveAside();
    QSqlDatabase Database() const;
    std::vector<Record> Select(const QString& where, const QVariantList& values);
    std::optional<Record> TryAppend(const Draw& draw);

    QString path_;
    QString connection_;
    bool open_ = false;
    QString error_;
    QString movedAside_;
};

}  // namespace records

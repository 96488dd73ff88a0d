#pragma once

// The record store: one SQLite file per user that keeps every draw, each record chained to the
// one before it by SHA-256 (see draw_record.h), so that a changed, deleted or reordered record
// is found by Verify, and a head file beside it (see store_files.h) for the records at its end.
//
// What it promises:
// - A committed draw is in the database file itself when Append returns: a rollback journal
//   that lives only for the commit, synced (synchronous=EXTRA, the folder too), so no side file
//   holds records and none is left behind; nothing is mapped into memory that another process
//   could truncate.
// - Each operation opens the file by its path and closes it at its end, so a file that was
//   removed or replaced meanwhile is never written through an old descriptor; after each commit
//   the record is read back from the file under its name.
// - Appends from several processes at once are serialised by SQLite (BEGIN IMMEDIATE, waiting up
//   to a busy timeout), so numbers stay unique and the chain whole.
// - Reading never writes: it opens read-only, creates nothing, moves nothing and follows no
//   symbolic link. A store that is damaged, another user's or open to others is reported as such.
// - Only an Append moves a damaged file aside, under a new name, never deleting it; the new store
//   keeps where it went. A store of a newer schema is left alone and nothing is recorded in it.
//
// Errors come back as Japanese text for the user.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "records/chain_check.h"
#include "records/draw_record.h"

namespace records {

struct Appended {
    std::optional<Record> record;  // nothing when the draw was not recorded
    QString error;                 // why not
    QString movedAside;            // where a damaged file went, when one was moved
    QString notice;                // what else the user must hear, though the draw is recorded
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
    // How many records there are, counted, whatever their numbers say.
    qint64 Count();
    // Walks the whole chain; `stop`, asked now and then, ends the walk early (count is then short).
    Verification Verify(const std::function<bool()>& stop = [] { return false; });
    // Where damaged stores went that this one replaced, with when.
    QStringList EarlierStores();
    // A consistent copy of the store in `target`, synced; the head it copied, or nothing and why.
    std::optional<Head> Backup(const QString& target);
    // Why the last operation failed; empty when it simply found no records.
    const QString& Error() const { return error_; }

private:
    class Connection;
    struct Opened;
    Opened OpenToRead();
    QStringList EarlierStoresIn(const Opened& opened);
    std::optional<Record> TryAppend(const Draw& draw, const QString& replaced, bool& damaged);
    bool Confirm(const Record& record);

    QString path_;
    QString error_;
};

}  // namespace records

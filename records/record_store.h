#pragma once

// The record store: one SQLite file per user that keeps every draw and inspection result, each
// entry chained to the one before it by SHA-256 (see draw_record.h), so that a changed, deleted or
// reordered record is found by Verify, and a head file beside it (see store_files.h) for the
// records at its end.
//
// What it promises, and where each is kept (debug builds assert the cheap ones there):
// - A committed draw is in the database file itself when Append returns: a rollback journal
//   that lives only for the commit, synced (synchronous=EXTRA, the folder too), so no side file
//   holds records and none is left behind; nothing is mapped into memory that another process
//   could truncate. plain::AppendEntry (append_entry.h) sets the journal and the syncs;
//   plain::Settle reads the entry back.
// - Each operation opens the file by its path and closes it at its end, so a file that was
//   removed or replaced meanwhile is never written through an old descriptor; after each commit
//   the record is read back from the file under its name. OpenToRead and TryAppend each open a
//   connection of their own; plain::Settle reads back on one of its own.
// - Appends from several processes at once are serialised by SQLite (BEGIN IMMEDIATE, waiting up
//   to a busy timeout), so numbers stay unique and the chain whole: plain::AppendEntry, which
//   writes each entry with the number after the newest and the newest's hash (EntryInsert).
// - Reading never writes: it opens read-only, creates nothing, moves nothing and follows no
//   symbolic link. A store that is damaged, another user's or open to others is reported as such:
//   OpenToRead, after SafeToUse (store_files.h).
// - Only an Append moves a damaged file aside, under a new name, never deleting it; the new store
//   keeps where it went (Append(const Draw&), through MoveAside in store_files.h). A store of a
//   newer schema is left alone and nothing is recorded in it (plain::AppendEntry).
// - The head only moves forward, to an entry read back: plain::Settle, through HeadFile::Advance.
//
// Each call that can fail gives its value or why not (Fallible), as Japanese text for the user.

#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "records/chain_check.h"
#include "records/draw_record.h"
#include "records/fallible.h"
#include "records/lot_series.h"
#include "records/plain/append_entry.h"
#include "records/store_files.h"

namespace records {

// What became of an entry given to the store: recorded, or not and why, and what else the user
// must hear either way.
template <typename Entry>
struct EntryAppended {
    std::optional<Entry> record;  // nothing when the entry was not recorded
    QString error;                // why not
    // The entry itself was wrong, not the store: no such draw, d > n, a discontinued series.
    bool refused = false;
    QString notice;      // what else the user must hear, though the entry is recorded
    QString movedAside;  // where a damaged file went, when a draw's store replaced one
};
using Appended = EntryAppended<DrawRecord>;
using ResultAppended = EntryAppended<ResultRecord>;
using DecisionAppended = EntryAppended<DecisionRecord>;
using ItemAppended = EntryAppended<ItemRecord>;
using SignatureAppended = EntryAppended<SignatureRecord>;

// An entry of the chain as another system keeps it: what its hash covers, and its hash as
// stored.
struct ChainEntry {
    qint64 number = 0;
    QString kind;     // "draw", "result", "decision", "item" or "signature"
    QByteArray text;  // CanonicalText
    QString hash;
};

// Which lots to list: all by default.
struct LotFilter {
    enum class Judged { kAll, kAccepted, kRejected, kNotYet };
    QString item;  // a 品目 holding this text
    Judged judged = Judged::kAll;
    QString lotContains;  // a ロット番号 holding this text
    QString day = {};     // "2026-12-20": drawn, or decided, that day by the clock it was
    bool IsEmpty() const {
        return item.isEmpty() && judged == Judged::kAll && lotContains.isEmpty() && day.isEmpty();
    }
    // Whether the filter keeps `lot`; whether it keeps any decision: it asks for no verdict and no
    // lot number, which a decision has not; and whether it keeps `decision`.
    bool Lets(const InspectedDraw& lot) const;
    bool KeepsDecisions() const { return judged == Judged::kAll && lotContains.isEmpty(); }
    bool Lets(const SchemeDecision& decision) const;
    friend bool operator==(const LotFilter&, const LotFilter&) = default;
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

    // Rolls back what a writer stopped inside its transaction left (SQLite's hot journal), under
    // the write lock, so that what a writer reads before it writes finds the store whole; readers
    // only say they found it. Each Append does it first. Fails where the store may not be written.
    Fallible<> MendInterruptedWrite() const;
    // A draw; refused while its series is discontinued.
    Appended Append(const Draw& draw) const;
    // A result of a draw already recorded; refused when it does not fit the draw (ResultRefusal).
    ResultAppended Append(const Result& result) const;
    // A decision on a series; refused when it does not apply to the series as it stands: as
    // `shared` says, where a ledger the stations share holds the series, else as this store
    // holds it.
    DecisionAppended Append(const SchemeDecision& decision,
                            const std::optional<core::SchemeStatus>& shared = std::nullopt) const;
    // A definition of an item of the item master, new or changed; refused without who and why,
    // or where a field is not as the chain's check takes it.
    ItemAppended Append(const ItemDefinition& item) const;
    // A signature of the newest result of a draw, a decision or the newest definition of an
    // item, as its hash stands; refused for a signer who signed it so already, and for 承認 by
    // the account that made the entry or signed it 実施. Whoever signs must have proved who they
    // are just before (signing/reauthentication.h): the store cannot tell.
    SignatureAppended Append(const Signature& signature) const;

    // Each read fails only where the store cannot be read; a store not begun yet holds nothing.
    // The lots and decisions of a series, with its state.
    Fallible<Series> SeriesOf(const SeriesKey& key) const;
    // The draws, newest first; offset 0 is the newest.
    Fallible<std::vector<DrawRecord>> Newest(qint64 offset, qint64 count) const;
    // The same for lots, with their newest results, of those `filter` lets through.
    Fallible<std::vector<InspectedDraw>> Lots(qint64 offset, qint64 count,
                                              const LotFilter& filter = {}) const;
    Fallible<std::optional<DrawRecord>> Fetch(qint64 number) const;
    // The second sample drawn of the draw `number` under its double plan, if one was.
    Fallible<std::optional<DrawRecord>> SecondSampleOf(qint64 number) const;
    // The decision numbered `number`, where the entry of that number is one.
    Fallible<std::optional<DecisionRecord>> DecisionAt(qint64 number) const;
    Fallible<std::optional<ItemRecord>> ItemAt(qint64 number) const;
    Fallible<std::optional<SignatureRecord>> SignatureAt(qint64 number) const;
    // The newest definition of the item `code`, or none, of those numbered before `before`:
    // the one a draw of that number was made under; and the newest of every item, by code.
    Fallible<std::optional<ItemRecord>> ItemNamed(
        const QString& code, qint64 before = std::numeric_limits<qint64>::max()) const;
    Fallible<std::vector<ItemRecord>> Items() const;
    // Every decision, newest first; of the series of the 品目 holding `item` where it is given.
    Fallible<std::vector<DecisionRecord>> Decisions(const QString& item = {}) const;
    // Every result of a draw, oldest first: the last is the lot's, the rest what it corrected.
    Fallible<std::vector<ResultRecord>> ResultsOf(qint64 drawNumber) const;
    // The signatures of the entry `number`, oldest first.
    Fallible<std::vector<SignatureRecord>> SignaturesOf(qint64 number) const;
    // How many draws there are, counted, whatever their numbers say; of those `filter` lets
    // through.
    Fallible<qint64> Count(const LotFilter& filter = {}) const;
    // The entries numbered after `after`, in number order, at most `count`.
    Fallible<std::vector<ChainEntry>> EntriesAfter(qint64 after, int count) const;
    // The newest entry's number, of any kind; 0 for none.
    Fallible<qint64> NewestNumber() const;
    // Walks the whole chain; `stop`, asked now and then, ends the walk early (count is then short).
    Verification Verify(const std::function<bool()>& stop = [] { return false; }) const;
    // Where damaged stores went that this one replaced, with when.
    Fallible<QStringList> EarlierStores() const;
    // A consistent copy of the store in `target`, synced; the head it copied.
    Fallible<Head> Backup(const QString& target) const;

private:
    class Connection;
    struct Opened;
    struct Failed;
    // The store opened to read; without a connection where there is no store yet.
    core::Expected<Opened, Failed> OpenToRead() const;
    // What a read found, or why it failed, in the store's words.
    // What `read` finds in the store opened, or T{} where there is no store yet.
    template <typename T, typename Reader>
    Fallible<T> Read(const Reader& read) const;
    Fallible<QStringList> EarlierStoresIn(const Opened& opened) const;
    struct RowToWrite {
        plain::Table table;
        QVariantList values;  // as ValuesOf (stored_row.h) gives them
    };
    // Makes the entry numbered `number` after `previous` (a hash), reading what it must check
    // with `query`, inside the transaction.
    using Writer = std::function<core::Expected<RowToWrite, plain::NotWritten>(
        QSqlQuery& query, qint64 number, const QString& previous)>;
    core::Expected<plain::Written, Failed> TryAppend(const Writer& write,
                                                     const QString& replaced) const;
    template <typename Entry>
    EntryAppended<Entry> Settle(const core::Expected<plain::Written, Failed>& written,
                                const Entry& record) const;
    // Writes an entry that is never a store's first: a damaged store is left for the next draw.
    template <typename Entry>
    EntryAppended<Entry> AppendAfterDraws(const Writer& write, const Entry& record) const;

    QString path_;
};

// Those of `signatures` that sign `result` as it is: not another store's entry of its number.
std::vector<SignatureRecord> SignaturesOfThat(std::vector<SignatureRecord> signatures,
                                              const ResultRecord& result);

// The lot with what its sheet prints besides: the inspection items of the definition of its 品目
// in force when it was drawn, where the store has one, and the signatures of its newest result.
InspectedDraw ForItsSheet(const RecordStore& store, InspectedDraw lot);

// Why `second` cannot be recorded as the second sample of `first`, as `store` holds them now:
// SecondSampleRefusal, or one was drawn already; in Japanese, empty when it can.
QString SecondSampleRefusal(const RecordStore& store, const InspectedDraw& first,
                            const Draw& second);

}  // namespace records

#pragma once

// The ledger a plant's stations share on a PostgreSQL server: every station's entries, each
// with the station, its local number, what its local hash covers and that hash, in one chain of
// its own in arrival order that the server links itself (so that no station can write a wrong
// link) and that nobody may change, with the heads of it each station saw, signed
// (ledger_checkpoints.h). Each station's SQLite store stays the first place every entry is
// committed; Push sends what the ledger lacks, in local order, and a push repeated changes
// nothing.
//
// Errors come back as Japanese text for the user.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

#include "ledger/ledger_checkpoints.h"
#include "ledger/ledger_settings.h"
#include "records/entry_text.h"
#include "records/record_store.h"

namespace ledger {

// The SQL a database administrator runs once: the table, the trigger that links each entry, the
// triggers that refuse any change, and the role tolbek_station that may insert and read.
QString LedgerSchema();

struct PushOutcome {
    qint64 sent = 0;    // entries that reached the ledger now
    qint64 unsent = 0;  // local entries still not in it (not known to be, when it is down)
    QString error;      // why the push stopped; empty when it caught up
};

struct LedgerStatus {
    qint64 unsent = 0;       // local entries not in the ledger yet
    qint64 fromStation = 0;  // this station's entries in the ledger
    QDateTime lastPush;      // when a push last reached the ledger; invalid for never
};

struct LedgerVerification {
    qint64 count = 0;    // ledger entries read
    qint64 unsent = 0;   // local entries not sent yet, which is no fault
    QString broken;      // where the ledger's chain first breaks, in words
    QStringList differ;  // entries of this station that the ledger and the store disagree on
    // The stations' signed heads that do not hold, or that the chain no longer holds as signed.
    QStringList checkpoints;
    qint64 signedHeads = 0;  // those that hold
    QString error;
    bool Holds() const {
        return broken.isEmpty() && differ.isEmpty() && checkpoints.isEmpty() && error.isEmpty();
    }
};

// A row of the history every station shares: a lot with its newest result, or a decision.
struct SharedRow {
    QString station;
    std::variant<records::InspectedDraw, records::DecisionRecord> entry;
};

struct SharedPage {
    std::vector<SharedRow> rows;
    bool more = false;  // the ledger may hold further rows the filter lets through
};

class Ledger final {
public:
    explicit Ledger(LedgerSettings settings);

    const LedgerSettings& Settings() const { return settings_; }
    PushOutcome Push(const records::RecordStore& store) const;
    // Fails where the ledger or the store cannot be read.
    records::Fallible<LedgerStatus> Status(const records::RecordStore& store) const;
    // The ledger's chain, and this station's entries against its store, read as they arrive;
    // `progress` is told the entries read so far now and then, and `stop` ends the walk early
    // (with an error) when it says so.
    LedgerVerification Verify(const records::RecordStore& store,
                              const std::function<void(qint64)>& progress = {},
                              const std::function<bool()>& stop = {}) const;
    // Every station's rows newest first, this station's not sent yet first: from `offset`, at
    // most `count` (all when negative), of the lots `filter` lets through, and the decisions it
    // lets through where `decisions` asks for them. Read a page from the server, whatever the
    // ledger's size.
    records::Fallible<SharedPage> Newest(const records::RecordStore& store, qint64 offset,
                                         qint64 count, const records::LotFilter& filter,
                                         bool decisions) const;
    // The series of `key` across every station, with this station's entries not sent yet after
    // them, read by the series' own index.
    records::Fallible<records::Series> SeriesOf(const records::SeriesKey& key,
                                                const records::RecordStore& store) const;
    // The newest definition of the item `code` any station has made: this station's not sent
    // yet, else the ledger's newest.
    records::Fallible<std::optional<records::ItemRecord>> ItemNamed(
        const QString& code, const records::RecordStore& store) const;
    // The signatures another station's entry `number` has in the ledger, oldest first, by the
    // signatures' own index.
    records::Fallible<std::vector<records::SignatureRecord>> SignaturesOf(const QString& station,
                                                                          qint64 number) const;

private:
    // The ledger's head now, checked to have grown from `seen`, signed into it when one is due
    // and kept as seen; why not, empty when it is.
    QString SignGrownHead(QSqlQuery& query, const records::RecordStore& store,
                          const SeenHead& seenHead, const std::optional<Seen>& seen) const;

    LedgerSettings settings_;
};

// What this station knows without asking the server: its entries not known to be sent, and when
// a push last reached the ledger.
records::Fallible<LedgerStatus> LocalStatus(const records::RecordStore& store);

// The series as every station has it where a ledger is configured, else as `store` has it; a
// ledger that cannot be read leaves this station's own, with `notice` saying so, and a series
// last read from the ledger stopped (検査停止) stays stopped until a read shows it resumed.
records::Fallible<records::Series> SharedSeries(const records::SeriesKey& key,
                                                const records::RecordStore& store, QString& notice);
// The item master's definition of `code` as every station has it where a ledger is configured,
// else as `store` has it; a ledger that cannot be read leaves this station's own, with `notice`
// saying so.
records::Fallible<std::optional<records::ItemRecord>> SharedItem(const QString& code,
                                                                 const records::RecordStore& store,
                                                                 QString& notice);

}  // namespace ledger

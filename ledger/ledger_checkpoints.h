#pragma once

// The ledger's head as each station saw it, signed. At each push a station checks that the
// ledger still holds the head it saw last and that every entry since links to it, then signs
// the head it sees now into the ledger with its station key; --verify --ledger checks every
// station's signed heads against the chain. A server that rewrote its history, or showed two
// stations two histories, is found by the stations' signatures.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ledger_settings.h"
#include "records/plain/checkpoint.h"
#include "records/record_store.h"

class QSqlQuery;

namespace ledger {

// What a failed statement says, for the user.
QString Failed(const QSqlQuery& query);

// What the server's trigger hashes for an entry, so that a station can check the chain.
QByteArray LinkHash(const QByteArray& previousHash, qint64 position, const QByteArray& station,
                    qint64 localNumber, const QByteArray& kind, const QByteArray& localHash);

// A small file of the station's beside its store, read only where it is a regular file (a pipe
// or a device in its place would be waited on for ever) and replaced whole.
class FileBeside final {
public:
    FileBeside(const QString& storePath, QLatin1String suffix) : path_(storePath + suffix) {}
    QByteArray Read() const;
    records::Fallible<> Replace(const QByteArray& text) const;

private:
    QString path_;
};

// The ledger's size and the hash of its newest entry.
struct Head {
    qint64 position = 0;
    QByteArray hash;  // in hex
    friend bool operator==(const Head&, const Head&) = default;
};

// What this station last saw of a ledger: its head, checked at every push, and where and when it
// last signed one. A signed head now and then is enough, as each stands for the whole chain
// before it: one a hundred entries, or five minutes, keeps their check quick at any size.
struct Seen {
    Head head;
    qint64 signedPosition = 0;
    qint64 signedAt = 0;  // seconds since the epoch
    // Whether the head now is due to be signed.
    bool SignsNext(qint64 now) const;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// The Seen of the ledger its settings name, kept beside its store, a line per ledger it was
// pointed at.
class SeenHead final {
public:
    SeenHead(const QString& storePath, const LedgerSettings& settings);
    std::optional<Seen> Read() const;
    records::Fallible<> Write(const Seen& seen) const;

private:
    FileBeside file_;
    QByteArray ledger_;  // which ledger: a hash of its connection and the station's name
};

// Fails, saying so, where the ledger no longer holds `seen` where it was: rewritten since.
records::Fallible<> StillHolds(QSqlQuery& query, const Head& seen);
// The ledger's head now, every entry after `seen` checked to link to it; fails where one does
// not. Without a head seen before, the head now is taken as it is.
records::Fallible<Head> GrownHead(QSqlQuery& query, const std::optional<Head>& seen);
// `head` signed with the station's key, into the ledger's checkpoints.
records::Fallible<> SignHead(QSqlQuery& query, const records::RecordStore& store,
                             const QString& station, const Head& head);

// The station's signing key, beside its store, named as SignerName names `station`; or the
// configured ledger's station, else the machine.
records::Fallible<records::plain::checkpoint::Key> SigningKey(const records::RecordStore& store,
                                                              const QString& station);
records::Fallible<records::plain::checkpoint::Key> SigningKey(const records::RecordStore& store);

// The station's own chain signed: its size and Merkle root now, as a note signed with the
// station's key under the name SignerName gives it (what tolbek-draw --checkpoint prints).
struct ChainCheckpoint {
    std::string note;
    std::size_t size = 0;
};
records::Fallible<ChainCheckpoint> SignedChain(const records::RecordStore& store);
// The lot with all that its sheet prints: records::ForItsSheet, and the chain's checkpoint as
// it stands, which the sheet's footer carries; none where it cannot be made.
records::InspectedDraw SheetOf(const records::RecordStore& store, records::InspectedDraw lot);

// The heads the stations signed, checked against the chain as a walk meets each place.
class SignedHeads final {
public:
    // Every one, each signature checked with the key it was signed with; this station's
    // against its own key.
    static records::Fallible<SignedHeads> Read(QSqlQuery& query, const records::RecordStore& store,
                                               const QString& station);
    void Meet(qint64 position, const QByteArray& hash);
    // Those the chain did not reach: signed for entries it no longer holds.
    void End(qint64 count);
    const QStringList& Faults() const { return faults_; }
    qint64 Count() const { return count_; }

private:
    std::map<qint64, std::vector<std::pair<QString, QByteArray>>> heads_;  // station, hash
    QStringList faults_;
    qint64 count_ = 0;
};

}  // namespace ledger

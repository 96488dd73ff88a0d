/*
 * Checks that the ledger has only been added to since this station last looked, and signs what the
 * station saw. A push starts from the Seen that SeenHead keeps beside the store: StillHolds proves
 * the old head is still in place, GrownHead walks the links from there to the newest entry,
 * SignHead puts a signed note of that head into tolbek_checkpoints, and SeenHead::Write keeps it
 * for next time. A verification uses SignedHeads instead: Read first, then Meet for the entries as
 * they are walked, then End. The functions share the caller's QSqlQuery, so a result has to be
 * read out before the next call runs.
 */
#include "ledger/ledger_checkpoints.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "ledger/ledger.h"
#include "records/chain_tree.h"
#include "records/plain/checkpoint.h"

namespace ledger {

namespace {

namespace checkpoint = records::plain::checkpoint;

// The origin a station's notes of the ledger's head name.
const std::string kOrigin = "tolbek/ledger";

// Gives nothing where the text is not a hash, so callers use it both to convert and to test. The
// view borrows the bytes of `hex` with their length, so no terminator is needed.
std::optional<records::plain::merkle::Hash> HashBytes(const QByteArray& hex) {
    return records::plain::merkle::HashOfHex(std::string_view(hex.constData(), hex.size()));
}

}  // namespace

records::Fallible<checkpoint::Key> SigningKey(const records::RecordStore& store,
                                              const QString& station) {
    auto key = checkpoint::StationKey(store.Path().toStdString(), SignerName(station));
    if (!key) {
        return records::Failure(QStringLiteral("署名の鍵を使えません: ") +
                                QString::fromStdString(key.error()));
    }
    // Moved out of the local result, so that the key is handed over rather than copied.
    return *std::move(key);
}

records::Fallible<checkpoint::Key> SigningKey(const records::RecordStore& store) {
    const std::optional<LedgerSettings> ledger = ConfiguredLedger();
    return SigningKey(store, ledger ? ledger->station : QString());
}

// Prefers the server's own message and falls back to the text Qt composes, as a failure before the
// server answers may carry no database text. Call it before the query runs anything else, which
// would replace the error.
QString Failed(const QSqlQuery& query) {
    const QSqlError error = query.lastError();
    return QStringLiteral("台帳を読み書きできません（%1）")
        .arg((error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed());
}

// Has to give byte for byte what tolbek_ledger_link hashes in the schema: five parts each followed
// by a newline, then the local hash with none, in lower-case hex. The first entry of a ledger, a
// draw numbered 1, hashes 64 zeros, "1", the station in UTF-8, "1", "draw" and its local hash. A
// change on one side alone makes GrownHead refuse every new entry.
QByteArray LinkHash(const QByteArray& previousHash, qint64 position, const QByteArray& station,
                    qint64 localNumber, const QByteArray& kind, const QByteArray& localHash) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray& part : {previousHash, QByteArray::number(position), station,
                                   QByteArray::number(localNumber), kind}) {
        hash.addData(part);
        hash.addData("\n");
    }
    hash.addData(localHash);
    return hash.result().toHex();
}

// A missing file, one that cannot be opened and an empty one all read as empty, which
// SeenHead::Read turns into no head seen. The test for a regular file comes before open, since
// opening a pipe is what would wait.
QByteArray FileBeside::Read() const {
    QFile file(path_);
    if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// QSaveFile writes to a temporary file and puts it in place at commit, so when opening, writing or
// committing fails the old text stays. A short write counts as a failure, and the file is then
// dropped uncommitted.
records::Fallible<> FileBeside::Replace(const QByteArray& text) const {
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return {};
    return records::Failure(QStringLiteral("%1（%2）").arg(path_, file.errorString()));
}

// The ledger's name is the first 16 hex digits of a SHA-256 over the connection and the station,
// with a newline between them. It has no spaces, so it can be the first field of a line, and the
// connection's text is not written to the file. Any change in the connection's wording gives
// another name, and so starts without a seen head.
SeenHead::SeenHead(const QString& storePath, const LedgerSettings& settings)
    : file_(storePath, QLatin1String(".ledger")),
      ledger_(QCryptographicHash::hash(
                  (settings.connection + QLatin1Char('\n') + settings.station).toUtf8(),
                  QCryptographicHash::Sha256)
                  .toHex()
                  .left(16)) {}

// A head that has not moved is never due, however long ago it was signed. With 250 signed last, a
// head of 349 waits until 300 seconds have passed, while 350 is due at once. A Seen with nothing
// signed has signedAt 0, so its first entry is due straight away.
bool Seen::SignsNext(qint64 now) const {
    return head.position > signedPosition &&
           (head.position - signedPosition >= 100 || now - signedAt >= 5 * 60);
}

std::optional<Seen> SeenHead::Read() const {
    for (const QByteArray& line : file_.Read().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A line is name, position, hash, signed position and signing time, parted by single
        // spaces. Anything else is passed over, as is the empty piece after the last newline, and
        // a damaged hash does not become a head that no ledger could match.
        if (fields.size() == 5 && fields[0] == ledger_ && HashBytes(fields[2])) {
            return Seen{{fields[1].toLongLong(), fields[2]},
                        fields[3].toLongLong(),
                        fields[4].toLongLong()};
        }
    }
    return std::nullopt;
}

// Puts this ledger's line first and copies the lines of the others after it, so that pointing the
// station at another ledger and back loses neither head.
records::Fallible<> SeenHead::Write(const Seen& seen) const {
    QByteArray text = ledger_ + ' ' + QByteArray::number(seen.head.position) + ' ' +
                      seen.head.hash + ' ' + QByteArray::number(seen.signedPosition) + ' ' +
                      QByteArray::number(seen.signedAt) + '\n';
    for (const QByteArray& line : file_.Read().split('\n')) {
        // The space after the name makes the whole first field match. Empty pieces are dropped, or
        // the file would gain a blank line at each write.
        if (!line.isEmpty() && !line.startsWith(ledger_ + ' ')) text += line + '\n';
    }
    if (auto written = file_.Replace(text); !written) {
        return records::Failure(
            QStringLiteral("確かめた台帳の先頭 %1 を書けません").arg(written.error()));
    }
    return {};
}

records::Fallible<> StillHolds(QSqlQuery& query, const Head& seen) {
    // Position 0 is the head of an empty ledger, which has no row to compare.
    if (seen.position == 0) return {};
    query.prepare(QStringLiteral("SELECT hash FROM tolbek_ledger WHERE position = ?"));
    query.addBindValue(seen.position);
    if (!query.exec()) return records::Failure(Failed(query));
    // A row that is gone counts the same as one with another hash, so a ledger cut short below the
    // seen head fails too.
    const bool held = query.next() && query.value(0).toString().toLatin1() == seen.hash;
    query.finish();
    if (held) return {};
    return records::Failure(
        QStringLiteral("台帳の %1 番目が、このステーションが前に確かめたものと違います。台帳が"
                       "書き換えられたか、別の台帳です。台帳には送りません")
            .arg(seen.position));
}

// Reads nothing at or before `seen`: where no entry follows, `seen` itself comes back unproved, so
// StillHolds has to have passed first.
records::Fallible<Head> GrownHead(QSqlQuery& query, const std::optional<Head>& seen) {
    if (!seen) {
        if (!query.exec(QStringLiteral(
                "SELECT position, hash FROM tolbek_ledger ORDER BY position DESC LIMIT 1"))) {
            return records::Failure(Failed(query));
        }
        // The 64 zeros are what the link trigger gives the first entry as its previous hash, so a
        // head taken from an empty ledger lets the next walk check position 1 like any other.
        Head head{0, QByteArray(64, '0')};
        if (query.next())
            head = {query.value(0).toLongLong(), query.value(1).toString().toLatin1()};
        query.finish();
        return head;
    }
    // Set before the query runs, as Qt requires, so that the driver need not keep every row of a
    // long walk.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT position, station, local_number, kind, local_hash, previous_hash, hash "
        "FROM tolbek_ledger WHERE position > ? ORDER BY position"));
    query.addBindValue(seen->position);
    if (!query.exec()) return records::Failure(Failed(query));
    Head head = *seen;
    while (query.next()) {
        const qint64 position = query.value(0).toLongLong();
        const QByteArray hash = query.value(6).toString().toLatin1();
        // From a seen head of 40, the next row has to be 41, name the hash of 40 as its previous
        // one, and hash to what LinkHash gives. A removed 41 shows when 42 arrives. The entry's
        // text is not fetched, so this proves the links and not that the text matches local_hash.
        if (position != head.position + 1 || query.value(5).toString().toLatin1() != head.hash ||
            hash != LinkHash(head.hash, position, query.value(1).toString().toUtf8(),
                             query.value(2).toLongLong(), query.value(3).toString().toLatin1(),
                             query.value(4).toString().toLatin1())) {
            return records::Failure(
                QStringLiteral("台帳の %1 番目が、このステーションが確かめた %2 番目に連なって"
                               "いません。台帳が書き換えられています")
                    .arg(position)
                    .arg(seen->position));
        }
        head = {position, hash};
    }
    // next() is false at the end and on an error alike. Without this test a connection lost
    // halfway would pass off the last row read as the ledger's head.
    if (query.lastError().type() != QSqlError::NoError) return records::Failure(Failed(query));
    query.finish();
    return head;
}

records::Fallible<> SignHead(QSqlQuery& query, const records::RecordStore& store,
                             const QString& station, const Head& head) {
    const auto key = SigningKey(store, station);
    if (!key) return records::Failure(key.error());
    const auto root = HashBytes(head.hash);
    // An empty ledger's 64 zeros are well-formed hex, so the position has to be tested as well as
    // the hash.
    if (head.position == 0 || !root) return {};  // nothing to sign yet
    // The note's size is the head's position and its root is the chain hash of that entry, not a
    // Merkle root as SignedChain signs. SignedHeads::Read checks both against the row, and the
    // origin too.
    const std::string note =
        checkpoint::SignedNote({kOrigin, static_cast<std::uint64_t>(head.position), *root}, *key);
    // The table keeps one row per station and position, so signing the same head again leaves the
    // first note in place and still succeeds.
    query.prepare(QStringLiteral(
        "INSERT INTO tolbek_checkpoints (station, position, hash, note, verifier_key) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    query.addBindValue(station);
    query.addBindValue(head.position);
    // Bound as text, since Qt would send a QByteArray as binary.
    query.addBindValue(QString::fromLatin1(head.hash));
    query.addBindValue(QString::fromStdString(note));
    query.addBindValue(QString::fromStdString(checkpoint::VerifierKey(*key)));
    if (!query.exec()) return records::Failure(Failed(query));
    return {};
}

records::Fallible<ChainCheckpoint> SignedChain(const records::RecordStore& store) {
    const auto key = SigningKey(store);
    if (!key) return records::Failure(key.error());
    const auto leaves = records::ChainLeaves(store);
    if (!leaves) return records::Failure(leaves.error());
    // The size is taken from the same leaves the note signs, so the two agree even if the store
    // has grown meanwhile.
    return ChainCheckpoint{checkpoint::SignedTree(*key, *leaves), leaves->size()};
}

records::InspectedDraw SheetOf(const records::RecordStore& store, records::InspectedDraw lot) {
    lot = records::ForItsSheet(store, std::move(lot));
    // Only this chain's own lot: not a draw left unrecorded, nor another station's on the ledger.
    const auto own = store.EntriesAfter(lot.record.number - 1, 1);
    // For lot 12 the store is asked for one entry after 11. The number alone is not enough, as
    // another station may have its own 12, so the hash decides. A store that cannot be read also
    // comes this way, and the lot then gets no checkpoint here.
    if (lot.record.number == 0 || !own || own->empty() ||
        own->front().number != lot.record.number || own->front().hash != lot.record.hash) {
        // Another station's lot takes its signatures from the ledger, which has them.
        const std::optional<LedgerSettings> ledger = ConfiguredLedger();
        // The signatures asked for are those of the newest result, so a lot without one is left as
        // it is. A failed read of the ledger is not reported, and the lot keeps the signatures it
        // had.
        if (ledger && lot.newestResult && !lot.station.isEmpty()) {
            if (const auto signatures =
                    Ledger(*ledger).SignaturesOf(lot.station, lot.newestResult->number)) {
                lot.signatures = records::SignaturesOfThat(*signatures, *lot.newestResult);
            }
        }
        return lot;
    }
    if (const auto signed_ = SignedChain(store))
        lot.checkpoint = QString::fromStdString(signed_->note);
    return lot;
}

// Fails only where the key or the rows cannot be read. A head that does not hold is added to the
// faults and the reading goes on, so one bad row does not hide the others.
records::Fallible<SignedHeads> SignedHeads::Read(QSqlQuery& query,
                                                 const records::RecordStore& store,
                                                 const QString& station) {
    const auto key = SigningKey(store, station);
    if (!key) return records::Failure(key.error());
    const QString ours = QString::fromStdString(checkpoint::VerifierKey(*key));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT station, position, hash, note, verifier_key FROM "
                                   "tolbek_checkpoints ORDER BY station, position"))) {
        return records::Failure(Failed(query));
    }
    SignedHeads heads;
    std::map<QString, QString> keys;  // each station's first
    while (query.next()) {
        const QString signer = query.value(0).toString();
        const qint64 position = query.value(1).toLongLong();
        const QByteArray hash = query.value(2).toString().toLatin1();
        const QString verifier = query.value(4).toString();
        const QString said =
            QStringLiteral("ステーション %1 の台帳 %2 番目の署名").arg(signer).arg(position);
        // try_emplace keeps the key already there, and the rows come in order of position, so a
        // station is held to the key of its lowest signed head. If it signed 100 and 200 with one
        // key and 300 with another, 300 is the fault. This station's rows must also match the key
        // it holds itself.
        const QString& first = keys.try_emplace(signer, verifier).first->second;
        if (verifier != first || (signer == station && verifier != ours)) {
            heads.faults_ << said + QStringLiteral("は、そのステーションの鍵ではありません");
            continue;
        }
        // Named because the view passed on borrows its bytes.
        const QByteArray note = query.value(3).toString().toUtf8();
        const auto held = checkpoint::Verified(std::string_view(note.constData(), note.size()),
                                               verifier.toStdString());
        // A good signature proves just the note, so the note is then compared with the row's
        // position and hash; otherwise a genuine note could stand beside another place. A
        // malformed hash converts to nothing, which equals no root.
        if (!held || held->origin != kOrigin ||
            held->size != static_cast<std::uint64_t>(position) || held->root != HashBytes(hash)) {
            heads.faults_ << said + QStringLiteral("が成り立ちません（書き換えられています）");
            continue;
        }
        heads.heads_[position].emplace_back(signer, hash);
        ++heads.count_;
    }
    if (query.lastError().type() != QSqlError::NoError) return records::Failure(Failed(query));
    return heads;
}

// The place is erased once met, so what remains in heads_ is what the walk did not reach. Several
// stations may have signed one place, and each that disagrees gets a fault of its own.
void SignedHeads::Meet(qint64 position, const QByteArray& hash) {
    const auto found = heads_.find(position);
    if (found == heads_.end()) return;
    for (const auto& [signer, signedHash] : found->second) {
        if (signedHash == hash) continue;
        faults_ << QStringLiteral(
                       "ステーション %1 が署名した台帳の %2 番目と、今の台帳が違います"
                       "（書き換えられたか、別の履歴を見せられています）")
                       .arg(signer)
                       .arg(position);
    }
    heads_.erase(found);
}

// Call it after a walk that reached the chain's end, since after one stopped early every head
// further on would be reported. With 250 entries, a head signed at 300 is a fault. Clearing makes
// a second call add nothing.
void SignedHeads::End(qint64 count) {
    for (const auto& [position, signers] : heads_) {
        for (const auto& each : signers) {
            faults_ << QStringLiteral(
                           "ステーション %1 は台帳の %2 番目までに署名していますが、"
                           "台帳には %3 件しかありません")
                           .arg(each.first)
                           .arg(position)
                           .arg(count);
        }
    }
    heads_.clear();
}

}  // namespace ledger

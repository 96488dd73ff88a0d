#include "ledger/ledger.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <variant>

#include "ledger/ledger_checkpoints.h"
#include "records/entry_text.h"

namespace ledger {

namespace {

constexpr int kBatch = 500;  // entries a transaction
const QString kFirstLink = QString(64, QLatin1Char('0'));

// How long the server may take before a statement is given up, and for what.
enum class Purpose {
    kRead,    // a page, a series: what a person waits for
    kPush,    // never left holding the lock the stations' pushes share
    kVerify,  // the whole chain, however long it is
};

// One connection for one operation, closed at its end. No station can stall the others: a
// statement waits for the link's lock a while, and a station gone quiet inside its transaction
// (asleep, its network gone) is dropped by the server, which frees the lock.
class Connection final {
public:
    // The connection, or why none could be made.
    static records::Fallible<std::unique_ptr<Connection>> Open(const QString& connection,
                                                               Purpose purpose) {
        auto opened = std::unique_ptr<Connection>(new Connection(connection, purpose));
        if (!opened->error_.isEmpty()) return records::Failure(opened->error_);
        return opened;
    }
    ~Connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(name_, false); }

    static QString Said(const QSqlError& error) {
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        return QStringLiteral("台帳に接続できません（%1）").arg(text.trimmed());
    }

private:
    Connection(const QString& connection, Purpose purpose)
        : name_(QStringLiteral("ledger-%1").arg(++counter_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        // A server that cannot be reached is given up on soon, a dead peer found by keepalives;
        // the string's own settings win.
        db.setConnectOptions(QStringLiteral("connect_timeout=10 keepalives=1 keepalives_idle=10 "
                                            "keepalives_interval=5 keepalives_count=3 "
                                            "tcp_user_timeout=30000 ") +
                             connection);
        if (!db.isValid()) {
            error_ = QStringLiteral("PostgreSQL のドライバー（libqt6sql6-psql）がありません");
            return;
        }
        if (!db.open()) {
            error_ = Said(db.lastError());
            return;
        }
        // Each where the plant has not set its own (PGOPTIONS, options= in the string).
        const QString statementLimit = purpose == Purpose::kRead   ? QStringLiteral("30s")
                                       : purpose == Purpose::kPush ? QStringLiteral("60s")
                                                                   : QStringLiteral("0");
        QSqlQuery set(db);
        if (!set.exec(QStringLiteral("SELECT set_config(name, value, false) FROM (VALUES "
                                     "('statement_timeout', '%1'), ('lock_timeout', '10s'), "
                                     "('idle_in_transaction_session_timeout', '30s')) "
                                     "AS wanted (name, value) WHERE current_setting(name) = '0'")
                          .arg(statementLimit))) {
            error_ = Said(set.lastError());
        }
    }

    static inline std::atomic<quint64> counter_{0};
    QString name_;
    QString error_;  // of opening it, which Open gives instead
};

core::Unexpected<QString> Failure(const QSqlQuery& query) {
    return records::Failure(Failed(query));
}

// The newest local number known to be in the ledger and when a push last reached it, kept beside
// the store, so that both can be told while the server cannot be reached.
class SentMark final {
public:
    explicit SentMark(const QString& storePath) : file_(storePath, QLatin1String(".sent")) {}
    struct Mark {
        qint64 number = 0;
        QDateTime at;
    };
    Mark Read() const {
        const QList<QByteArray> lines = file_.Read().split('\n');  // at least one, if empty
        return {lines[0].trimmed().toLongLong(),
                lines.size() > 1 ? records::MomentOf(QString::fromLatin1(lines[1].trimmed()))
                                 : QDateTime()};
    }
    records::Fallible<> Write(qint64 number) const {
        const auto written =
            file_.Replace(QByteArray::number(number) + '\n' +
                          records::MomentText(QDateTime::currentDateTime()).toLatin1() + '\n');
        if (written) return {};
        return records::Failure(
            QStringLiteral("送信済みの印 %1 を書けません").arg(written.error()));
    }

private:
    FileBeside file_;
};

// Hands `take` each entry of the store numbered after `after`, in order, a batch at a time.
records::Fallible<> EachEntryAfter(const records::RecordStore& store, qint64 after,
                                   const std::function<void(const records::ChainEntry&)>& take) {
    for (;;) {
        const auto entries = store.EntriesAfter(after, kBatch);
        if (!entries) return records::Failure(entries.error());
        if (entries->empty()) return {};
        for (const records::ChainEntry& entry : *entries) take(entry);
        after = entries->back().number;
    }
}

// Fails where what the ledger holds under this station's name is not this store's own (another
// plant's ledger, or another station of the same name), read at the newest it holds.
records::Fallible<> ThisStations(QSqlQuery& query, const QString& station,
                                 const records::RecordStore& store, qint64 sent, qint64 newest) {
    if (sent == 0) return {};
    const QString notOurs =
        QStringLiteral(
            "台帳にあるこのステーション（%1）の記録 %2 は、この記録ファイルのものではありません"
            "（別の工場の台帳か、同じ名前の別のステーション）。台帳には送りません")
            .arg(station)
            .arg(sent);
    if (sent > newest) return records::Failure(notOurs);
    query.prepare(QStringLiteral(
        "SELECT local_hash FROM tolbek_ledger WHERE station = ? AND local_number = ?"));
    query.addBindValue(station);
    query.addBindValue(sent);
    if (!query.exec() || !query.next()) return Failure(query);
    const auto ours = store.EntriesAfter(sent - 1, 1);
    if (!ours) return records::Failure(ours.error());
    if (ours->empty() || ours->front().number != sent ||
        ours->front().hash != query.value(0).toString())
        return records::Failure(notOurs);
    return {};
}

// The newest local number of `station` the ledger holds.
records::Fallible<qint64> LastSent(QSqlQuery& query, const QString& station) {
    query.prepare(QStringLiteral(
        "SELECT coalesce(max(local_number), 0) FROM tolbek_ledger WHERE station = ?"));
    query.addBindValue(station);
    if (!query.exec() || !query.next()) return Failure(query);
    const qint64 sent = query.value(0).toLongLong();
    query.finish();
    return sent;
}

// This station's entries the ledger does not hold yet, as rows: its lots and decisions in local
// order, and the newest result of each draw, which stands for it wherever the draw is listed.
struct Unsent {
    std::vector<SharedRow> rows;
    std::map<qint64, records::ResultRecord> results;  // by the draw's number

    void Complete(SharedRow& row, const QString& station) const {
        auto* lot = std::get_if<records::InspectedDraw>(&row.entry);
        if (lot == nullptr || row.station != station) return;
        if (const auto found = results.find(lot->record.number); found != results.end())
            lot->newestResult = found->second;
    }
};

records::Fallible<Unsent> ReadUnsent(const records::RecordStore& store, const QString& station,
                                     qint64 sent) {
    Unsent unsent;
    const auto add = [&](const records::ChainEntry& each) {
        std::optional<records::ChainRecord> entry = records::EntryOfText(each.text, each.hash);
        if (!entry) return;
        if (auto* draw = std::get_if<records::DrawRecord>(&*entry)) {
            records::InspectedDraw lot{std::move(*draw), {}};
            lot.station = station;
            unsent.rows.push_back({station, std::move(lot)});
        } else if (auto* result = std::get_if<records::ResultRecord>(&*entry)) {
            unsent.results[result->result.drawNumber] = std::move(*result);
        } else if (auto* decision = std::get_if<records::DecisionRecord>(&*entry)) {
            unsent.rows.push_back({station, std::move(*decision)});
        }  // an item's definition is no row of the lots
    };
    if (auto each = EachEntryAfter(store, sent, add); !each) return records::Failure(each.error());
    for (SharedRow& row : unsent.rows) unsent.Complete(row, station);
    return unsent;
}

// Lots and decisions with each lot's newest result, as RowOf reads them.
const QString kRows = QStringLiteral(
    "SELECT d.station, d.entry, d.local_hash, r.entry, r.local_hash FROM tolbek_ledger d "
    "LEFT JOIN LATERAL (SELECT entry, local_hash, item, lot, verdict FROM tolbek_ledger "
    "WHERE kind = 'result' AND station = d.station AND draw_number = d.local_number "
    "ORDER BY local_number DESC LIMIT 1) r ON d.kind = 'draw' ");

// The rows of a 品目, of one level and AQL where `series`, by the series index: its decisions,
// the lots drawn for it, and those whose 品目 came with a result. Bound item, [level, aql] twice.
QString OfItem(bool series) {
    const auto plan = [series](const QString& table) {
        return series ? QStringLiteral(" AND %1level = ? AND %1aql = ?").arg(table) : QString();
    };
    return QStringLiteral(
               "d.position IN (SELECT position FROM tolbek_ledger WHERE kind <> 'result' AND "
               "kind <> 'item' AND kind <> 'signature' AND "
               "item = ?%1 UNION SELECT d2.position FROM tolbek_ledger r2 JOIN tolbek_ledger d2 "
               "ON d2.station = r2.station AND d2.local_number = r2.draw_number AND "
               "d2.kind = 'draw' AND d2.item IS NULL WHERE r2.kind = 'result' AND "
               "r2.item = ?%2)")
        .arg(plan({}), plan(QStringLiteral("r2.")));
}

void BindItem(QSqlQuery& query, const QStringList& key) {
    for (int twice = 0; twice < 2; ++twice) {
        for (const QString& value : key) query.addBindValue(value);
    }
}

// A row of kRows; nothing for a row that is no entry of this program's (which Verify reports).
std::optional<SharedRow> RowOf(const QSqlQuery& query) {
    std::optional<records::ChainRecord> entry =
        records::EntryOfText(query.value(1).toString().toUtf8(), query.value(2).toString());
    if (!entry) return std::nullopt;
    SharedRow row{query.value(0).toString(), {}};
    if (auto* decision = std::get_if<records::DecisionRecord>(&*entry)) {
        row.entry = std::move(*decision);
        return row;
    }
    auto* draw = std::get_if<records::DrawRecord>(&*entry);
    if (draw == nullptr) return std::nullopt;  // an item's definition is listed apart
    records::InspectedDraw lot{std::move(*draw), std::nullopt};
    lot.station = row.station;
    if (!query.value(3).isNull()) {
        std::optional<records::ChainRecord> result =
            records::EntryOfText(query.value(3).toString().toUtf8(), query.value(4).toString());
        if (auto* newest = result ? std::get_if<records::ResultRecord>(&*result) : nullptr)
            lot.newestResult = std::move(*newest);
    }
    row.entry = std::move(lot);
    return row;
}

// What a read sees of the ledger and of the store at one moment: what the server held when it
// was asked for this station's newest, and what the store has after it.
class Snapshot final {
public:
    // The snapshot begun, or why it could not be.
    static records::Fallible<std::unique_ptr<Snapshot>> Take(const LedgerSettings& settings,
                                                             const records::RecordStore& store) {
        auto connection = Connection::Open(settings.connection, Purpose::kRead);
        if (!connection) return records::Failure(connection.error());
        auto snapshot = std::unique_ptr<Snapshot>(new Snapshot(std::move(*connection)));
        QSqlQuery& query = snapshot->query_;
        if (!query.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
            return Failure(query);
        snapshot->begun_ = true;
        query.setForwardOnly(true);
        const records::Fallible<qint64> sent = LastSent(query, settings.station);
        if (!sent) return records::Failure(sent.error());
        records::Fallible<Unsent> unsent = ReadUnsent(store, settings.station, *sent);
        if (!unsent) return records::Failure(unsent.error());
        snapshot->unsent_ = std::move(*unsent);
        return snapshot;
    }
    ~Snapshot() {
        if (begun_) query_.exec(QStringLiteral("ROLLBACK"));
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    Unsent& Local() { return unsent_; }
    QSqlQuery& Query() { return query_; }

private:
    explicit Snapshot(std::unique_ptr<Connection> connection)
        : connection_(std::move(connection)), query_(connection_->Database()) {}

    std::unique_ptr<Connection> connection_;
    QSqlQuery query_;
    bool begun_ = false;
    Unsent unsent_;
};

}  // namespace

Ledger::Ledger(LedgerSettings settings) : settings_(std::move(settings)) {}

QString Ledger::SignGrownHead(QSqlQuery& query, const records::RecordStore& store,
                              const SeenHead& seenHead, const std::optional<Seen>& seen) const {
    const records::Fallible<Head> head =
        GrownHead(query, seen ? std::optional(seen->head) : std::nullopt);
    if (!head) return head.error();
    Seen now = seen.value_or(Seen{});
    now.head = *head;
    const qint64 time = QDateTime::currentSecsSinceEpoch();
    if (now.SignsNext(time)) {
        if (auto signed_ = SignHead(query, store, settings_.station, *head); !signed_)
            return signed_.error();
        now.signedPosition = head->position;
        now.signedAt = time;
    }
    if (seen == now) return {};
    if (auto written = seenHead.Write(now); !written) return written.error();
    return {};
}

PushOutcome Ledger::Push(const records::RecordStore& store) const {
    PushOutcome outcome;
    const records::Fallible<qint64> newest = store.NewestNumber();
    if (!newest) {
        outcome.error = newest.error();
        return outcome;
    }
    const SentMark mark(store.Path());
    outcome.unsent = std::max<qint64>(0, *newest - mark.Read().number);
    const auto connection = Connection::Open(settings_.connection, Purpose::kPush);
    if (!connection) {
        outcome.error = connection.error();
        return outcome;
    }
    QSqlQuery query((*connection)->Database());
    const records::Fallible<qint64> last = LastSent(query, settings_.station);
    if (!last) {
        outcome.error = last.error();
        return outcome;
    }
    if (auto ours = ThisStations(query, settings_.station, store, *last, *newest); !ours) {
        outcome.error = ours.error();
        return outcome;
    }
    // A ledger that no longer holds what this station saw of it is fed nothing more.
    const SeenHead seenHead(store.Path(), settings_);
    const std::optional<Seen> seen = seenHead.Read();
    if (auto held = seen ? StillHolds(query, seen->head) : records::Fallible<>(); !held) {
        outcome.error = held.error();
        return outcome;
    }
    qint64 sent = *last;
    // A batch a statement, and so a transaction: the server links it under the lock every
    // station's push takes, held for this one statement. What a killed push had begun is rolled
    // back whole; an entry a push of this station's twin has sent meanwhile is passed over.
    while (sent < *newest) {
        const auto entries = store.EntriesAfter(sent, kBatch);
        if (!entries) {
            outcome.error = entries.error();
            break;
        }
        if (entries->empty()) break;
        QStringList rows(static_cast<qsizetype>(entries->size()),
                         QStringLiteral("(?, ?, ?, ?, ?)"));
        query.prepare(QStringLiteral("INSERT INTO tolbek_ledger (station, local_number, kind, "
                                     "entry, local_hash) VALUES ") +
                      rows.join(QStringLiteral(", ")));
        for (const records::ChainEntry& entry : *entries) {
            query.addBindValue(settings_.station);
            query.addBindValue(entry.number);
            query.addBindValue(entry.kind);
            query.addBindValue(QString::fromUtf8(entry.text));
            query.addBindValue(entry.hash);
        }
        if (!query.exec()) {
            outcome.error = Failed(query);
            break;
        }
        outcome.sent += query.numRowsAffected();
        sent = entries->back().number;
    }
    outcome.unsent = std::max<qint64>(0, *newest - sent);
    // A station that has recorded nothing yet has no store, nor a key, to sign with.
    if (outcome.error.isEmpty() && *newest > 0)
        outcome.error = SignGrownHead(query, store, seenHead, seen);
    // Written only when it moves: writing it changes the store's folder, which a Pusher watches.
    if (outcome.sent > 0 || mark.Read().number != sent) {
        const records::Fallible<> written = mark.Write(sent);
        if (!written && outcome.error.isEmpty()) outcome.error = written.error();
    }
    return outcome;
}

records::Fallible<LedgerStatus> LocalStatus(const records::RecordStore& store) {
    const records::Fallible<qint64> newest = store.NewestNumber();
    if (!newest) return records::Failure(newest.error());
    const SentMark::Mark mark = SentMark(store.Path()).Read();
    LedgerStatus status;
    status.unsent = std::max<qint64>(0, *newest - mark.number);
    status.lastPush = mark.at;
    return status;
}

records::Fallible<LedgerStatus> Ledger::Status(const records::RecordStore& store) const {
    records::Fallible<LedgerStatus> status = LocalStatus(store);
    if (!status) return status;
    const records::Fallible<qint64> newest = store.NewestNumber();
    if (!newest) return records::Failure(newest.error());
    const auto connection = Connection::Open(settings_.connection, Purpose::kRead);
    if (!connection) return records::Failure(connection.error());
    QSqlQuery query((*connection)->Database());
    query.prepare(QStringLiteral(
        "SELECT coalesce(max(local_number), 0), count(*) FROM tolbek_ledger WHERE station = ?"));
    query.addBindValue(settings_.station);
    if (!query.exec() || !query.next()) return Failure(query);
    const qint64 sent = query.value(0).toLongLong();
    const qint64 fromStation = query.value(1).toLongLong();
    // What another store of this name sent is not this one's: its entries stay unsent.
    if (auto ours = ThisStations(query, settings_.station, store, sent, *newest); !ours)
        return records::Failure(ours.error());
    status->unsent = std::max<qint64>(0, *newest - sent);
    status->fromStation = fromStation;
    return status;
}

namespace {

// This station's entries in its store, walked beside the ledger's of this station, which come
// in local order: each the ledger holds is checked against the store's, and those after the
// ledger's newest are not sent yet.
class LocalWalk final {
public:
    LocalWalk(const records::RecordStore& store, LedgerVerification& verification)
        : store_(store), verification_(verification) {}

    void Meet(qint64 number, const QByteArray& hash) {
        for (const records::ChainEntry* local = Peek(); local && local->number < number;
             local = Next()) {
            verification_.differ << QStringLiteral("記録 %1 が台帳にありません").arg(local->number);
        }
        const records::ChainEntry* local = Peek();
        if (local == nullptr || local->number != number) {
            verification_.differ
                << QStringLiteral(
                       "台帳にこのステーションの記録 %1 がありますが、記録ファイルにはありません")
                       .arg(number);
            return;
        }
        if (local->hash.toLatin1() != hash) {
            verification_.differ
                << QStringLiteral("記録 %1 が台帳と違います（ハッシュが一致しません）").arg(number);
        }
        Next();
    }
    void Rest() {
        while (Peek() != nullptr) {
            verification_.unsent += static_cast<qint64>(batch_.size() - next_);
            next_ = batch_.size();
        }
    }

private:
    const records::ChainEntry* Peek() {
        if (next_ == batch_.size() && !ended_) {
            auto batch = store_.EntriesAfter(after_, kBatch);
            next_ = 0;
            if (batch) {
                batch_ = std::move(*batch);
            } else {
                batch_.clear();
                verification_.error = batch.error();
            }
            ended_ = batch_.empty();
            if (!batch_.empty()) after_ = batch_.back().number;
        }
        return next_ < batch_.size() && verification_.error.isEmpty() ? &batch_[next_] : nullptr;
    }
    const records::ChainEntry* Next() {
        ++next_;
        return Peek();
    }

    const records::RecordStore& store_;
    LedgerVerification& verification_;
    std::vector<records::ChainEntry> batch_;
    std::size_t next_ = 0;
    qint64 after_ = 0;
    bool ended_ = false;
};

}  // namespace

LedgerVerification Ledger::Verify(const records::RecordStore& store,
                                  const std::function<void(qint64)>& progress,
                                  const std::function<bool()>& stop) const {
    LedgerVerification verification;
    const auto connection = Connection::Open(settings_.connection, Purpose::kVerify);
    if (!connection) {
        verification.error = connection.error();
        return verification;
    }
    QSqlQuery query((*connection)->Database());
    records::Fallible<SignedHeads> heads = SignedHeads::Read(query, store, settings_.station);
    if (!heads) {
        verification.error = heads.error();
        return verification;
    }
    // Row by row as the server sends them: the chain is hashed as it arrives, never held.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT position, station, local_number, kind, entry, local_hash, previous_hash, hash "
            "FROM tolbek_ledger ORDER BY position"))) {
        verification.error = Failed(query);
        return verification;
    }
    const QByteArray ours = settings_.station.toUtf8();
    QByteArray previous = kFirstLink.toLatin1();
    LocalWalk local(store, verification);
    while (query.next()) {
        ++verification.count;
        if ((verification.count & 0xffff) == 0) {
            if (progress) progress(verification.count);
            if (stop && stop()) {
                verification.error = QStringLiteral("台帳の確認を中止しました");
                return verification;
            }
        }
        const qint64 position = query.value(0).toLongLong();
        const QByteArray station = query.value(1).toString().toUtf8();
        const qint64 number = query.value(2).toLongLong();
        const QByteArray localHash = query.value(5).toString().toLatin1();
        const QByteArray hash = query.value(7).toString().toLatin1();
        if (verification.broken.isEmpty() &&
            (position != verification.count || query.value(6).toString().toLatin1() != previous ||
             QCryptographicHash::hash(query.value(4).toString().toUtf8(),
                                      QCryptographicHash::Sha256)
                     .toHex() != localHash ||
             hash != LinkHash(previous, position, station, number,
                              query.value(3).toString().toLatin1(), localHash))) {
            verification.broken =
                QStringLiteral("台帳の %1 番目（%2 の記録 %3）で連なりが切れています")
                    .arg(verification.count)
                    .arg(QString::fromUtf8(station))
                    .arg(number);
        }
        previous = hash;
        heads->Meet(position, hash);
        if (station == ours) local.Meet(number, localHash);
        if (!verification.error.isEmpty()) return verification;
    }
    if (query.lastError().type() != QSqlError::NoError) {
        verification.error = Failed(query);
        return verification;
    }
    local.Rest();
    heads->End(verification.count);
    verification.checkpoints = heads->Faults();
    verification.signedHeads = heads->Count();
    return verification;
}

records::Fallible<SharedPage> Ledger::Newest(const records::RecordStore& store, qint64 offset,
                                             qint64 count, const records::LotFilter& filter,
                                             bool decisions) const {
    const auto taken = Snapshot::Take(settings_, store);
    if (!taken) return records::Failure(taken.error());
    Snapshot& snapshot = **taken;
    Unsent* unsent = &snapshot.Local();
    using Judged = records::LotFilter::Judged;
    decisions = decisions && filter.KeepsDecisions();
    const auto lets = [&](const SharedRow& row) {
        if (const auto* lot = std::get_if<records::InspectedDraw>(&row.entry))
            return filter.Lets(*lot);
        return decisions && filter.Lets(std::get<records::DecisionRecord>(row.entry).decision);
    };
    SharedPage page;
    const auto wanted = [&] { return count < 0 || static_cast<qint64>(page.rows.size()) < count; };
    // This station's not sent yet are the newest.
    std::vector<SharedRow> local;
    for (auto row = unsent->rows.rbegin(); row != unsent->rows.rend(); ++row) {
        if (lets(*row)) local.push_back(std::move(*row));
    }
    for (auto i = static_cast<std::size_t>(offset); i < local.size() && wanted(); ++i)
        page.rows.push_back(std::move(local[i]));
    if (!wanted()) {
        page.more = true;
        return page;
    }
    // An item's definition or a signature is no lot; the listed index still serves the first
    // condition.
    QStringList where{decisions ? QStringLiteral("d.kind <> 'result' AND d.kind <> 'item' AND "
                                                 "d.kind <> 'signature'")
                                : QStringLiteral("d.kind = 'draw'")};
    QVariantList values;
    if (!filter.item.isEmpty()) {
        where << QStringLiteral("strpos(coalesce(d.item, r.item, ''), ?) > 0");
        values << filter.item;
    }
    if (!filter.lotContains.isEmpty()) {
        where << QStringLiteral("strpos(coalesce(d.lot, r.lot, ''), ?) > 0");
        values << filter.lotContains;
    }
    if (!filter.day.isEmpty()) {
        where << QStringLiteral(
            "left(coalesce(tolbek_field(d.entry, 'drawn_at'), tolbek_field(d.entry, "
            "'decided_at')), 11) = ?");
        values << filter.day + QLatin1Char('T');
    }
    if (filter.judged == Judged::kNotYet) where << QStringLiteral("r.entry IS NULL");
    if (filter.judged == Judged::kAccepted || filter.judged == Judged::kRejected) {
        where << QStringLiteral("r.verdict = ?");
        values << records::VerdictText(filter.judged == Judged::kAccepted
                                           ? records::Verdict::kAccept
                                           : records::Verdict::kReject);
    }
    const qint64 limit = count < 0 ? -1 : count - static_cast<qint64>(page.rows.size());
    QSqlQuery& query = snapshot.Query();
    const bool prepared =
        query.prepare(kRows + QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) +
                      QStringLiteral(" ORDER BY d.position DESC LIMIT ? OFFSET ?"));
    for (const QVariant& value : values) query.addBindValue(value);
    query.addBindValue(limit < 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(limit));
    query.addBindValue(std::max<qint64>(0, offset - static_cast<qint64>(local.size())));
    if (!prepared || !query.exec()) return Failure(query);
    qint64 read = 0;
    while (query.next()) {
        ++read;
        std::optional<SharedRow> row = RowOf(query);
        if (!row) continue;
        // A result not sent yet shows in its lot; the row is the server's choice all the same,
        // so that the next page starts where this one ends.
        unsent->Complete(*row, settings_.station);
        page.rows.push_back(std::move(*row));
    }
    if (query.lastError().type() != QSqlError::NoError) return Failure(query);
    page.more = limit >= 0 && read == limit;
    return page;
}

records::Fallible<records::Series> Ledger::SeriesOf(const records::SeriesKey& key,
                                                    const records::RecordStore& store) const {
    const auto taken = Snapshot::Take(settings_, store);
    if (!taken) return records::Failure(taken.error());
    Snapshot& snapshot = **taken;
    Unsent* unsent = &snapshot.Local();
    QSqlQuery& query = snapshot.Query();
    // A class's AQL is not among the columns the ledger selects on: its lots are those of the
    // 品目, picked here.
    const bool ofClass = !key.className.isEmpty();
    const bool prepared = query.prepare(kRows + QStringLiteral("WHERE ") + OfItem(!ofClass) +
                                        QStringLiteral(" ORDER BY d.position"));
    BindItem(query, ofClass ? QStringList{key.item} : QStringList{key.item, key.level, key.aql});
    if (!prepared || !query.exec()) return Failure(query);
    records::Series series;
    const auto add = [&](SharedRow row) {
        unsent->Complete(row, settings_.station);
        if (auto* lot = std::get_if<records::InspectedDraw>(&row.entry)) {
            if (records::InSeries(*lot, key)) series.entries.emplace_back(std::move(*lot));
            return;
        }
        const auto& decision = std::get<records::DecisionRecord>(row.entry);
        if (records::InSeries(decision.decision, key)) series.entries.emplace_back(decision);
    };
    while (query.next()) {
        if (std::optional<SharedRow> row = RowOf(query)) add(std::move(*row));
    }
    if (query.lastError().type() != QSqlError::NoError) return Failure(query);
    // This station's entries not sent yet come after everything that has arrived.
    for (SharedRow& row : unsent->rows) add(std::move(row));
    series.status = records::StatusOf(series.entries, key);
    return series;
}

namespace {

// The series this station last read from the ledger stopped (検査停止), kept beside its store:
// while the ledger cannot be read, its own record may not know of the stop.
class StoppedSeries final {
public:
    explicit StoppedSeries(const QString& storePath)
        : file_(storePath, QLatin1String(".stopped")) {}

    bool Holds(const records::SeriesKey& key) const { return Keys().contains(Line(key)); }
    void Mark(const records::SeriesKey& key, bool stopped) const {
        QStringList keys = Keys();
        if (keys.contains(Line(key)) == stopped) return;
        if (stopped) {
            keys << Line(key);
        } else {
            keys.removeAll(Line(key));
        }
        QByteArray text;
        for (const QString& line : keys) text += line.toUtf8() + '\n';
        // Said, and no more: the series' own record still refuses what it knows to be stopped.
        if (const auto written = file_.Replace(text); !written) {
            qWarning(
                "%s",
                qUtf8Printable(
                    QStringLiteral("検査停止の系列の記録 %1 を書けません").arg(written.error())));
        }
    }

private:
    static QString Line(const records::SeriesKey& key) {
        // A class's series has its name too; a lot's single plan reads as it always did.
        QStringList fields{key.item, key.level, key.aql};
        if (!key.className.isEmpty()) fields << key.className;
        return fields.join(QLatin1Char('\t'));
    }
    QStringList Keys() const {
        return QString::fromUtf8(file_.Read()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    FileBeside file_;
};

}  // namespace

records::Fallible<std::optional<records::ItemRecord>> Ledger::ItemNamed(
    const QString& code, const records::RecordStore& store) const {
    using Found = std::optional<records::ItemRecord>;
    const records::Fallible<Found> local = store.ItemNamed(code);
    if (!local) return records::Failure(local.error());
    const auto connection = Connection::Open(settings_.connection, Purpose::kRead);
    if (!connection) return records::Failure(connection.error());
    QSqlQuery query((*connection)->Database());
    query.setForwardOnly(true);
    const records::Fallible<qint64> sent = LastSent(query, settings_.station);
    if (!sent) return records::Failure(sent.error());
    // Not sent yet, it arrives after everything the ledger holds.
    if (*local && (*local)->number > *sent) return *local;
    if (!query.prepare(QStringLiteral("SELECT entry, local_hash FROM tolbek_ledger WHERE item = ? "
                                      "AND kind = 'item' ORDER BY position DESC LIMIT 1"))) {
        return Failure(query);
    }
    query.addBindValue(code);
    if (!query.exec()) return Failure(query);
    if (!query.next()) return *local;
    std::optional<records::ChainRecord> entry =
        records::EntryOfText(query.value(0).toString().toUtf8(), query.value(1).toString());
    if (auto* item = entry ? std::get_if<records::ItemRecord>(&*entry) : nullptr)
        return Found{std::move(*item)};
    return *local;
}

records::Fallible<std::vector<records::SignatureRecord>> Ledger::SignaturesOf(
    const QString& station, qint64 number) const {
    const auto connection = Connection::Open(settings_.connection, Purpose::kRead);
    if (!connection) return records::Failure(connection.error());
    QSqlQuery query((*connection)->Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT entry, local_hash FROM tolbek_ledger WHERE station = ? AND draw_number = ? AND "
        "kind = 'signature' ORDER BY local_number"));
    query.addBindValue(station);
    query.addBindValue(number);
    if (!query.exec()) return Failure(query);
    std::vector<records::SignatureRecord> signatures;
    while (query.next()) {
        const std::optional<records::ChainRecord> entry =
            records::EntryOfText(query.value(0).toString().toUtf8(), query.value(1).toString());
        if (const auto* signature =
                entry ? std::get_if<records::SignatureRecord>(&*entry) : nullptr)
            signatures.push_back(*signature);
    }
    return signatures;
}

records::Fallible<std::optional<records::ItemRecord>> SharedItem(const QString& code,
                                                                 const records::RecordStore& store,
                                                                 QString& notice) {
    const std::optional<LedgerSettings> settings = ConfiguredLedger();
    if (!settings) return store.ItemNamed(code);
    auto shared = Ledger(*settings).ItemNamed(code, store);
    if (shared) return shared;
    notice = QStringLiteral("%1。このステーションの品目マスターを使います").arg(shared.error());
    return store.ItemNamed(code);
}

records::Fallible<records::Series> SharedSeries(const records::SeriesKey& key,
                                                const records::RecordStore& store,
                                                QString& notice) {
    const std::optional<LedgerSettings> settings = ConfiguredLedger();
    if (!settings) return store.SeriesOf(key);
    const StoppedSeries stopped(store.Path());
    records::Fallible<records::Series> shared = Ledger(*settings).SeriesOf(key, store);
    if (shared) {
        stopped.Mark(key, shared->status.state == core::SchemeState::kDiscontinued);
        return shared;
    }
    notice = QStringLiteral("%1。このステーションの記録だけで切替えを判断しています")
                 .arg(shared.error());
    records::Fallible<records::Series> own = store.SeriesOf(key);
    if (own && own->status.state != core::SchemeState::kDiscontinued && stopped.Holds(key)) {
        own->status.state = core::SchemeState::kDiscontinued;
        own->status.reason =
            "台帳で最後に読んだとき検査停止でした。台帳から再開が読めるまで抜き取りません";
    }
    return own;
}

}  // namespace ledger

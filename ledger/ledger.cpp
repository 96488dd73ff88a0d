#include "ledger/ledger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "records/entry_text.h"

namespace ledger {

namespace {

constexpr int kBatch = 500;  // entries a transaction
const QString kFirstLink = QString(64, QLatin1Char('0'));

// One connection for one operation, closed at its end.
class Connection final {
public:
    explicit Connection(const QString& connection)
        : name_(QStringLiteral("ledger-%1").arg(++counter_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        // A server that cannot be reached is given up on soon; the string's own timeout wins.
        db.setConnectOptions(QStringLiteral("connect_timeout=10 ") + connection);
        if (!db.isValid()) {
            error_ = QStringLiteral("PostgreSQL のドライバー（libqt6sql6-psql）がありません");
        } else if (!db.open()) {
            error_ = Said(db.lastError());
        }
    }
    ~Connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(name_, false); }
    const QString& Error() const { return error_; }

    static QString Said(const QSqlError& error) {
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        return QStringLiteral("台帳に接続できません（%1）").arg(text.trimmed());
    }

private:
    static inline std::atomic<quint64> counter_{0};
    QString name_;
    QString error_;
};

QString Failed(const QSqlQuery& query) {
    const QSqlError error = query.lastError();
    return QStringLiteral("台帳を読み書きできません（%1）")
        .arg((error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed());
}

// The newest local number of `station` the ledger holds, or nothing after setting `error`.
std::optional<qint64> LastSent(QSqlQuery& query, const QString& station, QString& error) {
    query.prepare(QStringLiteral(
        "SELECT coalesce(max(local_number), 0) FROM tolbek_ledger WHERE station = ?"));
    query.addBindValue(station);
    if (!query.exec() || !query.next()) {
        error = Failed(query);
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// The newest local number known to be in the ledger and when a push last reached it, kept beside
// the store, so that both can be told while the server cannot be reached.
class SentMark final {
public:
    explicit SentMark(const QString& storePath) : path_(storePath + QStringLiteral(".sent")) {}
    struct Mark {
        qint64 number = 0;
        QDateTime at;
    };
    Mark Read() const {
        // A pipe or a device in its place would be waited on for ever.
        QFile file(path_);
        if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly)) return {};
        const qint64 number = file.readLine().trimmed().toLongLong();
        return {number, records::MomentOf(QString::fromLatin1(file.readLine().trimmed()))};
    }
    void Write(qint64 number) const {
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(number) + '\n' +
                       records::MomentText(QDateTime::currentDateTime()).toLatin1() + '\n');
            file.commit();
        }
    }

private:
    QString path_;
};

// Lots with their newest results, and decisions, in the order given: a result belongs to the
// draw of its own station's number.
struct Assembled {
    std::vector<StationLot> lots;
    std::vector<std::pair<std::size_t, records::DecisionRecord>> decisions;  // after lots[i - 1]
};

Assembled Assemble(const std::vector<StationEntry>& entries) {
    Assembled assembled;
    std::map<std::pair<QString, qint64>, std::size_t> drawAt;
    for (const StationEntry& each : entries) {
        if (const auto* draw = std::get_if<records::Record>(&each.entry)) {
            drawAt[{each.station, draw->number}] = assembled.lots.size();
            assembled.lots.push_back({each.station, {*draw, std::nullopt}});
        } else if (const auto* result = std::get_if<records::ResultRecord>(&each.entry)) {
            const auto found = drawAt.find({each.station, result->result.drawNumber});
            if (found != drawAt.end()) assembled.lots[found->second].lot.newestResult = *result;
        } else {
            assembled.decisions.emplace_back(assembled.lots.size(),
                                             std::get<records::DecisionRecord>(each.entry));
        }
    }
    return assembled;
}

// Hands `take` each entry of the store numbered after `after`, in order, a batch at a time;
// false after setting `error` when the store cannot be read.
bool EachEntryAfter(records::RecordStore& store, qint64 after,
                    const std::function<void(const records::ChainEntry&)>& take, QString& error) {
    for (;;) {
        const std::vector<records::ChainEntry> entries = store.EntriesAfter(after, kBatch);
        if (!store.Error().isEmpty()) {
            error = store.Error();
            return false;
        }
        if (entries.empty()) return true;
        for (const records::ChainEntry& entry : entries) take(entry);
        after = entries.back().number;
    }
}

// Why what the ledger holds under this station's name is not this store's own (another plant's
// ledger, or another station of the same name), read at the newest it holds; empty when it is.
QString NotThisStations(QSqlQuery& query, const QString& station, records::RecordStore& store,
                        qint64 sent, qint64 newest) {
    if (sent == 0) return {};
    const QString notOurs =
        QStringLiteral(
            "台帳にあるこのステーション（%1）の記録 %2 は、この記録ファイルのものではありません"
            "（別の工場の台帳か、同じ名前の別のステーション）。台帳には送りません")
            .arg(station)
            .arg(sent);
    if (sent > newest) return notOurs;
    query.prepare(QStringLiteral(
        "SELECT local_hash FROM tolbek_ledger WHERE station = ? AND local_number = ?"));
    query.addBindValue(station);
    query.addBindValue(sent);
    if (!query.exec() || !query.next()) return Failed(query);
    const std::vector<records::ChainEntry> ours = store.EntriesAfter(sent - 1, 1);
    if (!store.Error().isEmpty()) return store.Error();
    return ours.empty() || ours.front().number != sent ||
                   ours.front().hash != query.value(0).toString()
               ? notOurs
               : QString();
}

}  // namespace

QString LinkHash(const QString& previousHash, qint64 position, const QString& station,
                 qint64 localNumber, const QString& kind, const QString& localHash) {
    const QString text = QStringList{previousHash, QString::number(position),
                                     station,      QString::number(localNumber),
                                     kind,         localHash}
                             .join(QLatin1Char('\n'));
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Ledger::Ledger(LedgerSettings settings) : settings_(std::move(settings)) {}

PushOutcome Ledger::Push(records::RecordStore& store) {
    PushOutcome outcome;
    const qint64 newest = store.NewestNumber();
    if (!store.Error().isEmpty()) {
        outcome.error = store.Error();
        return outcome;
    }
    const SentMark mark(store.Path());
    outcome.unsent = std::max<qint64>(0, newest - mark.Read().number);
    const Connection connection(settings_.connection);
    if (!connection.Error().isEmpty()) {
        outcome.error = connection.Error();
        return outcome;
    }
    QSqlQuery query(connection.Database());
    std::optional<qint64> sent = LastSent(query, settings_.station, outcome.error);
    if (!sent) return outcome;
    outcome.error = NotThisStations(query, settings_.station, store, *sent, newest);
    if (!outcome.error.isEmpty()) return outcome;
    // A batch a transaction: what a killed push had begun is rolled back whole, and the next
    // push starts after what did arrive.
    while (*sent < newest) {
        const std::vector<records::ChainEntry> entries = store.EntriesAfter(*sent, kBatch);
        if (!store.Error().isEmpty() || entries.empty()) {
            outcome.error = store.Error();
            break;
        }
        if (!connection.Database().transaction()) {
            outcome.error = Connection::Said(connection.Database().lastError());
            break;
        }
        bool written = true;
        query.prepare(QStringLiteral(
            "INSERT INTO tolbek_ledger (station, local_number, kind, entry, local_hash) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT (station, local_number) DO NOTHING"));
        for (const records::ChainEntry& entry : entries) {
            query.addBindValue(settings_.station);
            query.addBindValue(entry.number);
            query.addBindValue(entry.kind);
            query.addBindValue(QString::fromUtf8(entry.text));
            query.addBindValue(entry.hash);
            if (!query.exec()) {
                outcome.error = Failed(query);
                written = false;
                break;
            }
        }
        if (!written || !connection.Database().commit()) {
            if (outcome.error.isEmpty())
                outcome.error = Connection::Said(connection.Database().lastError());
            connection.Database().rollback();
            break;
        }
        outcome.sent += static_cast<qint64>(entries.size());
        *sent = entries.back().number;
    }
    outcome.unsent = std::max<qint64>(0, newest - *sent);
    // Written only when it moves: writing it changes the store's folder, which a Pusher watches.
    if (outcome.sent > 0 || mark.Read().number != *sent) mark.Write(*sent);
    return outcome;
}

LedgerStatus LocalStatus(records::RecordStore& store) {
    LedgerStatus status;
    const qint64 newest = store.NewestNumber();
    const SentMark::Mark mark = SentMark(store.Path()).Read();
    status.unsent = std::max<qint64>(0, newest - mark.number);
    status.lastPush = mark.at;
    status.error = store.Error();
    return status;
}

LedgerStatus Ledger::Status(records::RecordStore& store) {
    LedgerStatus status = LocalStatus(store);
    if (!status.error.isEmpty()) return status;
    const qint64 newest = store.NewestNumber();
    const Connection connection(settings_.connection);
    if (!connection.Error().isEmpty()) {
        status.error = connection.Error();
        return status;
    }
    QSqlQuery query(connection.Database());
    query.prepare(QStringLiteral(
        "SELECT coalesce(max(local_number), 0), count(*) FROM tolbek_ledger WHERE station = ?"));
    query.addBindValue(settings_.station);
    if (!query.exec() || !query.next()) {
        status.error = Failed(query);
        return status;
    }
    status.unsent = std::max<qint64>(0, newest - query.value(0).toLongLong());
    status.fromStation = query.value(1).toLongLong();
    return status;
}

LedgerVerification Ledger::Verify(records::RecordStore& store) {
    LedgerVerification verification;
    const Connection connection(settings_.connection);
    if (!connection.Error().isEmpty()) {
        verification.error = connection.Error();
        return verification;
    }
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT position, station, local_number, kind, entry, local_hash, previous_hash, hash "
            "FROM tolbek_ledger ORDER BY position"))) {
        verification.error = Failed(query);
        return verification;
    }
    QString previous = kFirstLink;
    std::map<qint64, QString> ours;  // this station's local numbers and their hashes
    while (query.next()) {
        ++verification.count;
        const qint64 position = query.value(0).toLongLong();
        const QString station = query.value(1).toString();
        const qint64 number = query.value(2).toLongLong();
        const QString localHash = query.value(5).toString();
        const QString hash = query.value(7).toString();
        const bool entryHolds =
            QCryptographicHash::hash(query.value(4).toString().toUtf8(), QCryptographicHash::Sha256)
                .toHex() == localHash.toLatin1();
        if (verification.broken.isEmpty() &&
            (position != verification.count || query.value(6).toString() != previous ||
             !entryHolds ||
             hash != LinkHash(previous, position, station, number, query.value(3).toString(),
                              localHash))) {
            verification.broken =
                QStringLiteral("台帳の %1 番目（%2 の記録 %3）で連なりが切れています")
                    .arg(verification.count)
                    .arg(station)
                    .arg(number);
        }
        previous = hash;
        if (station == settings_.station) ours.emplace(number, localHash);
    }
    if (query.lastError().type() != QSqlError::NoError) {
        verification.error = Failed(query);
        return verification;
    }
    // Every local entry is in the ledger with its hash, up to the newest the ledger holds; the
    // rest are not sent yet. Nothing in the ledger says it comes from here without being here.
    const qint64 lastSent = ours.empty() ? 0 : ours.rbegin()->first;
    const auto check = [&](const records::ChainEntry& entry) {
        const auto found = ours.find(entry.number);
        if (found == ours.end()) {
            if (entry.number <= lastSent) {
                verification.differ
                    << QStringLiteral("記録 %1 が台帳にありません").arg(entry.number);
            } else {
                ++verification.unsent;
            }
            return;
        }
        if (found->second != entry.hash) {
            verification.differ << QStringLiteral(
                                       "記録 %1 が台帳と違います（ハッシュが一致しません）")
                                       .arg(entry.number);
        }
        ours.erase(found);
    };
    if (!EachEntryAfter(store, 0, check, verification.error)) return verification;
    for (const auto& [number, hash] : ours) {
        verification.differ
            << QStringLiteral(
                   "台帳にこのステーションの記録 %1 がありますが、記録ファイルにはありません")
                   .arg(number);
    }
    return verification;
}

namespace {

// Every entry of the ledger in arrival order, read back from its text; nothing after setting
// `error`. Rows that are no entry of this program's (which Verify reports) are left out.
std::optional<std::vector<StationEntry>> ReadEntries(const Connection& connection, QString& error) {
    if (!connection.Error().isEmpty()) {
        error = connection.Error();
        return std::nullopt;
    }
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT station, entry, local_hash FROM tolbek_ledger ORDER BY position"))) {
        error = Failed(query);
        return std::nullopt;
    }
    std::vector<StationEntry> entries;
    while (query.next()) {
        std::optional<records::ChainRecord> entry =
            records::EntryOfText(query.value(1).toString().toUtf8(), query.value(2).toString());
        if (entry) entries.push_back({query.value(0).toString(), std::move(*entry)});
    }
    if (query.lastError().type() != QSqlError::NoError) {
        error = Failed(query);
        return std::nullopt;
    }
    return entries;
}

}  // namespace

std::optional<std::vector<StationEntry>> Ledger::EntriesWithUnsent(records::RecordStore& store,
                                                                   QString& error) {
    const Connection connection(settings_.connection);
    std::optional<std::vector<StationEntry>> entries = ReadEntries(connection, error);
    if (!entries) return std::nullopt;
    QSqlQuery query(connection.Database());
    const std::optional<qint64> sent = LastSent(query, settings_.station, error);
    if (!sent) return std::nullopt;
    // This station's entries not sent yet come after everything that has arrived.
    const auto add = [&](const records::ChainEntry& each) {
        if (auto entry = records::EntryOfText(each.text, each.hash))
            entries->push_back({settings_.station, std::move(*entry)});
    };
    if (!EachEntryAfter(store, *sent, add, error)) return std::nullopt;
    return entries;
}

std::optional<std::vector<StationLot>> Ledger::Lots(records::RecordStore& store, QString& error) {
    const std::optional<std::vector<StationEntry>> entries = EntriesWithUnsent(store, error);
    if (!entries) return std::nullopt;
    std::vector<StationLot> lots = Assemble(*entries).lots;
    std::reverse(lots.begin(), lots.end());
    return lots;
}

std::optional<records::Series> Ledger::SeriesOf(const records::SeriesKey& key,
                                                records::RecordStore& store, QString& error) {
    const std::optional<std::vector<StationEntry>> entries = EntriesWithUnsent(store, error);
    if (!entries) return std::nullopt;
    const Assembled assembled = Assemble(*entries);
    records::Series series;
    auto decision = assembled.decisions.begin();
    const auto decisionsUpTo = [&](std::size_t lots) {
        for (; decision != assembled.decisions.end() && decision->first <= lots; ++decision) {
            const records::SchemeDecision& d = decision->second.decision;
            if (d.item == key.item && d.level == key.level && d.aql == key.aql)
                series.entries.emplace_back(decision->second);
        }
    };
    for (std::size_t i = 0; i < assembled.lots.size(); ++i) {
        decisionsUpTo(i);
        if (records::InSeries(assembled.lots[i].lot, key))
            series.entries.emplace_back(assembled.lots[i].lot);
    }
    decisionsUpTo(assembled.lots.size());
    series.status = records::StatusOf(series.entries);
    return series;
}

std::optional<records::Series> SharedSeries(const records::SeriesKey& key,
                                            records::RecordStore& store, QString& notice) {
    if (const std::optional<LedgerSettings> settings = ConfiguredLedger()) {
        QString error;
        std::optional<records::Series> shared = Ledger(*settings).SeriesOf(key, store, error);
        if (shared) return shared;
        notice =
            QStringLiteral("%1。このステーションの記録だけで切替えを判断しています").arg(error);
    }
    return store.SeriesOf(key);
}

}  // namespace ledger

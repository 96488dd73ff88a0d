#include "records/record_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include "records/checked_row.h"
#include "records/entry_rows.h"
#include "records/plain/draw_append.h"
#include "records/store_files.h"
#include "records/stored_row.h"

namespace records {

namespace {

// Each entry takes the schema one version further; the store's user_version says how many ran.
// Version 1 kept draws; version 2 added the sampling plan; version 3 where replaced stores went,
// and the smallest of indexes, which counting the records reads instead of every record;
// version 4 the lot's texts and the inspection results, numbered with the draws in one chain;
// version 5 the severity a lot was inspected under, resubmitted lots, and the decisions on a
// series only a person makes, numbered in the same chain.
const std::vector<QStringList>& Migrations() {
    static const std::vector<QStringList> steps{
        {QStringLiteral("CREATE TABLE draws ("
                        "number INTEGER PRIMARY KEY, drawn_at TEXT NOT NULL, "
                        "lot_size INTEGER NOT NULL, sample_count INTEGER NOT NULL, "
                        "sample TEXT NOT NULL, origin TEXT NOT NULL, version TEXT NOT NULL, "
                        "previous_hash TEXT NOT NULL, hash TEXT NOT NULL)")},
        {QStringLiteral("ALTER TABLE draws ADD COLUMN plan_level TEXT"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN plan_aql TEXT"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN plan_letter TEXT"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN plan_ac INTEGER"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN plan_re INTEGER")},
        {QStringLiteral("CREATE TABLE earlier_stores (moved_at TEXT NOT NULL, "
                        "moved_to TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX draws_counted ON draws (sample_count)")},
        {QStringLiteral("ALTER TABLE draws ADD COLUMN item TEXT"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN lot TEXT"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN inspector TEXT"),
         QStringLiteral("CREATE TABLE results ("
                        "number INTEGER PRIMARY KEY, draw_number INTEGER NOT NULL, "
                        "judged_at TEXT NOT NULL, nonconforming INTEGER NOT NULL, "
                        "marked TEXT NOT NULL, verdict TEXT NOT NULL, plan_level TEXT, "
                        "plan_aql TEXT, plan_letter TEXT, plan_ac INTEGER, plan_re INTEGER, "
                        "item TEXT, lot TEXT, inspector TEXT, reason TEXT, remark TEXT, "
                        "version TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX results_of_draw ON results (draw_number, number)")},
        {QStringLiteral("ALTER TABLE draws ADD COLUMN plan_severity TEXT"),
         QStringLiteral("ALTER TABLE draws ADD COLUMN resubmitted INTEGER"),
         QStringLiteral("ALTER TABLE results ADD COLUMN plan_severity TEXT"),
         QStringLiteral("CREATE TABLE decisions ("
                        "number INTEGER PRIMARY KEY, decided_at TEXT NOT NULL, "
                        "item TEXT NOT NULL, level TEXT NOT NULL, aql TEXT NOT NULL, "
                        "decision TEXT NOT NULL, inspector TEXT NOT NULL, reason TEXT NOT NULL, "
                        "version TEXT NOT NULL, previous_hash TEXT NOT NULL, hash TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX draws_of_item ON draws (item)")},
    };
    return steps;
}

int Latest() {
    return static_cast<int>(Migrations().size());
}

constexpr int kChunk = 1024;

// The tables whose entries are numbered in the one chain, in a store of `schemaVersion`.
QStringList EntryTableNames(int schemaVersion) {
    QStringList tables{QStringLiteral("draws")};
    if (schemaVersion >= 4) tables << QStringLiteral("results");
    if (schemaVersion >= 5) tables << QStringLiteral("decisions");
    return tables;
}

// The number and hash of the entry `where` picks, of any table.
QString EntryQuery(int schemaVersion, const QString& where) {
    QStringList selects;
    for (const QString& table : EntryTableNames(schemaVersion))
        selects << QStringLiteral("SELECT number, hash FROM %1%2").arg(table, where);
    return selects.join(QStringLiteral(" UNION ALL "));
}

// The newest entry's number and hash.
QString NewestEntry(int schemaVersion) {
    return EntryQuery(schemaVersion, {}) + QStringLiteral(" ORDER BY number DESC LIMIT 1");
}

int PrimaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xff;
}

// A file that is not a database, or is damaged.
bool IsDamage(const QSqlError& error) {
    return PrimaryCode(error) == SQLITE_CORRUPT || PrimaryCode(error) == SQLITE_NOTADB;
}

QString Detail(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("不明なエラー") : text;
}

QString Damaged(const QString& path, const QString& why) {
    return QStringLiteral("記録ファイル %1 は壊れています（%2）").arg(path, why);
}

QString ReadError(const QString& path, const QSqlError& error) {
    if (error.nativeErrorCode().toInt() == SQLITE_READONLY_ROLLBACK) {
        return QStringLiteral(
                   "記録ファイル %1 には書き込みが途中で止まった跡（%1-journal）があり、"
                   "読むだけでは元に戻せません。次に記録するとき（抽出・検査結果・判断）に"
                   "元に戻します")
            .arg(path);
    }
    return IsDamage(error)
               ? Damaged(path, Detail(error))
               : QStringLiteral("記録ファイル %1 を読めません（%2）").arg(path, Detail(error));
}

QString CannotOpen(const QString& path, const QSqlError& error) {
    return QStringLiteral("記録ファイル %1 を開けません（%2）").arg(path, Detail(error));
}

QString NotAStore(const QString& path) {
    return QStringLiteral(
               "記録ファイル %1 は Tolbek の記録ファイルではありません（別のプログラムの"
               "データベースです）")
        .arg(path);
}

QString Newer(const QString& path, int version) {
    return QStringLiteral(
               "記録ファイル %1 はこの版より新しい形式（%2）です。新しい版の Tolbek "
               "で開いてください")
        .arg(path)
        .arg(version);
}

QString Vanished(const QString& path, const Head& head) {
    return QStringLiteral(
               "記録ファイル %1 に記録がありません。先頭ファイルによれば記録 %2 まであったはずです"
               "（移されたか消された疑い）。バックアップから戻すか、先頭ファイルと一緒に別の場所"
               "へ移してから新しく始めてください")
        .arg(path)
        .arg(head.number);
}

QString Discontinued(const SeriesKey& key, const core::SchemeStatus& status) {
    return QStringLiteral("%1。再開の判断が記録されるまで、この品目は抜き取れません")
        .arg(StatusSentence(key, status));
}

bool Insert(QSqlQuery& query, const QString& table, const QString& columns,
            const QVariantList& values) {
    QStringList places;
    for (qsizetype i = 0; i < values.size(); ++i) places << QStringLiteral("?");
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns, places.join(QStringLiteral(", "))));
    for (const QVariant& value : values) query.addBindValue(value);
    return query.exec();
}

struct Schema {
    int version = 0;
    int tables = 0;  // another program's database has some at version 0
};

// In one statement, so that both come from one moment: a store created meanwhile is not taken
// for another program's database.
std::optional<Schema> SchemaOf(QSqlQuery& query) {
    if (!query.exec(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), "
                                   "(SELECT count(*) FROM sqlite_master)")) ||
        !query.next()) {
        return std::nullopt;
    }
    return Schema{query.value(0).toInt(), query.value(1).toInt()};
}

// Empty (a store begun), or starting as every SQLite database does.
bool LooksLikeADatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;  // SQLite says why it cannot
    const QByteArray start = file.read(16);
    return start.isEmpty() || start == QByteArray("SQLite format 3", 16);
}

bool SyncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return synced;
}

}  // namespace

// One connection for one operation: the file is opened by its path each time, so a file removed
// or replaced meanwhile is never written through an old descriptor, and closed at the end.
class RecordStore::Connection final {
public:
    Connection(const QString& path, bool writable)
        : name_(QStringLiteral("records-%1").arg(++counter_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(
            writable ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000")
                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY"));
        if (!db.open()) error_ = db.lastError();
    }
    ~Connection() {
        Database().close();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(name_, false); }
    const QSqlError& OpenError() const { return error_; }
    bool IsOpen() const { return error_.type() == QSqlError::NoError; }

private:
    static inline std::atomic<quint64> counter_{0};
    QString name_;
    QSqlError error_;
};

struct RecordStore::Opened {
    std::unique_ptr<QTemporaryDir> scratch;  // where a copy is read, for a store with a WAL
    std::unique_ptr<Connection> connection;  // nothing: no store yet, or error_ says why
    int version = 0;
    std::optional<Head> head;
    bool damaged = false;  // not a database, damaged, or another program's
};

RecordStore::RecordStore(QString path) : path_(std::move(path)) {}

RecordStore::~RecordStore() = default;

QString RecordStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/records.sqlite3");
}

RecordStore::Opened RecordStore::OpenToRead() {
    Opened opened;
    error_ = UnsafeStoreReason(path_, Use::kRead);
    if (!error_.isEmpty()) return opened;
    opened.head = HeadFile(path_).Read(error_);
    if (!error_.isEmpty()) return opened;
    if (!QFileInfo::exists(path_)) {
        if (opened.head) error_ = Vanished(path_, *opened.head);
        return opened;
    }
    // What is no database at all is known from its first bytes, before SQLite or a copy.
    if (!LooksLikeADatabase(path_)) {
        opened.damaged = true;
        error_ = Damaged(path_, QStringLiteral("SQLite のデータベースの形をしていません"));
        return opened;
    }
    // Beside a WAL file (an earlier version's store, or one planted) SQLite writes an index to
    // read at all: a copy is read instead, so that reading writes nothing beside the store.
    QString readFrom = path_;
    if (QFileInfo::exists(path_ + QStringLiteral("-wal"))) {
        opened.scratch = std::make_unique<QTemporaryDir>();
        readFrom = opened.scratch->filePath(QStringLiteral("records.sqlite3"));
        if (!opened.scratch->isValid() || !QFile::copy(path_, readFrom) ||
            !QFile::copy(path_ + QStringLiteral("-wal"), readFrom + QStringLiteral("-wal"))) {
            error_ = QStringLiteral("記録ファイル %1 を読むための写しを作れません").arg(path_);
            return opened;
        }
    }
    auto connection = std::make_unique<Connection>(readFrom, false);
    if (!connection->IsOpen()) {
        error_ = CannotOpen(path_, connection->OpenError());
        return opened;
    }
    QSqlQuery query(connection->Database());
    const auto failed = [&] {
        opened.damaged = IsDamage(query.lastError());
        error_ = ReadError(path_, query.lastError());
        return std::move(opened);
    };
    const std::optional<Schema> schema = SchemaOf(query);
    if (!schema) return failed();
    if (schema->version > Latest()) {
        error_ = Newer(path_, schema->version);
        return opened;
    }
    if (schema->version == 0) {
        if (schema->tables != 0) {
            opened.damaged = true;
            error_ = NotAStore(path_);
        } else if (opened.head) {
            error_ = Vanished(path_, *opened.head);
        }
        return opened;  // an empty file: a store begun, with nothing in it yet
    }
    // The newest record's page: a file cut short, or a damaged table, shows here.
    if (!query.exec(
            QStringLiteral("SELECT number, hash FROM draws ORDER BY number DESC LIMIT 1"))) {
        return failed();
    }
    query.next();
    if (query.lastError().type() != QSqlError::NoError) return failed();
    opened.version = schema->version;
    opened.connection = std::move(connection);
    return opened;
}

bool RecordStore::MendInterruptedWrite() {
    if (!QFileInfo::exists(path_ + QStringLiteral("-journal")) || !QFileInfo::exists(path_))
        return true;
    error_ = UnsafeStoreReason(path_, Use::kWrite);
    if (!error_.isEmpty()) return false;
    // A writable connection rolls a hot journal back as it takes its first lock; the write lock
    // makes sure no live writer's journal is taken for one.
    const Connection connection(path_, true);
    if (!connection.IsOpen()) {
        error_ = CannotOpen(path_, connection.OpenError());
        return false;
    }
    QSqlQuery query(connection.Database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")) || !query.exec(QStringLiteral("COMMIT"))) {
        error_ = QStringLiteral("記録ファイル %1 の途中で止まった書き込みを元に戻せません（%2）")
                     .arg(path_, Detail(query.lastError()));
        return false;
    }
    return true;
}

Appended RecordStore::Append(const Draw& draw) {
    Appended appended;
    if (!MendInterruptedWrite()) {
        appended.error = error_;
        return appended;
    }
    DrawRecord record;
    record.draw = draw;
    const Writer write = [&](QSqlQuery& query, qint64 number, const QString& previous,
                             QString& hash) {
        if (const std::optional<SeriesKey> key = SeriesKeyOf(draw)) {
            const std::optional<Series> series = ReadSeries(query, Latest(), *key);
            if (!series) return false;
            if (series->status.state == core::SchemeState::kDiscontinued)
                return Refuse(Discontinued(*key, series->status));
        }
        record.number = number;
        record.previousHash = previous;
        record.hash = hash = HashOf(number, draw, previous);
        return Insert(query, QStringLiteral("draws"), ColumnList(Latest()), ValuesOf(record));
    };
    // Damage is looked for by reading first, so that the file goes aside as it was found, with
    // every file beside it; damage found only while writing sends it aside then.
    const bool damagedBefore = OpenToRead().damaged;
    if (!damagedBefore && !error_.isEmpty()) {
        appended.error = error_;
        return appended;
    }
    bool damaged = damagedBefore;
    std::optional<Written> written;
    if (!damaged) written = TryAppend(write, {}, damaged);
    if (damaged) {
        appended.movedAside = MoveAside(path_, error_);
        if (!appended.movedAside.isEmpty())
            written = TryAppend(write, appended.movedAside, damaged);
    }
    appended.refused = refused_;
    if (Settled(written, appended.error, appended.notice)) appended.record = record;
    return appended;
}

ResultAppended RecordStore::Append(const Result& result) {
    ResultRecord record;
    record.result = result;
    const Writer write = [&](QSqlQuery& query, qint64 number, const QString& previous,
                             QString& hash) {
        // The draw is read in the same transaction, so that what is checked is what is there.
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + ColumnList(Latest()) +
                      QStringLiteral(" FROM draws WHERE number = ?"));
        query.addBindValue(result.drawNumber);
        if (!query.exec()) return false;
        if (!query.next())
            return Refuse(
                QStringLiteral("記録番号 %1 の抽出の記録はありません").arg(result.drawNumber));
        const QString refusal = ResultRefusal(DrawRecordOf(query).draw, result);
        query.finish();
        if (!refusal.isEmpty()) return Refuse(refusal);
        // Checked here, under the write lock: two corrections racing on one draw cannot both
        // find it unjudged.
        if (result.reason.isEmpty()) {
            query.prepare(QStringLiteral("SELECT 1 FROM results WHERE draw_number = ? LIMIT 1"));
            query.addBindValue(result.drawNumber);
            if (!query.exec()) return false;
            if (query.next()) {
                return Refuse(QStringLiteral("記録 %1 には検査結果があります。訂正するには訂正"
                                             "理由が必要です")
                                  .arg(result.drawNumber));
            }
            query.finish();
        }
        record.number = number;
        record.previousHash = previous;
        record.hash = hash = HashOf(number, result, previous);
        return Insert(query, QStringLiteral("results"), ResultColumnList(Latest()),
                      ValuesOf(record));
    };
    return AppendAfterDraws(write, record);
}

template <typename Entry>
EntryAppended<Entry> RecordStore::AppendAfterDraws(const Writer& write, const Entry& record) {
    EntryAppended<Entry> appended;
    if (!MendInterruptedWrite()) {
        appended.error = error_;
        return appended;
    }
    bool damaged = false;
    const std::optional<Written> written = TryAppend(write, {}, damaged);
    appended.refused = refused_;
    if (Settled(written, appended.error, appended.notice)) appended.record = record;
    return appended;
}

bool RecordStore::Refuse(const QString& why) {
    refused_ = true;
    error_ = why;
    return false;
}

DecisionAppended RecordStore::Append(const SchemeDecision& decision,
                                     const std::optional<core::SchemeStatus>& shared) {
    DecisionRecord record;
    record.decision = decision;
    const Writer write = [&](QSqlQuery& query, qint64 number, const QString& previous,
                             QString& hash) {
        // Checked against the series as it stands in this transaction.
        std::optional<core::SchemeStatus> status = shared;
        if (!status) {
            const SeriesKey key{decision.item, decision.level, decision.aql};
            const std::optional<Series> series = ReadSeries(query, Latest(), key);
            if (!series) return false;
            status = series->status;
        }
        std::optional<std::string> refusal = core::DecisionRefusal(*status, decision.decision);
        if (decision.inspector.isEmpty() || decision.reason.isEmpty())
            refusal = "判断には検査者と理由が必要です";
        if (refusal) return Refuse(QString::fromStdString(*refusal));
        record.number = number;
        record.previousHash = previous;
        record.hash = hash = HashOf(number, decision, previous);
        return Insert(query, QStringLiteral("decisions"), DecisionColumnList(), ValuesOf(record));
    };
    return AppendAfterDraws(write, record);
}

std::optional<Series> RecordStore::SeriesOf(const SeriesKey& key) {
    const Opened opened = OpenToRead();
    if (!opened.connection)
        return error_.isEmpty() ? std::optional<Series>(Series{}) : std::nullopt;
    QSqlQuery query(opened.connection->Database());
    std::optional<Series> series = ReadSeries(query, opened.version, key);
    if (!series) error_ = ReadError(path_, query.lastError());
    return series;
}

// The entry read back, and the head moved on to it; what went wrong in `error`, or what the user
// must hear of a recorded entry in `notice`.
bool RecordStore::Settled(const std::optional<Written>& written, QString& error, QString& notice) {
    if (!written || !Confirmed(*written)) {
        error = error_;
        return false;
    }
    QString headError;
    Head head = written->entry;
    head.stamp = FileStamp(path_);
    if (!HeadFile(path_).Advance(head, headError)) {
        notice = QString::fromStdString(
            plain::HeadNotAdvanced(written->entry.number, headError.toStdString()));
    }
    return true;
}

// The entry read back from the file under its name, as the quick path reads its own: a file
// moved, removed or replaced while it was written does not hold it there. A COMMIT that failed
// may have reached the file all the same (its journal removed under it): looked for by its hash,
// an entry recorded is neither denied nor written again.
bool RecordStore::Confirmed(const Written& written) {
    const Head& entry = written.entry;
    const std::optional<bool> there = plain::EntryIsThere(QFile::encodeName(path_).toStdString(),
                                                          entry.number, entry.hash.toStdString());
    if (there == true) return true;
    const std::string path = path_.toStdString();
    if (!there) {
        const QString unknown = QString::fromStdString(plain::NotConfirmed(entry.number, path));
        error_ = written.committed ? unknown : error_ + QStringLiteral("。") + unknown;
    } else if (written.committed) {
        error_ = QString::fromStdString(plain::NotFoundWhereWritten(entry.number, path));
    }
    return false;
}

std::optional<RecordStore::Written> RecordStore::TryAppend(const Writer& write,
                                                           const QString& replaced, bool& damaged) {
    damaged = false;
    refused_ = false;
    error_ = UnsafeStoreReason(path_, Use::kWrite);
    if (!error_.isEmpty()) return std::nullopt;
    const std::optional<Head> head = HeadFile(path_).Read(error_);
    if (!error_.isEmpty()) return std::nullopt;
    if (!QFileInfo::exists(path_)) {
        // A store renamed or deleted away is not silently begun again at record 1.
        if (head) {
            error_ = Vanished(path_, *head);
            return std::nullopt;
        }
        if (!CreateStoreFile(path_, error_)) return std::nullopt;
    }
    const Connection connection(path_, true);
    if (!connection.IsOpen()) {
        error_ = CannotOpen(path_, connection.OpenError());
        return std::nullopt;
    }
    QSqlQuery query(connection.Database());
    const auto failed = [&]() -> std::optional<Written> {
        if (!refused_) {
            damaged = IsDamage(query.lastError());
            error_ = QStringLiteral("記録ファイル %1 に書き込めません（%2）")
                         .arg(path_, Detail(query.lastError()));
        }
        query.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    };
    // A store left in WAL mode by an earlier version comes back to the rollback journal; that
    // needs the file to itself, which the busy timeout does not wait for.
    for (int waited = 0; !query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) ||
                         !query.next() || query.value(0).toString() != QLatin1String("delete");
         waited += 5) {
        if (PrimaryCode(query.lastError()) != SQLITE_BUSY || waited > 10000) return failed();
        QThread::msleep(5);
    }
    if (!query.exec(QStringLiteral("PRAGMA synchronous=EXTRA")) ||
        !query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return failed();
    }
    const std::optional<Schema> schema = SchemaOf(query);
    if (!schema) return failed();
    const int version = schema->version;
    if (version > Latest()) {
        error_ = Newer(path_, version);
        query.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    if (version == 0) {
        if (schema->tables != 0) {  // another program's database: never written into
            damaged = true;
            error_ = NotAStore(path_);
            query.exec(QStringLiteral("ROLLBACK"));
            return std::nullopt;
        }
    }
    // A file written by something else since its last entry (a page overwritten, a journal
    // rolled back) is checked whole: damage inside would otherwise go on taking entries.
    if (version != 0 && (!head || head->stamp != FileStamp(path_))) {
        if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) return failed();
        if (const QString found = query.value(0).toString(); found != QLatin1String("ok")) {
            damaged = true;
            error_ = Damaged(path_, found);
            query.exec(QStringLiteral("ROLLBACK"));
            return std::nullopt;
        }
    }
    for (int step = version; step < Latest(); ++step) {
        for (const QString& statement : Migrations()[static_cast<std::size_t>(step)]) {
            if (!query.exec(statement)) return failed();
        }
    }
    // Not a step of the schema: an index, which a program that knows no more ignores.
    if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS results_of_item ON results (item)")))
        return failed();
    if (version != Latest() &&
        !query.exec(QStringLiteral("PRAGMA user_version=%1").arg(Latest()))) {
        return failed();
    }
    if (!replaced.isEmpty()) {
        query.prepare(QStringLiteral("INSERT INTO earlier_stores VALUES (?, ?)"));
        query.addBindValue(MomentText(QDateTime::currentDateTime()));
        query.addBindValue(replaced);
        if (!query.exec()) return failed();
    }
    if (!query.exec(NewestEntry(Latest()))) return failed();
    const qint64 number = query.next() ? query.value(0).toLongLong() + 1 : 1;
    const QString previous = number == 1 ? kFirstPreviousHash : query.value(1).toString();
    query.finish();
    // Records removed from the end are not covered over by new ones with their numbers.
    if (head && head->number >= number) {
        error_ = QStringLiteral(
                     "記録ファイル %1 の末尾の%2 がありません（削除の疑い）。調べるまで記録を続け"
                     "ません。バックアップから戻すか、記録ファイルを先頭ファイル（%3）と一緒に別の"
                     "場所へ移してください")
                     .arg(path_, RecordRange(number, head->number), HeadFile(path_).Path());
        query.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    Written written{{number, {}, {}}, false};
    if (!write(query, number, previous, written.entry.hash)) return failed();
    written.committed = query.exec(QStringLiteral("COMMIT"));
    if (!written.committed) failed();
    return written;
}

std::vector<DrawRecord> RecordStore::Newest(qint64 offset, qint64 count) {
    std::vector<DrawRecord> found;
    for (InspectedDraw& lot : Lots(offset, count)) found.push_back(std::move(lot.record));
    return found;
}

namespace {

// The conditions of `filter` on LotsQuery, with the values they are bound to. A store from
// before lots and results has neither: every draw is still to be judged.
QString Where(const LotFilter& filter, int schemaVersion, QVariantList& values) {
    if (schemaVersion < 4) {
        const bool onlyNotYet = filter.item.isEmpty() && filter.lotContains.isEmpty() &&
                                (filter.judged == LotFilter::Judged::kAll ||
                                 filter.judged == LotFilter::Judged::kNotYet);
        return onlyNotYet ? QString() : QStringLiteral(" WHERE 0");
    }
    QStringList conditions;
    if (!filter.item.isEmpty()) {
        conditions << ItemsDraws() << QStringLiteral("coalesce(d.item, r.item) = ?");
        values << filter.item << filter.item << filter.item;
    }
    if (!filter.lotContains.isEmpty()) {
        conditions << QStringLiteral("instr(coalesce(d.lot, r.lot, ''), ?) > 0");
        values << filter.lotContains;
    }
    switch (filter.judged) {
        case LotFilter::Judged::kAll:
            break;
        case LotFilter::Judged::kAccepted:
        case LotFilter::Judged::kRejected:
            conditions << QStringLiteral("r.verdict = ?");
            values << VerdictText(filter.judged == LotFilter::Judged::kAccepted ? Verdict::kAccept
                                                                                : Verdict::kReject);
            break;
        case LotFilter::Judged::kNotYet:
            conditions << QStringLiteral("r.number IS NULL");
            break;
    }
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

}  // namespace

bool LotFilter::Lets(const InspectedDraw& lot) const {
    const Lot texts = lot.LotTexts();
    const std::optional<ResultRecord>& result = lot.newestResult;
    const bool verdict =
        judged == Judged::kAll || (judged == Judged::kNotYet && !result) ||
        (judged != Judged::kNotYet && result &&
         (result->result.verdict == Verdict::kAccept) == (judged == Judged::kAccepted));
    return verdict && (item.isEmpty() || texts.item == item) &&
           (lotContains.isEmpty() || texts.lot.contains(lotContains));
}

std::vector<InspectedDraw> RecordStore::Lots(qint64 offset, qint64 count, const LotFilter& filter) {
    std::vector<InspectedDraw> found;
    const Opened opened = OpenToRead();
    if (!opened.connection) return found;
    QSqlQuery query(opened.connection->Database());
    query.setForwardOnly(true);
    QVariantList values;
    query.prepare(LotsQuery(opened.version) + Where(filter, opened.version, values) +
                  QStringLiteral(" ORDER BY d.number DESC LIMIT ? OFFSET ?"));
    for (const QVariant& value : values + QVariantList{count, offset}) query.addBindValue(value);
    if (!query.exec()) {
        error_ = ReadError(path_, query.lastError());
        return found;
    }
    while (query.next()) found.push_back(InspectedDrawOf(query));
    if (query.lastError().type() != QSqlError::NoError)
        error_ = ReadError(path_, query.lastError());
    return found;
}

std::vector<ResultRecord> RecordStore::ResultsOf(qint64 drawNumber) {
    std::vector<ResultRecord> found;
    const Opened opened = OpenToRead();
    if (!opened.connection || opened.version < 4) return found;
    QSqlQuery query(opened.connection->Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + ResultColumnList(opened.version) +
                  QStringLiteral(" FROM results WHERE draw_number = ? ORDER BY number"));
    query.addBindValue(drawNumber);
    if (!query.exec()) {
        error_ = ReadError(path_, query.lastError());
        return found;
    }
    while (query.next()) found.push_back(ResultRecordOf(query));
    if (query.lastError().type() != QSqlError::NoError)
        error_ = ReadError(path_, query.lastError());
    return found;
}

std::optional<DrawRecord> RecordStore::Fetch(qint64 number) {
    const Opened opened = OpenToRead();
    if (!opened.connection) return std::nullopt;
    QSqlQuery query(opened.connection->Database());
    query.prepare(QStringLiteral("SELECT ") + ColumnList(opened.version) +
                  QStringLiteral(" FROM draws WHERE number = ?"));
    query.addBindValue(number);
    if (!query.exec()) {
        error_ = ReadError(path_, query.lastError());
        return std::nullopt;
    }
    if (!query.next()) return std::nullopt;
    return DrawRecordOf(query);
}

std::optional<DecisionRecord> RecordStore::DecisionAt(qint64 number) {
    const Opened opened = OpenToRead();
    if (!opened.connection || opened.version < 5) return std::nullopt;
    QSqlQuery query(opened.connection->Database());
    query.prepare(QStringLiteral("SELECT ") + DecisionColumnList() +
                  QStringLiteral(" FROM decisions WHERE number = ?"));
    query.addBindValue(number);
    if (!query.exec()) {
        error_ = ReadError(path_, query.lastError());
        return std::nullopt;
    }
    if (!query.next()) return std::nullopt;
    return DecisionRecordOf(query);
}

std::vector<DecisionRecord> RecordStore::Decisions(const QString& item) {
    std::vector<DecisionRecord> found;
    const Opened opened = OpenToRead();
    if (!opened.connection || opened.version < 5) return found;
    QSqlQuery query(opened.connection->Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + DecisionColumnList() +
                  QStringLiteral(" FROM decisions") +
                  (item.isEmpty() ? QString() : QStringLiteral(" WHERE item = ?")) +
                  QStringLiteral(" ORDER BY number DESC"));
    if (!item.isEmpty()) query.addBindValue(item);
    if (!query.exec()) {
        error_ = ReadError(path_, query.lastError());
        return found;
    }
    while (query.next()) found.push_back(DecisionRecordOf(query));
    return found;
}

qint64 RecordStore::Count(const LotFilter& filter) {
    const Opened opened = OpenToRead();
    if (!opened.connection) return 0;
    QSqlQuery query(opened.connection->Database());
    QVariantList values;
    // Unfiltered, the count reads the smallest index alone.
    query.prepare(filter.IsEmpty()
                      ? QStringLiteral("SELECT count(*) FROM draws")
                      : QStringLiteral("SELECT count(*) FROM (") + LotsQuery(opened.version) +
                            Where(filter, opened.version, values) + QStringLiteral(")"));
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        error_ = ReadError(path_, query.lastError());
        return 0;
    }
    return query.value(0).toLongLong();
}

QStringList RecordStore::EarlierStores() {
    const Opened opened = OpenToRead();
    return opened.connection ? EarlierStoresIn(opened) : QStringList();
}

QStringList RecordStore::EarlierStoresIn(const Opened& opened) {
    QStringList earlier;
    if (opened.version < 3) return earlier;
    QSqlQuery query(opened.connection->Database());
    if (!query.exec(
            QStringLiteral("SELECT moved_at, moved_to FROM earlier_stores ORDER BY rowid"))) {
        error_ = ReadError(path_, query.lastError());
        return earlier;
    }
    while (query.next()) {
        earlier << QStringLiteral("以前の記録ファイルは壊れていたため %1 に移しました（%2）")
                       .arg(query.value(1).toString(), query.value(0).toString());
    }
    return earlier;
}

std::vector<ChainEntry> RecordStore::EntriesAfter(qint64 after, int count) {
    std::vector<ChainEntry> entries;
    const Opened opened = OpenToRead();
    if (!opened.connection) return entries;
    EntryRows rows(opened.connection->Database(), EntriesQuery(opened.version, count));
    rows.Start(after);
    while (rows.Next()) {
        const StoredRow row = CheckedRow(rows.Row());
        entries.push_back({row.number, row.kind, row.text, row.hash});
    }
    if (rows.Error().isValid()) error_ = ReadError(path_, rows.Error());
    return entries;
}

qint64 RecordStore::NewestNumber() {
    const Opened opened = OpenToRead();
    if (!opened.connection) return 0;
    QSqlQuery query(opened.connection->Database());
    if (!query.exec(NewestEntry(opened.version))) {
        error_ = ReadError(path_, query.lastError());
        return 0;
    }
    return query.next() ? query.value(0).toLongLong() : 0;
}

Verification RecordStore::Verify(const std::function<bool()>& stop) {
    Verification verification;
    const Opened opened = OpenToRead();
    if (!opened.connection) {
        verification.error = error_;
        return verification;
    }
    verification.earlierStores = EarlierStoresIn(opened);
    QSqlQuery query(opened.connection->Database());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        verification.error = ReadError(path_, query.lastError());
        return verification;
    }
    if (query.value(0).toString() != QLatin1String("ok")) {
        verification.error = Damaged(path_, query.value(0).toString());
        return verification;
    }
    ChainCheck check(opened.head, HeadFile(path_).Path());
    // A chunk at a time, each its own read, so that appends get in between.
    EntryRows rows(opened.connection->Database(), EntriesQuery(opened.version, kChunk));
    qint64 after = std::numeric_limits<qint64>::min();
    for (bool going = true; going;) {
        if (stop()) return check.Finish(false);
        rows.Start(after);
        int read = 0;
        while (going && rows.Next()) {
            ++read;
            const StoredRow row = CheckedRow(rows.Row());
            after = row.number;
            going = check.Add(row);
        }
        if (rows.Error().isValid()) {
            verification.error = ReadError(path_, rows.Error());
            return verification;
        }
        going = going && read == kChunk;
    }
    Verification checked = check.Finish(true);
    checked.earlierStores = verification.earlierStores;
    return checked;
}

std::optional<Head> RecordStore::Backup(const QString& target) {
    // Written beside the target and renamed onto it, so the copy is whole or not there at all;
    // a target that is not a regular file (a device, a pipe) is written into instead.
    const QFileInfo targetInfo(target);
    const bool intoDevice = targetInfo.exists() && !targetInfo.isFile();
    QTemporaryDir scratch;
    const QString copy =
        intoDevice ? scratch.filePath(QStringLiteral("copy.sqlite3"))
                   : target + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    bool made = false;
    const auto failed = [&](const QString& why) -> std::optional<Head> {
        if (made) QFile::remove(copy);
        error_ = QStringLiteral("%1 にバックアップを書けません（%2）").arg(target, why);
        return std::nullopt;
    };
    const Opened opened = OpenToRead();
    if (!opened.connection) {
        if (error_.isEmpty()) error_ = QStringLiteral("記録はまだありません");
        return std::nullopt;
    }
    if (intoDevice && !scratch.isValid()) return failed(scratch.errorString());
    QFile file(copy);  // made here, so that the copy is the user's alone from the start
    if (!file.open(QIODevice::NewOnly)) return failed(file.errorString());
    made = true;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    Head head;
    {
        QSqlQuery query(opened.connection->Database());
        query.prepare(QStringLiteral("VACUUM INTO ?"));
        query.addBindValue(copy);
        if (!query.exec()) return failed(Detail(query.lastError()));
        const Connection copied(copy, false);
        QSqlQuery newest(copied.Database());
        if (!newest.exec(NewestEntry(opened.version))) {
            return failed(Detail(newest.lastError()));
        }
        if (newest.next())
            head = Head{newest.value(0).toLongLong(), newest.value(1).toString(), {}};
    }
    if (intoDevice) {
        QFile into(target);
        if (!file.open(QIODevice::ReadOnly) || !into.open(QIODevice::WriteOnly) ||
            into.write(file.readAll()) != file.size() || !into.flush()) {
            return failed(into.errorString());
        }
        QFile::remove(copy);
        return head;
    }
    if (!SyncFile(copy) ||
        ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    SyncFile(targetInfo.absolutePath());
    return head;
}

}  // namespace records

#include "records/record_store.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <limits>

#include "records/checked_row.h"
#include "records/entry_rows.h"
#include "records/plain/append_entry.h"
#include "records/plain/files.h"
#include "records/plain/schema.h"
#include "records/store_files.h"
#include "records/stored_row.h"

namespace records {

namespace {

constexpr int kChunk = 1024;

QString NewestEntry(int schemaVersion) {
    return QString::fromStdString(plain::EntryQuery(schemaVersion, {}) +
                                  " ORDER BY number DESC LIMIT 1");
}

int PrimaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xff;
}

// A file that is not a database, or is damaged: by SQLite's result code, extended or not.
bool IsDamage(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

bool IsDamage(const QSqlError& error) {
    return IsDamage(PrimaryCode(error));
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

QString WriteFailure(const QString& path, const plain::NotWritten& why) {
    return QStringLiteral("記録ファイル %1 に書き込めません（%2）")
        .arg(path, why.detail.empty() ? QStringLiteral("不明なエラー")
                                      : QString::fromStdString(why.detail));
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
    return plain::files::Sync(PlainPath(path));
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
    // SQLite's own handle of the connection, which the chain's writer works on.
    sqlite3* Handle() const {
        const QVariant handle = Database().driver()->handle();
        return qstrcmp(handle.typeName(), "sqlite3*") == 0
                   ? *static_cast<sqlite3* const*>(handle.constData())
                   : nullptr;
    }
    const QSqlError& OpenError() const { return error_; }
    bool IsOpen() const { return error_.type() == QSqlError::NoError; }

private:
    static inline std::atomic<quint64> counter_{0};
    QString name_;
    QSqlError error_;
};

struct RecordStore::Opened {
    std::unique_ptr<QTemporaryDir> scratch;  // where a copy is read, for a store with a WAL
    std::unique_ptr<Connection> connection;  // nothing: no store yet
    int version = 0;
    std::optional<Head> head;
    bool damaged = false;  // not a database, damaged, or another program's
};

// Why an entry was not written, in words; whether the store is damaged, and whether the entry
// itself was refused rather than the store.
struct RecordStore::Failed {
    QString text;
    bool damaged = false;
    bool refused = false;
};

RecordStore::RecordStore(QString path) : path_(std::move(path)) {}

RecordStore::~RecordStore() = default;

QString RecordStore::DefaultPath() {
    // The local, not the roaming, folder on Windows: records stay on the station that made them.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/records.sqlite3");
}

core::Expected<RecordStore::Opened, RecordStore::Failed> RecordStore::OpenToRead() const {
    Opened opened;
    if (auto safe = SafeToUse(path_, Use::kRead); !safe)
        return core::Unexpected<Failed>{{safe.error()}};
    auto head = HeadFile(path_).Read();
    if (!head) return core::Unexpected<Failed>{{head.error()}};
    opened.head = *head;
    if (!QFileInfo::exists(path_)) {
        if (opened.head) return core::Unexpected<Failed>{{Vanished(path_, *opened.head)}};
        return opened;
    }
    // What is no database at all is known from its first bytes, before SQLite or a copy.
    if (!LooksLikeADatabase(path_))
        return core::Unexpected{Failed{
            Damaged(path_, QStringLiteral("SQLite のデータベースの形をしていません")), true}};
    // Beside a WAL file (an earlier version's store, or one planted) SQLite writes an index to
    // read at all: a copy is read instead, so that reading writes nothing beside the store.
    QString readFrom = path_;
    if (QFileInfo::exists(path_ + QStringLiteral("-wal"))) {
        opened.scratch = std::make_unique<QTemporaryDir>();
        readFrom = opened.scratch->filePath(QStringLiteral("records.sqlite3"));
        if (!opened.scratch->isValid() || !QFile::copy(path_, readFrom) ||
            !QFile::copy(path_ + QStringLiteral("-wal"), readFrom + QStringLiteral("-wal"))) {
            return core::Unexpected<Failed>{
                {QStringLiteral("記録ファイル %1 を読むための写しを作れません").arg(path_)}};
        }
    }
    auto connection = std::make_unique<Connection>(readFrom, false);
    if (!connection->IsOpen())
        return core::Unexpected<Failed>{{CannotOpen(path_, connection->OpenError())}};
    QSqlQuery query(connection->Database());
    const auto unreadable = [&] {
        return core::Unexpected{
            Failed{ReadError(path_, query.lastError()), IsDamage(query.lastError())}};
    };
    const std::optional<Schema> schema = SchemaOf(query);
    if (!schema) return unreadable();
    if (schema->version > plain::kSchemaVersion)
        return core::Unexpected<Failed>{{Newer(path_, schema->version)}};
    if (schema->version == 0) {
        if (schema->tables != 0) return core::Unexpected{Failed{NotAStore(path_), true}};
        if (opened.head) return core::Unexpected<Failed>{{Vanished(path_, *opened.head)}};
        return opened;  // an empty file: a store begun, with nothing in it yet
    }
    // The newest record's page: a file cut short, or a damaged table, shows here.
    if (!query.exec(
            QStringLiteral("SELECT number, hash FROM draws ORDER BY number DESC LIMIT 1"))) {
        return unreadable();
    }
    query.next();
    if (query.lastError().type() != QSqlError::NoError) return unreadable();
    query.finish();
    opened.version = schema->version;
    opened.connection = std::move(connection);
    return opened;
}

template <typename T, typename Reader>
Fallible<T> RecordStore::Read(const Reader& read) const {
    const core::Expected<Opened, Failed> opened = OpenToRead();
    if (!opened) return Failure(opened.error().text);
    if (!opened->connection) return T{};
    return read(*opened);
}

Fallible<> RecordStore::MendInterruptedWrite() const {
    if (!QFileInfo::exists(path_ + QStringLiteral("-journal")) || !QFileInfo::exists(path_))
        return {};
    if (auto safe = SafeToUse(path_, Use::kWrite); !safe) return safe;
    // A writable connection rolls a hot journal back as it takes its first lock; the write lock
    // makes sure no live writer's journal is taken for one.
    const Connection connection(path_, true);
    if (!connection.IsOpen()) return Failure(CannotOpen(path_, connection.OpenError()));
    QSqlQuery query(connection.Database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")) || !query.exec(QStringLiteral("COMMIT"))) {
        return Failure(
            QStringLiteral("記録ファイル %1 の途中で止まった書き込みを元に戻せません（%2）")
                .arg(path_, Detail(query.lastError())));
    }
    return {};
}

namespace {

// The account that makes an entry, taken from the system, never typed.
QString AccountText() {
    return QString::fromStdString(plain::files::Account());
}

plain::NotWritten Refused(const QString& why) {
    return plain::NotWritten{plain::NotWritten::Why::kRefused, why.toStdString(), 0, 0};
}

// An entry the chain's check would refuse is never written.
QString NotInForm(const QString& column) {
    return QStringLiteral("%1 が記録の形になっていないため、記録しません").arg(column);
}

plain::NotWritten ReadFailed(const QSqlQuery& query) {
    return plain::NotWritten{plain::NotWritten::Why::kSql, Detail(query.lastError()).toStdString(),
                             query.lastError().nativeErrorCode().toInt(), 0};
}

using Checked = core::Expected<void, plain::NotWritten>;

// Why `second` cannot be written as the second sample it says it is, as the store now holds
// its first, read inside the write's transaction: the one second sample of a lot.
Checked CheckSecondSample(QSqlQuery& query, const Draw& second) {
    query.setForwardOnly(true);
    query.prepare(LotsQuery(plain::kSchemaVersion) + QStringLiteral(" WHERE d.number = ?"));
    query.addBindValue(second.secondOf);
    if (!query.exec()) return core::Unexpected{ReadFailed(query)};
    if (!query.next()) {
        return core::Unexpected{
            Refused(QStringLiteral("記録番号 %1 の抽出の記録はありません").arg(second.secondOf))};
    }
    const InspectedDraw first = InspectedDrawOf(query);
    query.finish();
    if (const QString refusal = SecondSampleRefusal(first, second); !refusal.isEmpty())
        return core::Unexpected{Refused(refusal)};
    query.prepare(QStringLiteral("SELECT number FROM draws WHERE second_of = ? LIMIT 1"));
    query.addBindValue(second.secondOf);
    if (!query.exec()) return core::Unexpected{ReadFailed(query)};
    if (query.next()) {
        return core::Unexpected{Refused(QStringLiteral("記録 %1 の第 2 サンプルは記録 %2 です")
                                            .arg(second.secondOf)
                                            .arg(query.value(0).toLongLong()))};
    }
    query.finish();
    return {};
}

// Why a result of the second sample of draw `first` cannot take `firstCount` as its first's.
Checked CheckFirstCount(QSqlQuery& query, qint64 first, std::optional<int> firstCount) {
    query.prepare(LotsQuery(plain::kSchemaVersion) + QStringLiteral(" WHERE d.number = ?"));
    query.addBindValue(first);
    if (!query.exec()) return core::Unexpected{ReadFailed(query)};
    if (!query.next()) {
        return core::Unexpected{
            Refused(QStringLiteral("記録番号 %1 の抽出の記録はありません").arg(first))};
    }
    const QString refusal = FirstCountRefusal(InspectedDrawOf(query), firstCount);
    query.finish();
    if (!refusal.isEmpty()) return core::Unexpected{Refused(refusal)};
    return {};
}

}  // namespace

Appended RecordStore::Append(const Draw& draw) const {
    Appended appended;
    if (auto mended = MendInterruptedWrite(); !mended) {
        appended.error = mended.error();
        return appended;
    }
    DrawRecord record;
    record.draw = draw;
    record.draw.account = AccountText();
    const Writer write =
        [&](QSqlQuery& query, qint64 number,
            const QString& previous) -> core::Expected<RowToWrite, plain::NotWritten> {
        for (const SeriesKey& key : SeriesKeysOf(draw)) {
            const std::optional<Series> series = ReadSeries(query, plain::kSchemaVersion, key);
            if (!series) return core::Unexpected{ReadFailed(query)};
            if (series->status.state == core::SchemeState::kDiscontinued)
                return core::Unexpected{Refused(Discontinued(key, series->status))};
        }
        if (draw.secondOf != 0) {
            if (const Checked second = CheckSecondSample(query, draw); !second)
                return core::Unexpected{second.error()};
        }
        record.number = number;
        record.previousHash = previous;
        record.hash = HashOf(number, record.draw, previous);
        if (const QString column = NotAsWritten(record); !column.isEmpty())
            return core::Unexpected{Refused(NotInForm(column))};
        return RowToWrite{plain::Table::kDraws, ValuesOf(record)};
    };
    // Damage is looked for by reading first, so that the file goes aside as it was found, with
    // every file beside it; damage found only while writing sends it aside then. The reader lets
    // go of the file first: Windows moves no file that is open.
    core::Expected<plain::Written, Failed> written =
        [&]() -> core::Expected<plain::Written, Failed> {
        const core::Expected<Opened, Failed> before = OpenToRead();
        if (!before) return core::Unexpected{before.error()};
        return TryAppend(write, {});
    }();
    if (!written && written.error().damaged) {
        const Fallible<QString> aside = MoveAside(path_);
        if (!aside) {
            appended.error = aside.error();
            return appended;
        }
        appended.movedAside = *aside;
        written = TryAppend(write, *aside);
    }
    Appended settled = Settle(written, record);
    settled.movedAside = appended.movedAside;
    return settled;
}

ResultAppended RecordStore::Append(const Result& result) const {
    ResultRecord record;
    record.result = result;
    record.result.account = AccountText();
    const Writer write =
        [&](QSqlQuery& query, qint64 number,
            const QString& previous) -> core::Expected<RowToWrite, plain::NotWritten> {
        // The draw is read in the same transaction, so that what is checked is what is there.
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + ColumnList(plain::kSchemaVersion) +
                      QStringLiteral(" FROM draws WHERE number = ?"));
        query.addBindValue(result.drawNumber);
        if (!query.exec()) return core::Unexpected{ReadFailed(query)};
        if (!query.next())
            return core::Unexpected{Refused(
                QStringLiteral("記録番号 %1 の抽出の記録はありません").arg(result.drawNumber))};
        const Draw draw = DrawRecordOf(query).draw;
        const QString refusal = ResultRefusal(draw, result);
        query.finish();
        if (!refusal.isEmpty()) return core::Unexpected{Refused(refusal)};
        if (draw.secondOf != 0) {
            if (const Checked first = CheckFirstCount(query, draw.secondOf, result.firstCount);
                !first) {
                return core::Unexpected{first.error()};
            }
        }
        // Checked here, under the write lock: two corrections racing on one draw cannot both
        // find it unjudged.
        if (result.reason.isEmpty()) {
            query.prepare(QStringLiteral("SELECT 1 FROM results WHERE draw_number = ? LIMIT 1"));
            query.addBindValue(result.drawNumber);
            if (!query.exec()) return core::Unexpected{ReadFailed(query)};
            if (query.next()) {
                return core::Unexpected{
                    Refused(QStringLiteral("記録 %1 には検査結果があります。訂正するには訂正"
                                           "理由が必要です")
                                .arg(result.drawNumber))};
            }
            query.finish();
        }
        record.number = number;
        record.previousHash = previous;
        record.hash = HashOf(number, record.result, previous);
        if (const QString column = NotAsWritten(record); !column.isEmpty())
            return core::Unexpected{Refused(NotInForm(column))};
        return RowToWrite{plain::Table::kResults, ValuesOf(record)};
    };
    return AppendAfterDraws(write, record);
}

template <typename Entry>
EntryAppended<Entry> RecordStore::AppendAfterDraws(const Writer& write, const Entry& record) const {
    if (auto mended = MendInterruptedWrite(); !mended) {
        EntryAppended<Entry> appended;
        appended.error = mended.error();
        return appended;
    }
    return Settle(TryAppend(write, {}), record);
}

DecisionAppended RecordStore::Append(const SchemeDecision& decision,
                                     const std::optional<core::SchemeStatus>& shared) const {
    DecisionRecord record;
    record.decision = decision;
    record.decision.account = AccountText();
    const Writer write =
        [&](QSqlQuery& query, qint64 number,
            const QString& previous) -> core::Expected<RowToWrite, plain::NotWritten> {
        // Checked against the series as it stands in this transaction.
        std::optional<core::SchemeStatus> status = shared;
        if (!status) {
            const SeriesKey key{decision.item, decision.level, decision.aql, decision.className};
            const std::optional<Series> series = ReadSeries(query, plain::kSchemaVersion, key);
            if (!series) return core::Unexpected{ReadFailed(query)};
            status = series->status;
        }
        std::optional<std::string> refusal = core::DecisionRefusal(*status, decision.decision);
        if (decision.inspector.isEmpty() || decision.reason.isEmpty())
            refusal = "判断には検査者と理由が必要です";
        if (refusal) return core::Unexpected{Refused(QString::fromStdString(*refusal))};
        record.number = number;
        record.previousHash = previous;
        record.hash = HashOf(number, record.decision, previous);
        return RowToWrite{plain::Table::kDecisions, ValuesOf(record)};
    };
    return AppendAfterDraws(write, record);
}

ItemAppended RecordStore::Append(const ItemDefinition& item) const {
    ItemRecord record;
    record.item = item;
    record.item.account = AccountText();
    const Writer write =
        [&](QSqlQuery&, qint64 number,
            const QString& previous) -> core::Expected<RowToWrite, plain::NotWritten> {
        record.number = number;
        record.previousHash = previous;
        record.hash = HashOf(number, record.item, previous);
        if (item.inspector.isEmpty() || item.reason.isEmpty())
            return core::Unexpected{
                Refused(QStringLiteral("品目の定義には検査者と理由が必要です"))};
        if (const QString column = NotAsWritten(record); !column.isEmpty())
            return core::Unexpected{Refused(NotInForm(column))};
        return RowToWrite{plain::Table::kItems, ValuesOf(record)};
    };
    return AppendAfterDraws(write, record);
}

namespace {

// The entry a signature signs, as the write's transaction finds it.
struct Signed {
    QString hash;
    QString account;    // who made it
    qint64 newest = 0;  // the newest of its kind for the same draw or item: itself unless corrected
};

core::Expected<Signed, plain::NotWritten> SignedEntry(QSqlQuery& query, qint64 number) {
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT hash, account, (SELECT max(n.number) FROM results n WHERE n.draw_number = "
        "e.draw_number) FROM results e WHERE number = ? UNION ALL SELECT hash, account, number "
        "FROM decisions WHERE number = ? UNION ALL SELECT hash, account, (SELECT max(n.number) "
        "FROM items n WHERE n.code = e.code) FROM items e WHERE number = ?"));
    for (int i = 0; i < 3; ++i) query.addBindValue(number);
    if (!query.exec()) return core::Unexpected{ReadFailed(query)};
    if (!query.next()) {
        return core::Unexpected{
            Refused(QStringLiteral("記録 %1 は検査結果でも判断でも品目の定義でもありません。"
                                   "署名できるのはこの三つです")
                        .arg(number))};
    }
    Signed found{query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong()};
    query.finish();
    return found;
}

// Why `signature` may not be added to those the entry has, made by `maker`; nothing when it may.
std::optional<plain::NotWritten> SignatureRefusal(QSqlQuery& query, const Signature& signature,
                                                  const QString& maker) {
    query.prepare(QStringLiteral("SELECT meaning, signer FROM signatures WHERE entry_number = ?"));
    query.addBindValue(signature.entryNumber);
    if (!query.exec()) return ReadFailed(query);
    const bool approving = signature.meaning == Meaning::kApproved;
    bool performedBySigner = approving && signature.signer == maker;
    while (query.next()) {
        const QString meaning = query.value(0).toString();
        const QString signer = query.value(1).toString();
        if (meaning == MeaningText(signature.meaning) && signer == signature.signer) {
            return Refused(QStringLiteral("%1 は記録 %2 にすでに「%3」の署名をしています")
                               .arg(signature.name)
                               .arg(signature.entryNumber)
                               .arg(MeaningLabel(signature.meaning)));
        }
        if (approving && meaning == MeaningText(Meaning::kPerformed) && signer == signature.signer)
            performedBySigner = true;
    }
    query.finish();
    if (performedBySigner) {
        return Refused(QStringLiteral("承認は、記録 %1 を実施したアカウントとは別のアカウントで"
                                      "してください")
                           .arg(signature.entryNumber));
    }
    return std::nullopt;
}

}  // namespace

SignatureAppended RecordStore::Append(const Signature& signature) const {
    SignatureRecord record;
    record.signature = signature;
    record.signature.account = AccountText();
    const Writer write =
        [&](QSqlQuery& query, qint64 number,
            const QString& previous) -> core::Expected<RowToWrite, plain::NotWritten> {
        if (signature.signer.isEmpty() || signature.name.isEmpty()) {
            return core::Unexpected{
                Refused(QStringLiteral("署名には署名者のアカウントと氏名が必要です"))};
        }
        const auto entry = SignedEntry(query, signature.entryNumber);
        if (!entry) return core::Unexpected{entry.error()};
        if (entry->hash != signature.entryHash) {
            return core::Unexpected{Refused(QStringLiteral("記録 %1 は、署名者が見たものと違います")
                                                .arg(signature.entryNumber))};
        }
        if (entry->newest != signature.entryNumber) {
            return core::Unexpected{
                Refused(QStringLiteral("記録 %1 は記録 %2 で訂正されています。記録 %2 に署名して"
                                       "ください")
                            .arg(signature.entryNumber)
                            .arg(entry->newest))};
        }
        if (auto refusal = SignatureRefusal(query, signature, entry->account))
            return core::Unexpected{*std::move(refusal)};
        record.number = number;
        record.previousHash = previous;
        record.hash = HashOf(number, record.signature, previous);
        if (const QString column = NotAsWritten(record); !column.isEmpty())
            return core::Unexpected{Refused(NotInForm(column))};
        return RowToWrite{plain::Table::kSignatures, ValuesOf(record)};
    };
    return AppendAfterDraws(write, record);
}

Fallible<Series> RecordStore::SeriesOf(const SeriesKey& key) const {
    return Read<Series>([&](const Opened& opened) -> Fallible<Series> {
        QSqlQuery query(opened.connection->Database());
        std::optional<Series> series = ReadSeries(query, opened.version, key);
        if (!series) return Failure(ReadError(path_, query.lastError()));
        return *std::move(series);
    });
}

// The entry read back, and the head moved on to it; what went wrong, or what the user must hear
// of a recorded entry.
template <typename Entry>
EntryAppended<Entry> RecordStore::Settle(const core::Expected<plain::Written, Failed>& written,
                                         const Entry& record) const {
    EntryAppended<Entry> appended;
    if (!written) {
        appended.error = written.error().text;
        appended.refused = written.error().refused;
        return appended;
    }
    const plain::Settled settled = plain::Settle(PlainPath(path_), *written);
    const QString message = QString::fromStdString(settled.message);
    const QString commitFailure =
        written->commitFailed ? WriteFailure(path_, *written->commitFailed) : QString();
    switch (settled.outcome) {
        case plain::Settled::Outcome::kRecorded:
            appended.record = record;
            appended.notice = message;
            break;
        case plain::Settled::Outcome::kNotWritten:
            appended.error = commitFailure;
            break;
        case plain::Settled::Outcome::kNotConfirmed:
            appended.error =
                commitFailure.isEmpty() ? message : commitFailure + QStringLiteral("。") + message;
            break;
    }
    return appended;
}

core::Expected<plain::Written, RecordStore::Failed> RecordStore::TryAppend(
    const Writer& write, const QString& replaced) const {
    using Why = plain::NotWritten::Why;
    if (auto safe = SafeToUse(path_, Use::kWrite); !safe)
        return core::Unexpected{Failed{safe.error()}};
    const auto read = HeadFile(path_).Read();
    if (!read) return core::Unexpected{Failed{read.error()}};
    const std::optional<Head>& head = *read;
    if (!QFileInfo::exists(path_)) {
        // A store renamed or deleted away is not silently begun again at record 1.
        if (head) return core::Unexpected{Failed{Vanished(path_, *head)}};
        if (auto created = CreateStoreFile(path_); !created)
            return core::Unexpected{Failed{created.error()}};
    }
    const Connection connection(path_, true);
    if (!connection.IsOpen())
        return core::Unexpected{Failed{CannotOpen(path_, connection.OpenError())}};
    sqlite3* const handle = connection.Handle();
    if (handle == nullptr) {  // a driver not on SQLite's C interface: nothing to write through
        return core::Unexpected{
            Failed{QStringLiteral("記録ファイル %1 に書き込めません（SQLite の接続を得られません）")
                       .arg(path_)}};
    }
    QSqlQuery query(connection.Database());
    std::optional<plain::Head> plainHead;
    if (head) plainHead = plain::Head{head->number, head->hash.toStdString(), head->stamp};
    const plain::AppendRules rules{true, replaced.toStdString(),
                                   replaced.isEmpty()
                                       ? std::string()
                                       : MomentText(QDateTime::currentDateTime()).toStdString()};
    const auto written = plain::AppendEntry(
        handle, PlainPath(path_), plainHead, rules,
        [&](std::int64_t number, const std::string& previous,
            plain::EntryInsert& insert) -> core::Expected<void, plain::NotWritten> {
            auto row = write(query, number, QString::fromStdString(previous));
            if (!row) return core::Unexpected{row.error()};
            return insert(row->table, WrittenRow(row->values).Row());
        });
    if (written) return *written;
    const plain::NotWritten& why = written.error();
    switch (why.why) {
        case Why::kNewerSchema:
            return core::Unexpected{Failed{Newer(path_, static_cast<int>(why.number))}};
        case Why::kNotAStore:
            return core::Unexpected{Failed{NotAStore(path_), true}};
        case Why::kDamaged:
            return core::Unexpected{
                Failed{Damaged(path_, QString::fromStdString(why.detail)), true}};
        case Why::kRecordsMissing:
            // Records removed from the end are not covered over by new ones with their numbers.
            return core::Unexpected{Failed{
                QStringLiteral(
                    "記録ファイル %1 の末尾の%2 がありません（削除の疑い）。調べるまで記録を続け"
                    "ません。バックアップから戻すか、記録ファイルを先頭ファイル（%3）と一緒に別の"
                    "場所へ移してください")
                    .arg(path_, RecordRange(why.number, head->number), HeadFile(path_).Path())}};
        case Why::kRefused:
            return core::Unexpected{Failed{QString::fromStdString(why.detail), false, true}};
        case Why::kSql:
        case Why::kHandedOver:
            break;
    }
    return core::Unexpected{Failed{WriteFailure(path_, why), IsDamage(why.code)}};
}

Fallible<std::vector<DrawRecord>> RecordStore::Newest(qint64 offset, qint64 count) const {
    auto lots = Lots(offset, count);
    if (!lots) return Failure(lots.error());
    std::vector<DrawRecord> found;
    for (InspectedDraw& lot : *lots) found.push_back(std::move(lot.record));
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
        conditions << QStringLiteral("instr(coalesce(d.item, r.item, ''), ?) > 0");
        values << filter.item;
    }
    if (!filter.lotContains.isEmpty()) {
        conditions << QStringLiteral("instr(coalesce(d.lot, r.lot, ''), ?) > 0");
        values << filter.lotContains;
    }
    if (!filter.day.isEmpty()) {
        conditions << QStringLiteral("substr(d.drawn_at, 1, 11) = ?");
        values << filter.day + QLatin1Char('T');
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
    return verdict && (item.isEmpty() || texts.item.contains(item)) &&
           (lotContains.isEmpty() || texts.lot.contains(lotContains)) &&
           (day.isEmpty() ||
            MomentText(lot.record.draw.drawnAt).startsWith(day + QLatin1Char('T')));
}

bool LotFilter::Lets(const SchemeDecision& decision) const {
    return KeepsDecisions() && (item.isEmpty() || decision.item.contains(item)) &&
           (day.isEmpty() || MomentText(decision.decidedAt).startsWith(day + QLatin1Char('T')));
}

Fallible<std::vector<InspectedDraw>> RecordStore::Lots(qint64 offset, qint64 count,
                                                       const LotFilter& filter) const {
    using Found = std::vector<InspectedDraw>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        QVariantList values;
        query.prepare(LotsQuery(opened.version) + Where(filter, opened.version, values) +
                      QStringLiteral(" ORDER BY d.number DESC LIMIT ? OFFSET ?"));
        for (const QVariant& value : values + QVariantList{count, offset})
            query.addBindValue(value);
        if (!query.exec()) return Failure(ReadError(path_, query.lastError()));
        Found found;
        while (query.next()) found.push_back(InspectedDrawOf(query));
        if (query.lastError().type() != QSqlError::NoError)
            return Failure(ReadError(path_, query.lastError()));
        return found;
    });
}

namespace {

// Every row `query` gives, each made by `of`.
template <typename Entry>
Fallible<std::vector<Entry>> AllRows(QSqlQuery& query, const QString& path,
                                     Entry (*of)(const QSqlQuery&)) {
    if (!query.exec()) return Failure(ReadError(path, query.lastError()));
    std::vector<Entry> found;
    while (query.next()) found.push_back(of(query));
    if (query.lastError().type() != QSqlError::NoError)
        return Failure(ReadError(path, query.lastError()));
    return found;
}

// The one row `query` gives, made by `of`; nothing where it gives none.
template <typename Entry>
Fallible<std::optional<Entry>> OneRow(QSqlQuery& query, const QString& path,
                                      Entry (*of)(const QSqlQuery&)) {
    if (!query.exec()) return Failure(ReadError(path, query.lastError()));
    if (!query.next()) {
        if (query.lastError().type() != QSqlError::NoError)
            return Failure(ReadError(path, query.lastError()));
        return std::optional<Entry>();
    }
    return std::optional<Entry>(of(query));
}

// The row numbered `number` of "COLUMNS FROM TABLE", made by `of`; nothing where there is none.
template <typename Entry>
Fallible<std::optional<Entry>> NumberedRow(const QSqlDatabase& db, const QString& path,
                                           const QString& columnsFromTable, qint64 number,
                                           Entry (*of)(const QSqlQuery&)) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT ") + columnsFromTable +
                  QStringLiteral(" WHERE number = ?"));
    query.addBindValue(number);
    return OneRow(query, path, of);
}

}  // namespace

Fallible<std::vector<ResultRecord>> RecordStore::ResultsOf(qint64 drawNumber) const {
    using Found = std::vector<ResultRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 4) return Found{};
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + ResultColumnList(opened.version) +
                      QStringLiteral(" FROM results WHERE draw_number = ? ORDER BY number"));
        query.addBindValue(drawNumber);
        return AllRows(query, path_, ResultRecordOf);
    });
}

Fallible<std::vector<SignatureRecord>> RecordStore::SignaturesOf(qint64 number) const {
    using Found = std::vector<SignatureRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 10) return Found{};
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + SignatureColumnList() +
                      QStringLiteral(" FROM signatures WHERE entry_number = ? ORDER BY number"));
        query.addBindValue(number);
        return AllRows(query, path_, SignatureRecordOf);
    });
}

Fallible<std::optional<DrawRecord>> RecordStore::Fetch(qint64 number) const {
    return Read<std::optional<DrawRecord>>([&](const Opened& opened) {
        return NumberedRow(opened.connection->Database(), path_,
                           ColumnList(opened.version) + QStringLiteral(" FROM draws"), number,
                           DrawRecordOf);
    });
}

Fallible<std::optional<DrawRecord>> RecordStore::SecondSampleOf(qint64 number) const {
    using Found = std::optional<DrawRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 8) return Found{};
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + ColumnList(opened.version) +
                      QStringLiteral(" FROM draws WHERE second_of = ? ORDER BY number LIMIT 1"));
        query.addBindValue(number);
        return OneRow(query, path_, DrawRecordOf);
    });
}

Fallible<std::optional<DecisionRecord>> RecordStore::DecisionAt(qint64 number) const {
    using Found = std::optional<DecisionRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 5) return Found{};
        return NumberedRow(opened.connection->Database(), path_,
                           DecisionColumnList() + QStringLiteral(" FROM decisions"), number,
                           DecisionRecordOf);
    });
}

Fallible<std::optional<ItemRecord>> RecordStore::ItemAt(qint64 number) const {
    using Found = std::optional<ItemRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 7) return Found{};
        return NumberedRow(opened.connection->Database(), path_,
                           ItemColumnList() + QStringLiteral(" FROM items"), number, ItemRecordOf);
    });
}

Fallible<std::optional<SignatureRecord>> RecordStore::SignatureAt(qint64 number) const {
    using Found = std::optional<SignatureRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 10) return Found{};
        return NumberedRow(opened.connection->Database(), path_,
                           SignatureColumnList() + QStringLiteral(" FROM signatures"), number,
                           SignatureRecordOf);
    });
}

Fallible<std::optional<ItemRecord>> RecordStore::ItemNamed(const QString& code,
                                                           qint64 before) const {
    using Found = std::optional<ItemRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 7) return Found{};
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + ItemColumnList() +
                      QStringLiteral(" FROM items WHERE code = ? AND number < ? ORDER BY number "
                                     "DESC LIMIT 1"));
        query.addBindValue(code);
        query.addBindValue(before);
        const Fallible<std::vector<ItemRecord>> rows = AllRows(query, path_, ItemRecordOf);
        if (!rows) return Failure(rows.error());
        return rows->empty() ? Found{} : Found{rows->front()};
    });
}

Fallible<std::vector<ItemRecord>> RecordStore::Items() const {
    using Found = std::vector<ItemRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 7) return Found{};
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + ItemColumnList() +
                      QStringLiteral(" FROM items WHERE number IN (SELECT max(number) FROM items "
                                     "GROUP BY code) ORDER BY code"));
        return AllRows(query, path_, ItemRecordOf);
    });
}

Fallible<std::vector<DecisionRecord>> RecordStore::Decisions(const QString& item) const {
    using Found = std::vector<DecisionRecord>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        if (opened.version < 5) return Found{};
        QSqlQuery query(opened.connection->Database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ") + DecisionColumnList() +
                      QStringLiteral(" FROM decisions") +
                      (item.isEmpty() ? QString() : QStringLiteral(" WHERE instr(item, ?) > 0")) +
                      QStringLiteral(" ORDER BY number DESC"));
        if (!item.isEmpty()) query.addBindValue(item);
        return AllRows(query, path_, DecisionRecordOf);
    });
}

Fallible<qint64> RecordStore::Count(const LotFilter& filter) const {
    return Read<qint64>([&](const Opened& opened) -> Fallible<qint64> {
        QSqlQuery query(opened.connection->Database());
        QVariantList values;
        // Unfiltered, the count reads the smallest index alone.
        query.prepare(filter.IsEmpty()
                          ? QStringLiteral("SELECT count(*) FROM draws")
                          : QStringLiteral("SELECT count(*) FROM (") + LotsQuery(opened.version) +
                                Where(filter, opened.version, values) + QStringLiteral(")"));
        for (const QVariant& value : values) query.addBindValue(value);
        if (!query.exec() || !query.next()) return Failure(ReadError(path_, query.lastError()));
        return query.value(0).toLongLong();
    });
}

Fallible<QStringList> RecordStore::EarlierStores() const {
    return Read<QStringList>([&](const Opened& opened) { return EarlierStoresIn(opened); });
}

Fallible<QStringList> RecordStore::EarlierStoresIn(const Opened& opened) const {
    QStringList earlier;
    if (opened.version < 3) return earlier;
    QSqlQuery query(opened.connection->Database());
    if (!query.exec(
            QStringLiteral("SELECT moved_at, moved_to FROM earlier_stores ORDER BY rowid"))) {
        return Failure(ReadError(path_, query.lastError()));
    }
    while (query.next()) {
        earlier << QStringLiteral("以前の記録ファイルは壊れていたため %1 に移しました（%2）")
                       .arg(query.value(1).toString(), query.value(0).toString());
    }
    return earlier;
}

Fallible<std::vector<ChainEntry>> RecordStore::EntriesAfter(qint64 after, int count) const {
    using Found = std::vector<ChainEntry>;
    return Read<Found>([&](const Opened& opened) -> Fallible<Found> {
        EntryRows rows(opened.connection->Database(), EntriesQuery(opened.version, count));
        rows.Start(after);
        Found entries;
        while (rows.Next()) {
            const StoredRow row = CheckedRow(rows.Row());
            entries.push_back({row.number, row.kind, row.text, row.hash});
        }
        if (rows.Error().isValid()) return Failure(ReadError(path_, rows.Error()));
        return entries;
    });
}

Fallible<qint64> RecordStore::NewestNumber() const {
    return Read<qint64>([&](const Opened& opened) -> Fallible<qint64> {
        QSqlQuery query(opened.connection->Database());
        if (!query.exec(NewestEntry(opened.version)))
            return Failure(ReadError(path_, query.lastError()));
        return query.next() ? query.value(0).toLongLong() : 0;
    });
}

Verification RecordStore::Verify(const std::function<bool()>& stop) const {
    Verification verification;
    const core::Expected<Opened, Failed> opened = OpenToRead();
    if (!opened) {
        verification.error = opened.error().text;
        return verification;
    }
    if (!opened->connection) return verification;
    const Fallible<QStringList> earlier = EarlierStoresIn(*opened);
    if (!earlier) {
        verification.error = earlier.error();
        return verification;
    }
    QSqlQuery query(opened->connection->Database());
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        verification.error = ReadError(path_, query.lastError());
        return verification;
    }
    if (query.value(0).toString() != QLatin1String("ok")) {
        verification.error = Damaged(path_, query.value(0).toString());
        return verification;
    }
    ChainCheck check(opened->head, HeadFile(path_).Path());
    // A chunk at a time, each its own read, so that appends get in between.
    EntryRows rows(opened->connection->Database(), EntriesQuery(opened->version, kChunk));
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
    checked.earlierStores = *earlier;
    return checked;
}

Fallible<Head> RecordStore::Backup(const QString& target) const {
    // Written beside the target and renamed onto it, so the copy is whole or not there at all;
    // a target that is not a regular file (a device, a pipe) is written into instead.
    const QFileInfo targetInfo(target);
    const bool intoDevice = targetInfo.exists() && !targetInfo.isFile();
    QTemporaryDir scratch;
    const QString copy =
        intoDevice ? scratch.filePath(QStringLiteral("copy.sqlite3"))
                   : target + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    bool made = false;
    const auto failed = [&](const QString& why) {
        if (made) QFile::remove(copy);
        return Failure(QStringLiteral("%1 にバックアップを書けません（%2）").arg(target, why));
    };
    const core::Expected<Opened, Failed> opened = OpenToRead();
    if (!opened) return Failure(opened.error().text);
    if (!opened->connection) return Failure(QStringLiteral("記録はまだありません"));
    if (intoDevice && !scratch.isValid()) return failed(scratch.errorString());
    QFile file(copy);  // made here, so that the copy is the user's alone from the start
    if (!file.open(QIODevice::NewOnly)) return failed(file.errorString());
    made = true;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    Head head;
    {
        QSqlQuery query(opened->connection->Database());
        query.prepare(QStringLiteral("VACUUM INTO ?"));
        query.addBindValue(copy);
        if (!query.exec()) return failed(Detail(query.lastError()));
        const Connection copied(copy, false);
        QSqlQuery newest(copied.Database());
        if (!newest.exec(NewestEntry(opened->version))) return failed(Detail(newest.lastError()));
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
    if (!SyncFile(copy)) return failed(QString::fromStdString(plain::files::LastError()));
    if (const auto moved = plain::files::Rename(PlainPath(copy), PlainPath(target)); !moved)
        return failed(QString::fromStdString(moved.error()));
    SyncFile(targetInfo.absolutePath());
    return head;
}

std::vector<SignatureRecord> SignaturesOfThat(std::vector<SignatureRecord> signatures,
                                              const ResultRecord& result) {
    std::erase_if(signatures, [&result](const SignatureRecord& each) {
        return each.signature.entryHash != result.hash;
    });
    return signatures;
}

InspectedDraw ForItsSheet(const RecordStore& store, InspectedDraw lot) {
    if (lot.newestResult) {
        if (const auto signatures = store.SignaturesOf(lot.newestResult->number); signatures)
            lot.signatures = SignaturesOfThat(*signatures, *lot.newestResult);
    }
    const QString item = lot.LotTexts().item;
    if (item.isEmpty() || lot.record.number == 0) return lot;
    const Fallible<std::optional<ItemRecord>> defined = store.ItemNamed(item, lot.record.number);
    if (defined && *defined) lot.inspections = (*defined)->item.inspections;
    return lot;
}

QString SecondSampleRefusal(const RecordStore& store, const InspectedDraw& first,
                            const Draw& second) {
    if (QString refusal = SecondSampleRefusal(first, second); !refusal.isEmpty()) return refusal;
    const Fallible<std::optional<DrawRecord>> drawn = store.SecondSampleOf(first.record.number);
    if (!drawn) return drawn.error();
    if (*drawn) {
        return QStringLiteral("記録 %1 の第 2 サンプルは記録 %2 です")
            .arg(first.record.number)
            .arg((*drawn)->number);
    }
    return {};
}

}  // namespace records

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
#include <QThread>
#include <QUuid>
#include <QVariant>

namespace records {

namespace {

// Each entry takes the schema one version further; the store's user_version says how many ran.
// Version 1 kept draws; version 2 added the sampling plan.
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
    };
    return steps;
}

const QString kColumns = QStringLiteral(
    "number, drawn_at, lot_size, sample_count, sample, origin, version, plan_level, plan_aql, "
    "plan_letter, plan_ac, plan_re, previous_hash, hash");

// SQLite's result codes for a file that is not a database, or is damaged.
bool IsDamage(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("26") || code == QLatin1String("11");
}

QString Detail(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("不明なエラー") : text;
}

Record RecordOf(const QSqlQuery& row) {
    Record record;
    record.number = row.value(0).toLongLong();
    Draw& draw = record.draw;
    draw.drawnAt = QDateTime::fromString(row.value(1).toString(), Qt::ISODate);
    draw.lotSize = row.value(2).toInt();
    draw.sampleCount = row.value(3).toInt();
    const QStringList numbers = row.value(4).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    draw.sample.reserve(static_cast<std::size_t>(numbers.size()));
    for (const QString& number : numbers) draw.sample.push_back(number.toShort());
    draw.origin = row.value(5).toString() == OriginText(Origin::kCommandLine)
                      ? Origin::kCommandLine
                      : Origin::kInputWindow;
    draw.version = row.value(6).toString();
    if (!row.value(7).isNull()) {
        const auto number = [&](int column) {
            return row.value(column).isNull() ? std::optional<int>() : row.value(column).toInt();
        };
        draw.plan = Plan{row.value(7).toString(), row.value(8).toString(), row.value(9).toString(),
                         number(10), number(11)};
    }
    record.previousHash = row.value(12).toString();
    record.hash = row.value(13).toString();
    return record;
}

// The folder is the user's alone; SQLite gives its journal files the database file's mode.
bool CreatePrivateFile(const QString& path, QString& error) {
    const QFileInfo file(path);
    QDir folder = file.dir();
    if (!folder.exists()) {
        if (!QDir().mkpath(folder.path())) {
            error = QStringLiteral("フォルダー %1 を作れません").arg(folder.path());
            return false;
        }
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile created(path);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path)) return true;  // another process made it meanwhile
        error = QStringLiteral("%1 を作れません（%2）").arg(path, created.errorString());
        return false;
    }
    created.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace

RecordStore::RecordStore(QString path)
    : path_(std::move(path)),
      connection_(QStringLiteral("records-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
}

RecordStore::~RecordStore() {
    Close();
}

QString RecordStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/records.sqlite3");
}

QSqlDatabase RecordStore::Database() const {
    return QSqlDatabase::database(connection_, false);
}

void RecordStore::Close() {
    if (!QSqlDatabase::contains(connection_)) return;
    Database().close();
    QSqlDatabase::removeDatabase(connection_);
    open_ = false;
}

bool RecordStore::Open(Mode mode) {
    error_.clear();
    if (open_) return true;
    if (!QFileInfo::exists(path_)) {
        if (mode == Mode::kRead) return false;  // no records yet, and nothing is written
        if (!CreatePrivateFile(path_, error_)) return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Connect() && Migrate()) return open_ = true;
        if (error_.isEmpty() && attempt == 0 && MoveAside()) continue;
        Close();
        return false;
    }
    return false;
}

bool RecordStore::Connect() {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        error_ =
            QStringLiteral("記録ファイル %1 を開けません（%2）").arg(path_, Detail(db.lastError()));
        return false;
    }
    return true;
}

// Leaves error_ empty when the file is damaged or not a store, so that Open moves it aside.
bool RecordStore::Migrate() {
    QSqlDatabase db = Database();
    QSqlQuery query(db);
    const auto version = [&]() -> std::optional<int> {
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) return {};
        return query.value(0).toInt();
    };
    const auto failed = [&] {
        if (!IsDamage(query.lastError())) {
            error_ = QStringLiteral("記録ファイル %1 を読めません（%2）")
                         .arg(path_, Detail(query.lastError()));
        }
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    const auto latest = static_cast<int>(Migrations().size());
    std::optional<int> current = version();
    if (!current) return failed();
    if (*current > latest) {
        error_ = QStringLiteral(
                     "記録ファイル %1 はこの版より新しい形式（%2）です。新しい版の Tolbek "
                     "で開いてください")
                     .arg(path_)
                     .arg(*current);
        return false;
    }
    if (*current != latest) {
        // Under the write lock, so that a store another process is creating this moment is not
        // taken for another program's database. Nothing is written before the file is known to
        // be a store, or empty.
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) return failed();
        current = version();
        if (!current) return failed();
        if (*current == 0) {
            if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) ||
                !query.next()) {
                return failed();
            }
            if (query.value(0).toInt() != 0) {  // another program's database
                query.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
        for (int step = *current; step < latest; ++step) {
            for (const QString& statement : Migrations()[static_cast<std::size_t>(step)]) {
                if (!query.exec(statement)) return failed();
            }
        }
        if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(latest)) ||
            !query.exec(QStringLiteral("COMMIT"))) {
            return failed();
        }
    }
    // Switching to WAL takes the file for itself and does not wait on the busy timeout.
    for (int waited = 0; !query.exec(QStringLiteral("PRAGMA journal_mode=WAL")); waited += 5) {
        if (query.lastError().nativeErrorCode() != QLatin1String("5") || waited > 10000) {
            return failed();
        }
        QThread::msleep(5);
    }
    // Each command-line draw is a process of its own: leaving the checkpoint to SQLite's
    // automatic one, not one at every close, saves it three syncs. What is committed is in the
    // synced WAL file either way.
    if (const QVariant handle = Database().driver()->handle();
        handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3_db_config(*static_cast<sqlite3* const*>(handle.data()),
                          SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // An append touches a few pages at the end of the file: a page cache of 32 KiB keeps a store
    // of any size from growing the heap of a long-running window.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
        !query.exec(QStringLiteral("PRAGMA cache_size=-32"))) {
        return failed();
    }
    return true;
}

bool RecordStore::MoveAside() {
    Close();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = path_ + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (!QFile::rename(path_, aside)) {
        error_ = QStringLiteral("記録ファイル %1 が壊れていて、移すこともできません").arg(path_);
        return false;
    }
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path_ + suffix)) QFile::rename(path_ + suffix, aside + suffix);
    }
    movedAside_ = aside;
    return CreatePrivateFile(path_, error_);
}

Appended RecordStore::Append(const Draw& draw) {
    Appended appended;
    movedAside_.clear();
    if (Open(Mode::kWrite)) {
        appended.record = TryAppend(draw);
        // Damage found only now: the file goes aside and the draw goes into a new store.
        if (!appended.record && error_.isEmpty() && MoveAside() && Open(Mode::kWrite)) {
            appended.record = TryAppend(draw);
        }
    }
    if (!appended.record && error_.isEmpty()) {
        error_ = QStringLiteral("記録ファイル %1 が壊れています").arg(path_);
    }
    appended.error = appended.record ? QString() : error_;
    appended.movedAside = movedAside_;
    return appended;
}

std::optional<Record> RecordStore::TryAppend(const Draw& draw) {
    QSqlQuery query(Database());
    const auto failed = [&]() -> std::optional<Record> {
        if (!IsDamage(query.lastError())) {
            error_ = QStringLiteral("記録ファイル %1 に書き込めません（%2）")
                         .arg(path_, Detail(query.lastError()));
        }
        query.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    };
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) return failed();
    if (!query.exec(
            QStringLiteral("SELECT number, hash FROM draws ORDER BY number DESC LIMIT 1"))) {
        return failed();
    }
    Record record;
    record.draw = draw;
    record.number = query.next() ? query.value(0).toLongLong() + 1 : 1;
    record.previousHash = record.number == 1 ? kFirstPreviousHash : query.value(1).toString();
    record.hash = HashOf(record.number, draw, record.previousHash);
    query.prepare(QStringLiteral("INSERT INTO draws (") + kColumns +
                  QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const auto planValue = [&](auto field) {
        return draw.plan ? QVariant(field(*draw.plan)) : QVariant();
    };
    for (const QVariant& value :
         {QVariant(record.number), QVariant(MomentText(draw.drawnAt)), QVariant(draw.lotSize),
          QVariant(draw.sampleCount), QVariant(SampleText(draw.sample)),
          QVariant(OriginText(draw.origin)), QVariant(draw.version),
          planValue([](const Plan& p) { return p.level; }),
          planValue([](const Plan& p) { return p.aql; }),
          planValue([](const Plan& p) { return p.letter; }), planValue([](const Plan& p) {
              return p.acceptance ? QVariant(*p.acceptance) : QVariant();
          }),
          planValue(
              [](const Plan& p) { return p.rejection ? QVariant(*p.rejection) : QVariant(); }),
          QVariant(record.previousHash), QVariant(record.hash)}) {
        query.addBindValue(value);
    }
    if (!query.exec() || !query.exec(QStringLiteral("COMMIT"))) return failed();
    return record;
}

std::vector<Record> RecordStore::Select(const QString& rest, const QVariantList& values) {
    std::vector<Record> found;
    if (!Open(Mode::kRead)) return found;
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM draws ") + rest);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) {
        error_ = QStringLiteral("記録ファイル %1 を読めません（%2）")
                     .arg(path_, Detail(query.lastError()));
        return found;
    }
    while (query.next()) found.push_back(RecordOf(query));
    return found;
}

std::vector<Record> RecordStore::Newest(qint64 offset, qint64 count) {
    return Select(QStringLiteral("ORDER BY number DESC LIMIT ? OFFSET ?"), {count, offset});
}

std::optional<Record> RecordStore::Fetch(qint64 number) {
    std::vector<Record> found = Select(QStringLiteral("WHERE number = ?"), {number});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

qint64 RecordStore::NewestNumber() {
    if (!Open(Mode::kRead)) return 0;
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("SELECT coalesce(max(number), 0) FROM draws")) ||
        !query.next()) {
        error_ = QStringLiteral("記録ファイル %1 を読めません（%2）")
                     .arg(path_, Detail(query.lastError()));
        return 0;
    }
    return query.value(0).toLongLong();
}

Verification RecordStore::Verify(const std::function<bool()>& stop) {
    Verification verification;
    if (!Open(Mode::kRead)) {
        verification.error = error_;
        return verification;
    }
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ") + kColumns +
                    QStringLiteral(" FROM draws ORDER BY number"))) {
        verification.error = QStringLiteral("記録ファイル %1 を読めません（%2）")
                                 .arg(path_, Detail(query.lastError()));
        return verification;
    }
    QString previous = kFirstPreviousHash;
    while (query.next()) {
        if (verification.count % 1024 == 0 && stop()) break;
        const Record record = RecordOf(query);
        ++verification.count;
        const bool holds = record.number == verification.count && record.previousHash == previous &&
                           record.hash == HashOf(record.number, record.draw, previous);
        if (!holds) {
            verification.firstBad = record.number;
            break;
        }
        previous = record.hash;
    }
    return verification;
}

}  // namespace records

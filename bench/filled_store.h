#pragma once

// Stores of many records for the benchmarks, made in seconds instead of one synced commit a
// record.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

#include "records/checked_row.h"
#include "records/record_store.h"

inline records::Draw TenNumbers(int k) {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 32736;
    draw.sampleCount = 10;
    for (int i = 0; i < 10; ++i)
        draw.sample.push_back(static_cast<std::int16_t>(k % 3000 + i * 3000 + 1));
    return draw;
}

// A new store of `count` chained records, written in one transaction rather than one sync each;
// the canonical text of each after the first goes to `texts` when asked.
inline void FillStore(const QString& path, int count, std::vector<QByteArray>* texts = nullptr) {
    {
        records::RecordStore store(path);
        store.Append(TenNumbers(1));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
    db.setDatabaseName(path);
    db.open();
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT hash FROM draws"));
    query.next();
    QString previous = query.value(0).toString();
    db.transaction();
    query.prepare(QStringLiteral(
        "INSERT INTO draws (number, drawn_at, lot_size, sample_count, sample, origin, version, "
        "previous_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int number = 2; number <= count; ++number) {
        const records::Draw draw = TenNumbers(number);
        const QString hash = records::HashOf(number, draw, previous);
        if (texts != nullptr) texts->push_back(records::CanonicalText(number, draw, previous));
        for (const QVariant& value :
             {QVariant(number), QVariant(records::MomentText(draw.drawnAt)), QVariant(draw.lotSize),
              QVariant(draw.sampleCount), QVariant(records::SampleText(draw.sample)),
              QVariant(records::OriginText(draw.origin)), QVariant(draw.version),
              QVariant(previous), QVariant(hash)}) {
            query.addBindValue(value);
        }
        query.exec();
        previous = hash;
    }
    db.commit();
    query = QSqlQuery();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(path);
}

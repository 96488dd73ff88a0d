// Opening the history window (built, shown and painted) over a store of 100,000 records beside
// one of 10, in turn, round after round, compared by medians. Offscreen, so the figures are the
// program's own work.
//   history_bench [ROUNDS]

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/first_paint.h"
#include "bench/median.h"
#include "history_window/frm_rireki.h"
#include "records/record_store.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/scratch_settings.h"
#include "ui/appearance.h"

namespace {

records::Draw TenNumbers(int k) {
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = 32736;
    draw.sampleCount = 10;
    for (int i = 0; i < 10; ++i)
        draw.sample.push_back(static_cast<std::int16_t>(k % 3000 + i * 3000 + 1));
    return draw;
}

// A store of `count` chained records, written in one transaction rather than one sync each.
void Fill(const QString& path, int count) {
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

}  // namespace

int main(int argc, char* argv[]) {
    const fakes::ScratchSettings settings;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::PrepareApplication(application);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("10/records.sqlite3"));
    const QString large = folder.filePath(QStringLiteral("100000/records.sqlite3"));
    Fill(small, 10);
    Fill(large, 100000);

    fakes::Platform fakes;
    records::RecordStore smallStore(small);
    records::RecordStore largeStore(large);
    const auto open = [&](records::RecordStore& store) {
        const ui::Platform platform{fakes.messageBoxes,  fakes.lockStates,   fakes.helpViewer,
                                    fakes.instanceGuard, fakes.recordOutput, store};
        FirstPaint<FrmRireki> watch;
        const Clock::time_point start = Clock::now();
        FrmRireki history(platform, nullptr);
        history.exec();
        return watch.MillisecondsFrom(start);
    };
    // In turn, round after round, so that the machine's load falls on both alike.
    std::vector<double> tens;
    std::vector<double> hundredThousands;
    for (int round = 0; round < rounds + 5; ++round) {
        const double ten = open(smallStore);
        const double hundredThousand = open(largeStore);
        if (round < 5) continue;  // the first rounds fill the caches
        tens.push_back(ten);
        hundredThousands.push_back(hundredThousand);
    }
    std::printf(
        "medians of %d rounds: history window over 10 records %.2f ms, over 100000 %.2f ms\n",
        rounds, Median(tens), Median(hundredThousands));
    std::printf("HistoryWindow/100000 / HistoryWindow/10 = %.2f\n",
                Median(hundredThousands) / Median(tens));
}

// The shared ledger at scale, against the server bench/ledger_bench.sh starts: ledgers of 10 to
// 1,000,000 entries written with the program's own entry texts (a series read by every case, and
// many stations' lots of their own 品目), then a station's reads at each size, its check of the
// whole chain beside psql reading the same rows, and a push beside a COPY of the same entries.
// Each figure is the median of runs interleaved with its baseline's; memory is the peak resident
// size of the process doing the read.
//   ledger_bench WORK   (LEDGER_CONNECTION with ledger_SIZE for the database, TOLBEK_DRAW)
//   ledger_bench --page CONNECTION STORE   (the history window's first read, in a process alone)
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "bench/filled_store.h"
#include "bench/median.h"
#include "ledger/ledger.h"
#include "records/checked_row.h"

namespace {

constexpr int kStationEntries = 1000;  // of each filler station
constexpr int kRuns = 5;

QString Connection(qint64 size) {
    return qEnvironmentVariable("LEDGER_CONNECTION")
        .replace(QStringLiteral("ledger_SIZE"), QStringLiteral("ledger_%1").arg(size));
}

records::Draw LotDraw(const QString& item, int k) {
    records::Draw draw;
    draw.drawnAt = QDateTime::fromSecsSinceEpoch(1'800'000'000 + k);
    draw.lotSize = 500;
    draw.sampleCount = 50;
    for (int i = 0; i < 50; ++i) draw.sample.push_back(static_cast<std::int16_t>(i * 10 + 1));
    draw.origin = records::Origin::kCommandLine;
    draw.plan =
        records::Plan{QStringLiteral("II"), QStringLiteral("1.0"), QStringLiteral("H"), 1, 2};
    draw.lot = records::Lot{item, QStringLiteral("L%1").arg(k), QStringLiteral("検査員")};
    return draw;
}

records::Result Accepted(const records::Draw& draw, qint64 drawNumber) {
    records::Result result;
    result.drawNumber = drawNumber;
    result.judgedAt = draw.drawnAt.addSecs(60);
    result.judgedBy = draw.plan;
    return result;
}

// Appends a station's chain of lots, each drawn and judged, in multi-row statements.
class LedgerWriter final {
public:
    explicit LedgerWriter(const QString& connection)
        : db_(QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection)) {
        db_.setConnectOptions(connection);
        if (!db_.open()) std::fprintf(stderr, "%s\n", qPrintable(db_.lastError().text()));
    }
    void Station(const QString& station, const std::function<QString(int)>& itemOf, int lots) {
        Run(QStringLiteral("INSERT INTO tolbek_stations VALUES ('%1', 'ledger_admin')")
                .arg(station));
        QString previous = records::kFirstPreviousHash;
        qint64 number = 0;
        for (int k = 0; k < lots; ++k) {
            const records::Draw draw = LotDraw(itemOf(k), k);
            const qint64 drawNumber = ++number;
            Add(station, drawNumber, QStringLiteral("draw"),
                records::CanonicalText(drawNumber, draw, previous), previous);
            const qint64 resultNumber = ++number;
            Add(station, resultNumber, QStringLiteral("result"),
                records::CanonicalText(resultNumber, Accepted(draw, drawNumber), previous),
                previous);
        }
        Flush();
    }

    void Run(const QString& sql) {
        QSqlQuery query(db_);
        if (!query.exec(sql)) std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
    }

private:
    void Add(const QString& station, qint64 number, const QString& kind, const QByteArray& text,
             QString& previous) {
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
        rows_ << QVariantList{station, number, kind, QString::fromUtf8(text), hash};
        previous = hash;
        if (rows_.size() == 1000) Flush();
    }
    void Flush() {
        if (rows_.isEmpty()) return;
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("INSERT INTO tolbek_ledger (station, local_number, kind, "
                                     "entry, local_hash) VALUES ") +
                      QStringList(rows_.size(), QStringLiteral("(?, ?, ?, ?, ?)"))
                          .join(QStringLiteral(", ")));
        for (const QVariantList& row : rows_) {
            for (const QVariant& value : row) query.addBindValue(value);
        }
        if (!query.exec()) std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        rows_.clear();
    }

    QSqlDatabase db_;
    QList<QVariantList> rows_;
};

// A ledger of `size` entries: the series PROBE (five lots of one station), then filler stations
// of a thousand entries each, every one with 品目 of its own.
void Fill(qint64 size) {
    LedgerWriter writer(Connection(size));
    writer.Station(
        QStringLiteral("probe"), [](int) { return QStringLiteral("PROBE"); }, 5);
    writer.Station(
        QStringLiteral("bench"), [](int) { return QString(); }, 0);
    for (qint64 left = size - 10, s = 0; left > 0; left -= kStationEntries, ++s) {
        const int lots = static_cast<int>(std::min<qint64>(left, kStationEntries) / 2);
        writer.Station(
            QStringLiteral("filler-%1").arg(s),
            [s](int k) { return QStringLiteral("P%1-%2").arg(s).arg(k % 50); }, lots);
    }
}

struct Measured {
    double ms = 0;
    double megabytes = 0;
};

// A program run under /usr/bin/time: how long it took, and its peak resident size.
Measured Run(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("%M"), program} + arguments);
    process.waitForFinished(-1);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    return {ms, lines.last().toDouble() / 1024};
}

// The environment of a station whose folders are under `home`: its settings name it `name` and
// point it at `connection`.
QProcessEnvironment StationAt(const QString& home, const QString& connection, const QString& name) {
    QDir().mkpath(home + QStringLiteral("/config/tolbek"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile settings(home + QStringLiteral("/config/tolbek/tolbek.conf"));
    settings.open(QIODevice::WriteOnly);
    settings.write(
        QStringLiteral("[ledger]\nconnection=%1\nstation=%2\n").arg(connection, name).toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    return environment;
}

// The station whose reads are measured, pointed at the ledger of `size`.
QProcessEnvironment StationOf(const QString& work, qint64 size) {
    const QString home = QStringLiteral("%1/station-%2").arg(work).arg(size);
    const QProcessEnvironment environment =
        StationAt(home, Connection(size), QStringLiteral("bench"));
    // Three entries of its own, not sent: every read puts them first.
    records::RecordStore store(home + QStringLiteral("/data/tolbek/records.sqlite3"));
    for (int i = 0; i < 3; ++i) store.Append(LotDraw(QStringLiteral("PROBE"), i));
    return environment;
}

// The medians of `a` and `b`, run in turn.
std::pair<Measured, Measured> Interleaved(const std::function<Measured()>& a,
                                          const std::function<Measured()>& b, int runs = kRuns) {
    std::vector<double> aMs, bMs, aMb, bMb;
    for (int i = 0; i < runs; ++i) {
        const Measured first = a();
        const Measured second = b();
        aMs.push_back(first.ms);
        aMb.push_back(first.megabytes);
        bMs.push_back(second.ms);
        bMb.push_back(second.megabytes);
    }
    return {{Median(aMs), Median(aMb)}, {Median(bMs), Median(bMb)}};
}

void Report(const char* what, const std::pair<Measured, Measured>& figures, bool memory) {
    const auto& [measured, baseline] = figures;
    std::printf("%s (%.0f ms / %.0f ms", what, measured.ms, baseline.ms);
    if (memory) std::printf(", memory %+.1f MB", measured.megabytes - baseline.megabytes);
    std::printf(") = %.2f\n", measured.ms / baseline.ms);
    std::fflush(stdout);
}

// The history window's first read: a page of every station's rows.
int Page(const QString& connection, const QString& store) {
    const auto page = ledger::Ledger({connection, QStringLiteral("bench")})
                          .Newest(records::RecordStore(store), 0, 200, {}, true);
    if (!page) std::fprintf(stderr, "%s\n", qPrintable(page.error()));
    return page && page->rows.size() == 200 ? 0 : 1;
}

// A station of ten thousand draws, and the same entries as COPY reads them under another name.
QString PushingStation(const QString& work, int run, const QString& copyFile) {
    const QString home = QStringLiteral("%1/push-%2").arg(work).arg(run);
    const QString path = home + QStringLiteral("/data/tolbek/records.sqlite3");
    QDir().mkpath(QFileInfo(path).path());
    FillStore(path, 10000);
    QFile copy(copyFile);
    copy.open(QIODevice::WriteOnly);
    records::RecordStore store(path);
    for (qint64 after = 0;;) {
        const std::vector<records::ChainEntry> entries =
            store.EntriesAfter(after, 1000).value_or(std::vector<records::ChainEntry>{});
        if (entries.empty()) break;
        for (const records::ChainEntry& entry : entries) {
            QByteArray text = entry.text;
            text.replace('\\', "\\\\").replace('\n', "\\n").replace('\t', "\\t");
            copy.write(QStringLiteral("copy-%1\t%2\t%3\t")
                           .arg(run)
                           .arg(entry.number)
                           .arg(entry.kind)
                           .toUtf8() +
                       text + '\t' + entry.hash.toLatin1() + '\n');
        }
        after = entries.back().number;
    }
    return home;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--page"))
        return Page(arguments[2], arguments[3]);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: bench/ledger_bench.sh BUILD_DIR\n");
        return 2;
    }
    const QString work = arguments[1];
    const QString draw = qEnvironmentVariable("TOLBEK_DRAW");
    for (const qint64 size : {10, 10000, 100000, 1000000}) {
        QElapsedTimer timer;
        timer.start();
        Fill(size);
        std::printf("filled a ledger of %lld entries in %.1f s\n", size,
                    static_cast<double>(timer.elapsed()) / 1000);
        std::fflush(stdout);
    }
    const QProcessEnvironment small = StationOf(work, 10);
    const QProcessEnvironment large = StationOf(work, 1000000);
    const auto reads = [&](const char* what, const QStringList& command) {
        Report(what,
               Interleaved([&] { return Run(draw, command, large); },
                           [&] { return Run(draw, command, small); }),
               true);
    };
    reads("a draw of an item, 1,000,000 / 10",
          {QStringLiteral("--level"), QStringLiteral("II"), QStringLiteral("--aql"),
           QStringLiteral("1.0"), QStringLiteral("--item"), QStringLiteral("PROBE"),
           QStringLiteral("--no-record"), QStringLiteral("500")});
    reads("--scheme, 1,000,000 / 10", {QStringLiteral("--scheme"), QStringLiteral("PROBE"),
                                       QStringLiteral("II"), QStringLiteral("1.0")});
    reads("--list 10, 1,000,000 / 10", {QStringLiteral("--list"), QStringLiteral("10")});
    const auto page = [&](qint64 size, const QProcessEnvironment& station) {
        return Run(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--page"), Connection(size),
                    station.value(QStringLiteral("XDG_DATA_HOME")) +
                        QStringLiteral("/tolbek/records.sqlite3")},
                   station);
    };
    Report("the history window's first page, 1,000,000 / 10",
           Interleaved([&] { return page(1000000, large); }, [&] { return page(10, small); }),
           true);

    Report(
        "--verify --ledger at 1,000,000 / psql reading the same rows",
        Interleaved(
            [&] {
                return Run(draw, {QStringLiteral("--verify"), QStringLiteral("--ledger")}, large);
            },
            [&] {
                return Run(QStringLiteral("psql"),
                           {Connection(1000000), QStringLiteral("-X"), QStringLiteral("-At"),
                            QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-c"),
                            QStringLiteral("SELECT position, station, local_number, kind, entry, "
                                           "local_hash, previous_hash, hash FROM tolbek_ledger "
                                           "ORDER BY position")},
                           large);
            },
            3),
        false);

    // Pushes into the small ledger, each of a station of its own.
    std::vector<double> pushMs, copyMs;
    LedgerWriter admin(Connection(10) + QStringLiteral(" application_name=stations"));
    for (int run = 0; run < 3; ++run) {
        const QString copyFile = QStringLiteral("%1/copy-%2.tsv").arg(work).arg(run);
        const QString home = PushingStation(work, run, copyFile);
        admin.Run(QStringLiteral("INSERT INTO tolbek_stations VALUES ('push-%1', 'ledger_admin'), "
                                 "('copy-%1', 'ledger_admin')")
                      .arg(run));
        const QProcessEnvironment station =
            StationAt(home, Connection(10), QStringLiteral("push-%1").arg(run));
        pushMs.push_back(Run(draw, {QStringLiteral("--push")}, station).ms);
        copyMs.push_back(Run(QStringLiteral("psql"),
                             {Connection(10), QStringLiteral("-X"), QStringLiteral("-c"),
                              QStringLiteral("\\copy tolbek_ledger (station, local_number, kind, "
                                             "entry, local_hash) FROM '%1'")
                                  .arg(copyFile)},
                             station)
                             .ms);
    }
    Report("a push of 10,000 entries / a COPY of them", {{Median(pushMs), 0}, {Median(copyMs), 0}},
           false);
    return 0;
}

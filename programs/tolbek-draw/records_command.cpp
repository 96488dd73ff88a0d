// The records module of tolbek-draw: recording a draw, and every command that reads the store.
// Built twice: without the printed pages (Qt Core and SQL, quick to load), and with them for
// --pdf (Qt Gui as well). Exit statuses as in main.cpp.

#include <QCommandLineParser>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "programs/tolbek-draw/records_module.h"
#include "records/csv.h"
#include "records/record_store.h"
#ifdef TOLBEK_DRAW_PDF
#include <QGuiApplication>

#include "report/record_pages.h"
#endif

namespace {

enum Status { kDone = 0, kRefused = 1, kUsage = 2, kNotRecorded = 3, kNotPrinted = 4 };

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

// Messages for the person go to standard error, so that standard output stays the figures.
void Tell(const QString& message) {
    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
}

int Fail(int status, const QString& message) {
    Tell(message);
    return status;
}

// What reached standard output: a status that says done is kept only when it all did.
int Finished(int status) {
    Out().flush();
    if (Out().status() == QTextStream::Ok && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return status;
    }
    Tell(QStringLiteral("tolbek-draw: 標準出力に書き込めません: %1")
             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return status == kDone ? kNotPrinted : status;
}

void PrintNumbers(const std::vector<std::int16_t>& sample, int columns) {
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const bool lineEnds =
            (i + 1) % static_cast<std::size_t>(columns) == 0 || i + 1 == sample.size();
        Out() << sample[i] << (lineEnds ? '\n' : '\t');
    }
    Out().flush();
}

void NameTheApplication() {
    // The store's folder is named for the application: records.sqlite3 in .../tolbek/.
    QCoreApplication::setApplicationName(QStringLiteral("tolbek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLBEK_VERSION));
}

int Record(const TolbekDrawnSample& drawn) {
    records::Draw draw;
    draw.drawnAt = QDateTime::fromSecsSinceEpoch(drawn.drawnAtSecondsSinceEpoch);
    draw.lotSize = drawn.lotSize;
    draw.sampleCount = drawn.sampleCount;
    draw.sample.assign(drawn.sample, drawn.sample + drawn.size);
    draw.origin = records::Origin::kCommandLine;
    records::RecordStore store(records::RecordStore::DefaultPath());
    const records::Appended appended = store.Append(draw);
    if (!appended.movedAside.isEmpty()) {
        Tell(QStringLiteral("壊れた記録ファイルを %1 に移し、新しい記録ファイルを始めました")
                 .arg(appended.movedAside));
    }
    if (!appended.notice.isEmpty()) Tell(appended.notice);
    if (!appended.record) {
        Tell(QStringLiteral("この抽出は記録されませんでした: ") + appended.error);
        if (drawn.printed == 0)
            Tell(QStringLiteral("番号も出力できなかったため、どこにも残っていません"));
        return drawn.printed != 0 ? kNotRecorded : kNotPrinted;
    }
    if (drawn.printed == 0) {
        return Fail(kNotPrinted,
                    QStringLiteral("番号は出力できませんでしたが、記録番号 %1 に記録しました。"
                                   "tolbek-draw --show %1 で見られます")
                        .arg(appended.record->number));
    }
    return kDone;
}

void TellOfEarlierStores(records::RecordStore& store) {
    for (const QString& earlier : store.EarlierStores()) Tell(earlier);
}

QString RecordLine(const records::Record& record) {
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(record.number)
        .arg(records::MomentText(record.draw.drawnAt))
        .arg(record.draw.lotSize)
        .arg(record.draw.sampleCount)
        .arg(records::OriginLabel(record.draw.origin));  // as the window and the page say it
}

int List(records::RecordStore& store, qint64 count) {
    for (const records::Record& record : store.Newest(0, count))
        Out() << RecordLine(record) << '\n';
    if (!store.Error().isEmpty()) return Fail(kRefused, store.Error());
    TellOfEarlierStores(store);
    return kDone;
}

int Show(records::RecordStore& store, qint64 number, bool csv, const QString& pdf) {
    const std::optional<records::Record> record = store.Fetch(number);
    if (!record) {
        return Fail(kRefused, store.Error().isEmpty()
                                  ? QStringLiteral("記録番号 %1 の記録はありません").arg(number)
                                  : store.Error());
    }
    if (!pdf.isEmpty()) {
#ifdef TOLBEK_DRAW_PDF
        QString error;
        return report::SaveRecord(pdf, *record, report::Format::kPdf, error)
                   ? kDone
                   : Fail(kRefused, error);
#else
        return Fail(kUsage, QStringLiteral("--pdf needs the PDF module"));
#endif
    }
    if (csv) {
        Out().flush();
        const QByteArray text = records::CsvOf(*record);
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return kDone;
    }
    Out() << RecordLine(*record) << '\n';
    if (record->draw.plan) Out() << "plan\t" << records::PlanText(record->draw.plan) << '\n';
    Out() << "hash\t" << record->hash << '\n';
    PrintNumbers(record->draw.sample, 10);
    return kDone;
}

int Verify(records::RecordStore& store) {
    const records::Verification verification = store.Verify();
    if (!verification.error.isEmpty()) return Fail(kRefused, verification.error);
    for (const QString& line : verification.earlierStores + verification.warnings) Tell(line);
    if (verification.broken) {
        Out() << verification.broken->Place() << '\n';
        return Fail(kRefused, verification.broken->text);
    }
    Out() << verification.count << '\n';
    Tell(QStringLiteral("%1 件の記録はすべて元のままです").arg(verification.count));
    return kDone;
}

int Backup(records::RecordStore& store, const QString& target) {
    const std::optional<records::Head> head = store.Backup(target);
    if (!head) return Fail(kRefused, store.Error());
    Out() << head->number << '\t' << head->hash << '\n';
    Tell(QStringLiteral("記録 %1 件を %2 にバックアップしました").arg(head->number).arg(target));
    return kDone;
}

// A whole number of at least `least`, or nothing.
std::optional<qint64> Count(const QString& text, qint64 least) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < least) return std::nullopt;
    return value;
}

int Main(int argc, char* argv[]) {
#ifdef TOLBEK_DRAW_PDF
    // A PDF needs fonts, but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
#else
    const QCoreApplication application(argc, argv);
#endif
    NameTheApplication();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws n distinct numbers from 1..N for a sampling inspection and records the draw.\n"
        "抜き取り検査の番号を 1〜N から重複なく n 個選び、記録します。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("N n"),
                                 QStringLiteral("lot size and sample count"));
    const QCommandLineOption columns(
        QStringLiteral("columns"), QStringLiteral("Print the numbers K to a line, tab-separated."),
        QStringLiteral("K"));
    const QCommandLineOption noRecord(QStringLiteral("no-record"),
                                      QStringLiteral("Draw without recording."));
    const QCommandLineOption list(
        QStringLiteral("list"), QStringLiteral("List the records, newest first (COUNT of them)."));
    const QCommandLineOption show(QStringLiteral("show"), QStringLiteral("Print one record."),
                                  QStringLiteral("NUMBER"));
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("With --show: as CSV."));
    const QCommandLineOption pdfFile(QStringLiteral("pdf"),
                                     QStringLiteral("With --show: write its pages as PDF."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption verify(QStringLiteral("verify"),
                                    QStringLiteral("Check that no record was changed, deleted or "
                                                   "reordered."));
    const QCommandLineOption plan(
        QStringLiteral("plan"),
        QStringLiteral("Print the sampling plan of a lot of N items at an "
                       "inspection LEVEL and an AQL (JIS Z 9015-1 / ISO "
                       "2859-1): code letter, letter used, sample size, "
                       "Ac, Re, 100%."),
        QStringLiteral("N LEVEL [AQL]"));
    const QCommandLineOption backup(
        QStringLiteral("backup"),
        QStringLiteral("Write a consistent copy of the store to FILE, and print the newest "
                       "record's number and hash."),
        QStringLiteral("FILE"));
    parser.addOptions({columns, noRecord, list, show, csv, pdfFile, verify, backup, plan});
    if (!parser.parse(QCoreApplication::arguments())) return Fail(kUsage, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        Out() << parser.helpText();
        return kDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Out() << "tolbek-draw " << TOLBEK_VERSION << '\n';
        return kDone;
    }
    const QStringList arguments = parser.positionalArguments();
    const auto usage = [&](const QString& why) {
        return Fail(kUsage,
                    why + QStringLiteral("\n") + QStringLiteral("Try 'tolbek-draw --help'."));
    };

    records::RecordStore store(records::RecordStore::DefaultPath());
    if (parser.isSet(backup)) {
        return arguments.isEmpty() ? Backup(store, parser.value(backup))
                                   : usage(QStringLiteral("--backup takes one FILE"));
    }
    if (parser.isSet(verify)) {
        return arguments.isEmpty() ? Verify(store)
                                   : usage(QStringLiteral("--verify takes no arguments"));
    }
    if (parser.isSet(list)) {
        if (arguments.size() > 1) return usage(QStringLiteral("--list takes at most a COUNT"));
        const std::optional<qint64> count =
            arguments.isEmpty() ? std::optional<qint64>(-1) : Count(arguments[0], 1);
        return count ? List(store, *count)
                     : usage(QStringLiteral("COUNT is a whole number from 1"));
    }
    if (parser.isSet(show)) {
        const std::optional<qint64> number = Count(parser.value(show), 1);
        if (!number || !arguments.isEmpty())
            return usage(QStringLiteral("--show takes a record NUMBER"));
        return Show(store, *number, parser.isSet(csv), parser.value(pdfFile));
    }
    if (parser.isSet(csv) || parser.isSet(pdfFile)) {
        return usage(QStringLiteral("--csv and --pdf go with --show"));
    }
    // A draw never comes here: the program reads it before it loads this module.
    return usage(QStringLiteral("give the lot size N and the sample count n"));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tolbek_record_draw(
    const TolbekDrawnSample* drawn) {
    NameTheApplication();
    return Record(*drawn);
}

extern "C" __attribute__((visibility("default"))) int tolbek_records_main(int argc, char* argv[]) {
    return Finished(Main(argc, argv));
}

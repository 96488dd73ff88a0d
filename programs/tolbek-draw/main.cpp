// tolbek-draw: draws, records and lists from the command line with the input window's rules.
//
// Exit status: 0 done; 1 the entries were rejected, a record was not found, or the chain does
// not hold; 2 a usage error; 3 drawn but not recorded.

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "core/entries.h"
#include "core/sample_draw.h"
#include "records/csv.h"
#include "records/record_store.h"
#include "report/record_pages.h"

namespace {

enum Status { kDone = 0, kRefused = 1, kUsage = 2, kNotRecorded = 3 };

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

int Fail(int status, const QString& message) {
    std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
    return status;
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void PrintNumbers(const std::vector<std::int16_t>& sample, int columns) {
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const bool lineEnds =
            (i + 1) % static_cast<std::size_t>(columns) == 0 || i + 1 == sample.size();
        Out() << sample[i] << (lineEnds ? '\n' : '\t');
    }
    Out().flush();
}

int Draw(const QStringList& entries, int columns, bool record) {
    const core::EntryCheck check =
        core::CheckEntries(entries[0].toStdString(), entries[1].toStdString());
    if (const auto* rejection = std::get_if<core::Rejection>(&check.outcome)) {
        const core::RejectionBox box = core::BoxOf(*rejection);
        return Fail(kRefused, Utf8(box.title) + QStringLiteral(": ") + Utf8(box.message));
    }
    const auto entered = std::get<core::Entries>(check.outcome);
    records::Draw draw;
    draw.drawnAt = QDateTime::currentDateTime();
    draw.lotSize = entered.lotSize;
    draw.sampleCount = entered.sampleCount;
    draw.sample = core::DrawSample(entered.lotSize, entered.sampleCount, [] {});
    draw.origin = records::Origin::kCommandLine;
    // The numbers come out whatever becomes of the record: the draw is never lost to the store.
    PrintNumbers(draw.sample, columns);
    if (!record) return kDone;
    records::RecordStore store(records::RecordStore::DefaultPath());
    const records::Appended appended = store.Append(draw);
    if (!appended.movedAside.isEmpty()) {
        Fail(kDone, QStringLiteral("壊れた記録ファイルを %1 に移し、新しい記録ファイルを始めました")
                        .arg(appended.movedAside));
    }
    if (!appended.record) {
        return Fail(kNotRecorded,
                    QStringLiteral("この抽出は記録されませんでした: ") + appended.error);
    }
    return kDone;
}

QString RecordLine(const records::Record& record) {
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(record.number)
        .arg(records::MomentText(record.draw.drawnAt))
        .arg(record.draw.lotSize)
        .arg(record.draw.sampleCount)
        .arg(records::OriginText(record.draw.origin));
}

int List(records::RecordStore& store, qint64 count) {
    for (const records::Record& record : store.Newest(0, count))
        Out() << RecordLine(record) << '\n';
    Out().flush();
    return store.Error().isEmpty() ? kDone : Fail(kRefused, store.Error());
}

int Show(records::RecordStore& store, qint64 number, bool csv, const QString& pdf) {
    const std::optional<records::Record> record = store.Fetch(number);
    if (!record) {
        return Fail(kRefused, store.Error().isEmpty()
                                  ? QStringLiteral("記録番号 %1 の記録はありません").arg(number)
                                  : store.Error());
    }
    if (!pdf.isEmpty()) {
        QString error;
        return report::SaveRecord(pdf, *record, report::Format::kPdf, error)
                   ? kDone
                   : Fail(kRefused, error);
    }
    if (csv) {
        Out().flush();
        std::fwrite(records::CsvOf(*record).constData(), 1, records::CsvOf(*record).size(), stdout);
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
    if (verification.firstBad) {
        Out() << *verification.firstBad << '\n';
        Out().flush();
        return Fail(
            kRefused,
            QStringLiteral("記録番号 %1 が元の記録と一致しません（改変・削除・入れ替えの疑い）")
                .arg(*verification.firstBad));
    }
    Out() << verification.count << '\n';
    Out().flush();
    return Fail(kDone, QStringLiteral("%1 件の記録はすべて元のままです").arg(verification.count));
}

// A whole number of at least `least`, or nothing.
std::optional<qint64> Count(const QString& text, qint64 least) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < least) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Only a PDF needs fonts, and even then no display.
    bool pdf = false;
    for (int i = 1; i < argc; ++i) pdf = pdf || std::string_view(argv[i]).starts_with("--pdf");
    std::unique_ptr<QCoreApplication> application;
    if (pdf) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tolbek"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLBEK_VERSION));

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
    parser.addOptions({columns, noRecord, list, show, csv, pdfFile, verify});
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
    if (arguments.size() != 2)
        return usage(QStringLiteral("give the lot size N and the sample count n"));
    std::optional<qint64> perLine = parser.isSet(columns) ? Count(parser.value(columns), 1) : 1;
    if (!perLine || *perLine > 1000)
        return usage(QStringLiteral("--columns takes a whole number from 1 to 1000"));
    return Draw(arguments, static_cast<int>(*perLine), !parser.isSet(noRecord));
}

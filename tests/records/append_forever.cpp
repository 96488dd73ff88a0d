// Appends draws to the store named on the command line until it is killed, printing the number
// of each record once its commit has returned. With "plain" after the store, as tolbek-draw
// records: without Qt where it may, else through the record store.
#include <QCoreApplication>
#include <cstdio>

#include "records/plain/draw_append.h"
#include "records/record_store.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString path = QCoreApplication::arguments().at(1);
    const bool plain = QCoreApplication::arguments().value(2) == QLatin1String("plain");
    records::RecordStore store(path);
    for (std::int16_t i = 1;; i = static_cast<std::int16_t>(i % 1000 + 1)) {
        records::Draw draw;
        draw.drawnAt = QDateTime::currentDateTime();
        draw.lotSize = 1001;
        draw.sampleCount = i;
        for (std::int16_t k = 1; k <= i; ++k) draw.sample.push_back(k);
        qint64 number = 0;
        if (plain) {
            const records::plain::CommandLineDraw quick{.drawnAt = draw.drawnAt.toSecsSinceEpoch(),
                                                        .lotSize = draw.lotSize,
                                                        .sampleCount = draw.sampleCount,
                                                        .sample = draw.sample};
            const auto appended = records::plain::AppendCommandLineDraw(path.toStdString(), quick);
            if (appended.outcome == records::plain::DrawAppended::Outcome::kNotConfirmed) return 1;
            number = appended.number;
        }
        if (number == 0) {
            const records::Appended appended = store.Append(draw);
            if (!appended.record) return 1;
            number = appended.record->number;
        }
        std::printf("%lld\n", static_cast<long long>(number));
        std::fflush(stdout);
    }
}

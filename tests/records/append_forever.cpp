// Appends draws to the store named on the command line until it is killed, printing the number
// of each record once its commit has returned.
#include <QCoreApplication>
#include <cstdio>

#include "records/record_store.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    records::RecordStore store(QCoreApplication::arguments().at(1));
    for (std::int16_t i = 1;; i = static_cast<std::int16_t>(i % 1000 + 1)) {
        records::Draw draw;
        draw.drawnAt = QDateTime::currentDateTime();
        draw.lotSize = 1001;
        draw.sampleCount = i;
        for (std::int16_t k = 1; k <= i; ++k) draw.sample.push_back(k);
        const records::Appended appended = store.Append(draw);
        if (!appended.record) return 1;
        std::printf("%lld\n", static_cast<long long>(appended.record->number));
        std::fflush(stdout);
    }
}

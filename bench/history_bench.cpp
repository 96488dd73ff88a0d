// Opening the history window (built, shown and painted) over a store of 100,000 records beside
// one of 10, in turn, round after round, compared by medians. Offscreen, so the figures are the
// program's own work.
//   history_bench [ROUNDS]

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_application.h"
#include "bench/filled_store.h"
#include "bench/first_paint.h"
#include "bench/median.h"
#include "history_window/frm_rireki.h"
#include "records/record_store.h"
#include "tests/fakes/fake_platform.h"

int main(int argc, char* argv[]) {
    const BenchApplication application(argc, argv, "offscreen");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("10/records.sqlite3"));
    const QString large = folder.filePath(QStringLiteral("100000/records.sqlite3"));
    FillStore(small, 10);
    FillStore(large, 100000);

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

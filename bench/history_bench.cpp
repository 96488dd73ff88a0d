// Opening the history window (built, shown and painted) over a store of 1,000,000 records beside
// one of 10, in turn, round after round, compared by medians: the time to the first paint, and
// the heap the open window holds. Offscreen, so the figures are the program's own work.
//   history_bench [ROUNDS]

#include <malloc.h>

#include <QApplication>
#include <QTemporaryDir>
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

namespace {

double HeapMegabytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

struct Opening {
    double milliseconds;
    double heapMegabytes;  // held by the window at its first paint, beyond what was held before
};

}  // namespace

int main(int argc, char* argv[]) {
    const BenchApplication application(argc, argv, "offscreen");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    constexpr int kLarge = 1000000;
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("10/records.sqlite3"));
    const QString large = folder.filePath(QStringLiteral("%1/records.sqlite3").arg(kLarge));
    FillStore(small, 10);
    FillStore(large, kLarge);

    fakes::Platform fakes;
    records::RecordStore smallStore(small);
    records::RecordStore largeStore(large);
    const auto open = [&](records::RecordStore& store) {
        const ui::Platform platform{fakes.messageBoxes,
                                    fakes.lockStates,
                                    fakes.helpViewer,
                                    fakes.instanceGuard,
                                    fakes.recordOutput,
                                    fakes.reauthentication,
                                    store};
        const double heapBefore = HeapMegabytes();
        double heapAtPaint = 0;
        // Taken as the window paints, before its check of the chain starts beside it.
        FirstPaint<FrmRireki> watch(Qt::Key_unknown, [&] { heapAtPaint = HeapMegabytes(); });
        const Clock::time_point start = Clock::now();
        FrmRireki history(platform, nullptr);
        history.exec();
        return Opening{watch.MillisecondsFrom(start), heapAtPaint - heapBefore};
    };
    // In turn, round after round, so that the machine's load falls on both alike.
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    std::vector<double> smallHeaps;
    std::vector<double> largeHeaps;
    for (int round = 0; round < rounds + 5; ++round) {
        const Opening ten = open(smallStore);
        const Opening many = open(largeStore);
        if (round < 5) continue;  // the first rounds fill the caches
        smallTimes.push_back(ten.milliseconds);
        largeTimes.push_back(many.milliseconds);
        smallHeaps.push_back(ten.heapMegabytes);
        largeHeaps.push_back(many.heapMegabytes);
    }
    std::printf(
        "medians of %d rounds: history window over 10 records %.2f ms and %.2f MB, over %d "
        "%.2f ms and %.2f MB\n",
        rounds, Median(smallTimes), Median(smallHeaps), kLarge, Median(largeTimes),
        Median(largeHeaps));
    std::printf("HistoryWindow/%d / HistoryWindow/10, to first paint = %.2f\n", kLarge,
                Median(largeTimes) / Median(smallTimes));
    std::printf("HistoryWindow/%d - HistoryWindow/10, heap held at first paint = %.2f MB\n", kLarge,
                Median(largeHeaps) - Median(smallHeaps));
}

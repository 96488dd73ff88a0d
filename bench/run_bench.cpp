// The time from a run's start (the click on CmdRnd) to the result window shown and painted, at
// (32736, 1000) and (100, 10), until a Right key given then has been handled, and until it has
// closed (which takes the record), beside the fastest way to show the same: the kept result
// window loaded and shown empty, as each run re-shows it; beside building a new one and showing
// it empty; and a run of (100, 10) whose store refuses at once, to show what recording costs. They
// are measured in turn, round after round, so that the machine's load falls on all alike, and the
// medians are compared. Offscreen, so the figures are the program's own work, not a display
// server's.
//   run_bench [ROUNDS]

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "bench/bench_application.h"
#include "bench/first_paint.h"
#include "bench/median.h"
#include "main_window/frm_main.h"
#include "result_window/frm_sub.h"
#include "tests/fakes/fake_platform.h"

int main(int argc, char* argv[]) {
    const BenchApplication application(argc, argv, "offscreen");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;

    fakes::Platform platform;
    FrmMain window(platform.Lend());
    window.Load();
    window.show();
    // The same window over a store that cannot be made (a file where its folder would be), so
    // that nothing is recorded and the record's box goes to the stand-in.
    fakes::Platform unrecorded;
    QFile(unrecorded.storeFolder.filePath(QStringLiteral("tolbek"))).open(QIODevice::WriteOnly);
    FrmMain windowUnrecorded(unrecorded.Lend());
    windowUnrecorded.Load();
    windowUnrecorded.show();
    // Each measurement starts from an idle application: what the one before left to paint (the
    // input window emptied, say) is painted first, as it is while the user reads the result.
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    };
    double lastKey = 0;
    double lastClosed = 0;
    const auto runToPaintedResult = [&](FrmMain& main, int lot, int sample) {
        main.findChild<QLineEdit*>(QStringLiteral("TxtKensa"))->setText(QString::number(lot));
        main.findChild<QLineEdit*>(QStringLiteral("TxtNukitori"))->setText(QString::number(sample));
        settle();
        FirstPaint<FrmSub> watch(Qt::Key_Right);
        const Clock::time_point start = Clock::now();
        main.findChild<QPushButton*>(QStringLiteral("CmdRnd"))->click();  // until it has closed
        lastKey = watch.KeyMillisecondsFrom(start);
        lastClosed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return watch.MillisecondsFrom(start);
    };
    FrmSub kept(platform.Lend(), nullptr);
    const auto keptEmptyWindow = [&] {
        settle();
        FirstPaint<FrmSub> watch(Qt::Key_Right);
        const Clock::time_point start = Clock::now();
        kept.Load();
        kept.exec();
        lastKey = watch.KeyMillisecondsFrom(start);
        lastClosed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return watch.MillisecondsFrom(start);
    };
    const auto emptyResultWindow = [&] {
        settle();
        FirstPaint<FrmSub> watch;
        const Clock::time_point start = Clock::now();
        FrmSub result(platform.Lend(), nullptr);
        result.exec();
        return watch.MillisecondsFrom(start);
    };

    std::vector<double> large;
    std::vector<double> small;
    std::vector<double> empty;
    std::vector<double> smallUnrecorded;
    std::vector<double> smallClosed;
    std::vector<double> smallUnrecordedClosed;
    std::vector<double> keptEmpty;
    std::vector<double> keptKey;
    std::vector<double> smallKey;
    std::vector<double> largeKey;
    for (int round = 0; round < rounds + 10; ++round) {
        const double l = runToPaintedResult(window, 32736, 1000);
        const double lKey = lastKey;
        const double k = keptEmptyWindow();
        const double kKey = lastKey;
        const double s = runToPaintedResult(window, 100, 10);
        const double sKey = lastKey;
        const double sClosed = lastClosed;
        const double e = emptyResultWindow();
        const double u = runToPaintedResult(windowUnrecorded, 100, 10);
        const double uClosed = lastClosed;
        if (round < 10) continue;  // the first rounds fill the caches
        smallClosed.push_back(sClosed);
        smallKey.push_back(sKey);
        largeKey.push_back(lKey);
        keptEmpty.push_back(k);
        keptKey.push_back(kKey);
        smallUnrecordedClosed.push_back(uClosed);
        large.push_back(l);
        small.push_back(s);
        empty.push_back(e);
        smallUnrecorded.push_back(u);
    }
    std::printf(
        "medians of %d rounds: run (32736, 1000) %.2f ms, run (100, 10) %.2f ms, empty "
        "result window %.2f ms\n",
        rounds, Median(large), Median(small), Median(empty));
    std::printf("RunToPaintedResult/32736/1000 / EmptyResultWindow = %.2f\n",
                Median(large) / Median(empty));
    std::printf("RunToPaintedResult/100/10 / EmptyResultWindow = %.2f\n",
                Median(small) / Median(empty));
    std::printf(
        "kept result window shown empty: %.2f ms to the first paint, %.2f ms until a key "
        "is handled\n",
        Median(keptEmpty), Median(keptKey));
    for (const auto& [name, paint, key] : {std::tuple{"(32736, 1000)", &large, &largeKey},
                                           std::tuple{"(100, 10)", &small, &smallKey}}) {
        std::printf("run %s / kept empty window, to first paint = %.2f\n", name,
                    Median(*paint) / Median(keptEmpty));
        std::printf("run %s / kept empty window, until the first key is handled = %.2f\n", name,
                    Median(*key) / Median(keptKey));
    }
    std::printf(
        "run (100, 10) recorded: %.2f ms to the first paint, %.2f ms until the record is taken; "
        "not recorded: %.2f ms and %.2f ms\n",
        Median(small), Median(smallClosed), Median(smallUnrecorded), Median(smallUnrecordedClosed));
    std::printf("run (100, 10) recorded / not recorded, to the first paint = %.2f\n",
                Median(small) / Median(smallUnrecorded));
    std::printf("run (100, 10) recorded / not recorded, until the record is taken = %.2f\n",
                Median(smallClosed) / Median(smallUnrecordedClosed));
}

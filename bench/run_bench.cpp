// The time from a run's start (the click on CmdRnd) to the result window shown and painted, at
// (32736, 1000) and (100, 10), beside building and showing an empty result window. The three are
// measured in turn, round after round, so that the machine's load falls on all alike, and the
// medians are compared. Offscreen, so the figures are the program's own work, not a display
// server's.
//   run_bench [ROUNDS]

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/first_paint.h"
#include "bench/median.h"
#include "main_window/frm_main.h"
#include "result_window/frm_sub.h"
#include "tests/fakes/fake_platform.h"
#include "ui/appearance.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::PrepareApplication(application);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;

    fakes::Platform platform;
    FrmMain window(platform.Lend());
    window.Load();
    window.show();
    auto* lotSize = window.findChild<QLineEdit*>(QStringLiteral("TxtKensa"));
    auto* sampleCount = window.findChild<QLineEdit*>(QStringLiteral("TxtNukitori"));
    auto* run = window.findChild<QPushButton*>(QStringLiteral("CmdRnd"));
    // Each measurement starts from an idle application: what the one before left to paint (the
    // input window emptied, say) is painted first, as it is while the user reads the result.
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    };
    const auto runToPaintedResult = [&](int lot, int sample) {
        lotSize->setText(QString::number(lot));
        sampleCount->setText(QString::number(sample));
        settle();
        FirstPaint<FrmSub> watch;
        const Clock::time_point start = Clock::now();
        run->click();  // returns once the result window has closed
        return watch.MillisecondsFrom(start);
    };
    QLineEdit otherLotSize;
    QLineEdit otherSampleCount;
    QPushButton otherRun;
    const auto emptyResultWindow = [&] {
        settle();
        FirstPaint<FrmSub> watch;
        const Clock::time_point start = Clock::now();
        FrmSub result(platform.Lend(), {&otherLotSize, &otherSampleCount, &otherRun}, nullptr);
        result.exec();
        return watch.MillisecondsFrom(start);
    };

    std::vector<double> large;
    std::vector<double> small;
    std::vector<double> empty;
    for (int round = 0; round < rounds + 10; ++round) {
        const double l = runToPaintedResult(32736, 1000);
        const double s = runToPaintedResult(100, 10);
        const double e = emptyResultWindow();
        if (round < 10) continue;  // the first rounds fill the caches
        large.push_back(l);
        small.push_back(s);
        empty.push_back(e);
    }
    std::printf(
        "medians of %d rounds: run (32736, 1000) %.2f ms, run (100, 10) %.2f ms, empty "
        "result window %.2f ms\n",
        rounds, Median(large), Median(small), Median(empty));
    std::printf("RunToPaintedResult/32736/1000 / EmptyResultWindow = %.2f\n",
                Median(large) / Median(empty));
    std::printf("RunToPaintedResult/100/10 / EmptyResultWindow = %.2f\n",
                Median(small) / Median(empty));
}

// The time from a run's start (the click on CmdRnd) to the result window shown and painted, at
// (32736, 1000) and (100, 10), beside building and showing an empty result window in the same
// run. Offscreen, so the figures are the program's own work, not a display server's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "bench/first_paint.h"
#include "bench/ratio_reporter.h"
#include "main_window/frm_main.h"
#include "result_window/frm_sub.h"
#include "tests/fakes/fake_platform.h"
#include "ui/appearance.h"

namespace {

void RunToPaintedResult(benchmark::State& state) {
    fakes::Platform platform;
    FrmMain window(platform.Lend());
    window.Load();
    window.show();
    auto* lotSize = window.findChild<QLineEdit*>(QStringLiteral("TxtKensa"));
    auto* sampleCount = window.findChild<QLineEdit*>(QStringLiteral("TxtNukitori"));
    auto* run = window.findChild<QPushButton*>(QStringLiteral("CmdRnd"));
    for (auto _ : state) {
        lotSize->setText(QString::number(state.range(0)));
        sampleCount->setText(QString::number(state.range(1)));
        FirstPaint<FrmSub> watch;
        const Clock::time_point start = Clock::now();
        run->click();  // returns once the result window has closed
        state.SetIterationTime(std::chrono::duration<double>(watch.painted - start).count());
    }
}

void EmptyResultWindow(benchmark::State& state) {
    fakes::Platform platform;
    QLineEdit lotSize;
    QLineEdit sampleCount;
    QPushButton run;
    for (auto _ : state) {
        FirstPaint<FrmSub> watch;
        const Clock::time_point start = Clock::now();
        FrmSub result(platform.Lend(), {&lotSize, &sampleCount, &run}, nullptr);
        result.exec();
        state.SetIterationTime(std::chrono::duration<double>(watch.painted - start).count());
    }
}

BENCHMARK(RunToPaintedResult)
    ->Args({32736, 1000})
    ->Args({100, 10})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyResultWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ui::PrepareApplication(application);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("RunToPaintedResult/32736/1000/manual_time",
                        "EmptyResultWindow/manual_time");
    reporter.PrintRatio("RunToPaintedResult/100/10/manual_time", "EmptyResultWindow/manual_time");
    benchmark::Shutdown();
}

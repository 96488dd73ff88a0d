// The time from a run's start (the click on CmdRnd) to the result window shown and painted, at
// (32736, 1000) and (100, 10), beside building and showing an empty result window in the same
// run. Offscreen, so the figures are the program's own work, not a display server's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "bench/ratio_reporter.h"
#include "main_window/frm_main.h"
#include "result_window/frm_sub.h"
#include "tests/fakes/fake_platform.h"
#include "ui/appearance.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when a result window has finished its first paint, then closes it.
class FirstPaint final : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    Clock::time_point painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !seen_ && widget != nullptr &&
            qobject_cast<FrmSub*>(widget->window()) != nullptr) {
            seen_ = true;
            QWidget* window = widget->window();
            // Queued, so it runs once this paint and the ones beside it are done.
            QTimer::singleShot(0, window, [this, window] {
                painted = Clock::now();
                window->close();
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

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
        FirstPaint watch;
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
        FirstPaint watch;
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
    ui::UseJapaneseThroughout(application);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("RunToPaintedResult/32736/1000/manual_time",
                        "EmptyResultWindow/manual_time");
    reporter.PrintRatio("RunToPaintedResult/100/10/manual_time", "EmptyResultWindow/manual_time");
    benchmark::Shutdown();
}

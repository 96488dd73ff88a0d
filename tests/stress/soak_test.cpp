// Sixteen hundred runs in one process, each opening and closing the result window: every widget a
// run makes is gone after it, and the heap does not grow from run to run.

#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/main_window/main_window_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps the heap itself, so glibc's figures read zero; its runtime tells instead.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The resident set, for the figures: pages the process holds, whoever allocated them.
long ResidentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return kilobytes;
}

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class Soak : public MainWindowFixture {};

// Caches of Qt and the font engine fill in steps whose timing moves with the machine's load; a
// leak grows the heap in every stretch of runs alike. So after a warm-up the heap is measured over
// three stretches, and the verdict takes the stretch that grew least: a step of a cache shows in
// one of them, a leak in all. Six copies on two cores grew by at most 2.4 KB per 1000 runs; a
// hundred bytes a run (one Qt signal connection, say) is 98 KB.
TEST_F(Soak, RunsLeaveNothingBehind) {
    constexpr int kWarmUp = 100;
    constexpr int kStretch = 500;
    constexpr int kStretches = 3;
    auto* lotSize = Find<QLineEdit>("TxtKensa");
    auto* sampleCount = Find<QLineEdit>("TxtNukitori");
    auto* run = Find<QPushButton>("CmdRnd");
    qsizetype widgetsAtStart = 0;  // after the first run, which builds the kept result window
    qsizetype mostWidgetsDuringARun = 0;
    const auto runOnce = [&](int round) {
        const bool largest = round % 10 == 0;
        lotSize->setText(largest ? QStringLiteral("32736") : QStringLiteral("100"));
        sampleCount->setText(largest ? QStringLiteral("1000") : QStringLiteral("10"));
        QTimer closing;  // once the run has shown its result window
        QObject::connect(&closing, &QTimer::timeout, [&] {
            QWidget* result = QApplication::activeModalWidget();
            if (result == nullptr) return;
            closing.stop();
            mostWidgetsDuringARun =
                std::max(mostWidgetsDuringARun, QApplication::allWidgets().size());
            result->close();
        });
        closing.start(0);
        run->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QApplication::allWidgets().size() == widgetsAtStart;
    };

    runOnce(0);
    widgetsAtStart = QApplication::allWidgets().size();
    int round = 0;
    while (round < kWarmUp) ASSERT_TRUE(runOnce(++round)) << "widgets left after run " << round;
    std::vector<long> growths;
    const long residentAfterWarmUp = ResidentKilobytes();
    for (int stretch = 0; stretch < kStretches; ++stretch) {
        const auto before = static_cast<long>(HeapInUse());
        for (int i = 0; i < kStretch; ++i) {
            ASSERT_TRUE(runOnce(++round)) << "widgets left after run " << round;
        }
        growths.push_back(static_cast<long>(HeapInUse()) - before);
    }
    const long leastPerThousand =
        *std::min_element(growths.begin(), growths.end()) * 1000 / kStretch;
    const long residentGrowth = ResidentKilobytes() - residentAfterWarmUp;
    std::printf(
        "soak: %d runs; widgets %lld after the first run and after every run (%lld while open); "
        "heap growth "
        "over three stretches of %d runs after %d: %+ld, %+ld, %+ld bytes; least %+ld per 1000 "
        "runs; resident set %+ld kB over the last %d runs\n",
        round, static_cast<long long>(widgetsAtStart),
        static_cast<long long>(mostWidgetsDuringARun), kStretch, kWarmUp, growths[0], growths[1],
        growths[2], leastPerThousand, residentGrowth, kStretch * kStretches);
    EXPECT_LT(leastPerThousand, 32 * 1024);
}

}  // namespace

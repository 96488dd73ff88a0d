// A thousand runs in one process, each opening and closing the result window: every widget a
// run makes is gone after it, and the heap does not grow from run to run.

#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "tests/main_window/main_window_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps the heap itself, so glibc's figures read zero; its runtime tells instead.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class Soak : public MainWindowFixture {};

TEST_F(Soak, ThousandRunsLeaveNothingBehind) {
    auto* lotSize = Find<QLineEdit>("TxtKensa");
    auto* sampleCount = Find<QLineEdit>("TxtNukitori");
    auto* run = Find<QPushButton>("CmdRnd");
    const qsizetype widgetsAtStart = QApplication::allWidgets().size();
    std::size_t heapAfterTenth = 0;
    qsizetype mostWidgetsDuringARun = 0;
    for (int round = 1; round <= 1000; ++round) {
        const bool largest = round % 10 == 0;
        lotSize->setText(largest ? QStringLiteral("32736") : QStringLiteral("100"));
        sampleCount->setText(largest ? QStringLiteral("1000") : QStringLiteral("10"));
        QTimer::singleShot(0, [&] {
            mostWidgetsDuringARun =
                std::max(mostWidgetsDuringARun, QApplication::allWidgets().size());
            QApplication::activeModalWidget()->close();
        });
        run->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(QApplication::allWidgets().size(), widgetsAtStart) << "after run " << round;
        if (round == 10) heapAfterTenth = HeapInUse();
    }
    const std::size_t heapAfterLast = HeapInUse();
    const long growth = static_cast<long>(heapAfterLast) - static_cast<long>(heapAfterTenth);
    std::printf(
        "soak: 1000 runs; widgets %lld at start and after every run (%lld while open); "
        "heap in use %zu bytes after run 10, %zu after run 1000 (%+ld)\n",
        static_cast<long long>(widgetsAtStart), static_cast<long long>(mostWidgetsDuringARun),
        heapAfterTenth, heapAfterLast, growth);
    EXPECT_LT(growth, 256 * 1024);
}

}  // namespace

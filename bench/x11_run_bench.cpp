// Key to pixels under a real X server: from a key event sent to the focused window to the result
// window's pixels on the screen, read back with XGetImage by a thread of its own, and on until a
// Right key sent to the result window once it has the focus shows handled (the next cell becomes
// the current one); for a run at (32736, 1000) and (100, 10), started by F11 as by the button,
// beside the kept result window shown empty by F12. Rounds interleaved, compared by medians. Run
// by x11_run_bench.sh in its own X server without a window manager, so that nothing but the
// program and the server stands between.
//   x11_run_bench [ROUNDS]

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_application.h"
#include "bench/median.h"
#include "bench/x11_screen.h"
#include "core/result_layout.h"
#include "main_window/frm_main.h"
#include "result_window/frm_sub.h"
#include "tests/fakes/fake_platform.h"
#include "ui/flex_grid.h"

namespace {

// The result window's grid, as a person sees it.
FlexGrid* Grid(const FrmSub& window) {
    return window.findChild<FlexGrid*>(QStringLiteral("FGkekka"));
}

// F11 runs the draw in the fields, as the button does; F12 opens the kept result window, loaded
// and empty, which is what a run shows at the least. Either whichever widget has the focus.
class BenchKeys final : public QObject {
public:
    BenchKeys(FrmMain& window, FrmSub& kept) : window_(window), kept_(kept) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F11) {
            window_.findChild<QPushButton*>(QStringLiteral("CmdRnd"))->click();
        } else if (key == Qt::Key_F12) {
            kept_.Load();
            kept_.exec();
        } else {
            return false;
        }
        return true;
    }

private:
    FrmMain& window_;
    FrmSub& kept_;
};

}  // namespace

int main(int argc, char* argv[]) {
    const BenchApplication application(argc, argv, "xcb");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;

    fakes::Platform platform;
    FrmMain window(platform.Lend());
    window.Load();
    window.show();
    FrmSub kept(platform.Lend(), nullptr);
    const BenchKeys benchKeys(window, kept);
    const auto inputWindow = static_cast<unsigned long>(window.winId());
    // A point in the first cell that its number never covers, where the input window or the
    // empty screen is until a result window shows; the same in the second cell, which changes
    // once a Right key has made it the current one.
    const QPoint probe = kept.pos() + QPoint(4, 4);
    const QPoint nextCell = probe + QPoint(Grid(kept)->width() / core::kGridColumns, 0);

    struct Figures {
        std::vector<double> shown;  // from the key that opens the window to its pixels
        std::vector<double> keyed;  // and on until its first key shows handled
    };
    Figures large;
    Figures small;
    Figures empty;
    QThread* measuring = QThread::create([&] {
        const X11Screen screen;
        const auto enter = [&](int lot, int sample) {
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    window.findChild<QLineEdit*>(QStringLiteral("TxtKensa"))
                        ->setText(QString::number(lot));
                    window.findChild<QLineEdit*>(QStringLiteral("TxtNukitori"))
                        ->setText(QString::number(sample));
                },
                Qt::BlockingQueuedConnection);
            QThread::msleep(30);  // painted and idle again
        };
        const auto keyToPixels = [&](X11Screen::Key key, Figures& figures, bool counted) {
            const unsigned long before = screen.Pixel(probe.x(), probe.y());
            const X11Screen::Clock::time_point start = X11Screen::Clock::now();
            screen.Press(key, inputWindow);
            const X11Screen::Clock::time_point shown =
                screen.Until(probe.x(), probe.y(), before, true);
            const unsigned long notCurrent = screen.Pixel(nextCell.x(), nextCell.y());
            screen.PressOnceFocusLeaves(X11Screen::Key::kRight, inputWindow);
            const X11Screen::Clock::time_point keyed =
                screen.Until(nextCell.x(), nextCell.y(), notCurrent, true);
            QThread::msleep(30);
            screen.PressOnceFocusLeaves(X11Screen::Key::kEscape, inputWindow);
            screen.Until(probe.x(), probe.y(), before, false);
            QThread::msleep(30);
            if (!counted) return;  // the first rounds fill the caches
            figures.shown.push_back(
                std::chrono::duration<double, std::milli>(shown - start).count());
            figures.keyed.push_back(
                std::chrono::duration<double, std::milli>(keyed - start).count());
        };
        for (int round = 0; round < rounds + 5; ++round) {
            enter(32736, 1000);
            keyToPixels(X11Screen::Key::kF11, large, round >= 5);
            enter(100, 10);
            keyToPixels(X11Screen::Key::kF11, small, round >= 5);
            enter(100, 10);
            keyToPixels(X11Screen::Key::kF12, empty, round >= 5);
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    measuring->start();  // its first request waits for the event loop
    QApplication::exec();
    measuring->wait();
    delete measuring;

    std::printf(
        "key to pixels under X, medians of %d rounds: run (32736, 1000) %.2f ms and %.2f ms until "
        "its first key is handled, run (100, 10) %.2f ms and %.2f ms, kept result window shown "
        "empty %.2f ms and %.2f ms\n",
        rounds, Median(large.shown), Median(large.keyed), Median(small.shown), Median(small.keyed),
        Median(empty.shown), Median(empty.keyed));
    for (const auto& [name, figures] :
         {std::pair{"(32736, 1000)", &large}, std::pair{"(100, 10)", &small}}) {
        std::printf("run %s / kept empty window, key to pixels under X = %.2f\n", name,
                    Median(figures->shown) / Median(empty.shown));
        std::printf("run %s / kept empty window, until the first key is handled under X = %.2f\n",
                    name, Median(figures->keyed) / Median(empty.keyed));
    }
}

#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>

using Clock = std::chrono::steady_clock;

// Notes when a window of the given class has finished its first paint, then closes it.
template <typename Window>
class FirstPaint final : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    Clock::time_point painted;
    double MillisecondsFrom(Clock::time_point start) const {
        return std::chrono::duration<double, std::milli>(painted - start).count();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !seen_ && widget != nullptr &&
            qobject_cast<Window*>(widget->window()) != nullptr) {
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

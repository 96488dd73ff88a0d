#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

using Clock = std::chrono::steady_clock;

// Notes when a window of the given class has finished its first paint (and runs `atPaint` then),
// then, when asked, gives its focus a key and notes when that has been handled, then closes it.
template <typename Window>
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(Qt::Key key = Qt::Key_unknown, std::function<void()> atPaint = {})
        : key_(key), atPaint_(std::move(atPaint)) {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    Clock::time_point painted;
    Clock::time_point keyHandled;
    double MillisecondsFrom(Clock::time_point start) const {
        return std::chrono::duration<double, std::milli>(painted - start).count();
    }
    double KeyMillisecondsFrom(Clock::time_point start) const {
        return std::chrono::duration<double, std::milli>(keyHandled - start).count();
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
                if (atPaint_) atPaint_();
                if (key_ != Qt::Key_unknown) {
                    QKeyEvent press(QEvent::KeyPress, key_, Qt::NoModifier);
                    QApplication::sendEvent(
                        window->focusWidget() != nullptr ? window->focusWidget() : window, &press);
                    keyHandled = Clock::now();
                }
                window->close();
            });
        }
        return false;
    }

private:
    Qt::Key key_;
    std::function<void()> atPaint_;
    bool seen_ = false;
};

#pragma once

#include <QObject>

class QLabel;
class QStatusBar;
class QTimer;

namespace ui {
class LockStates;
}

// The five panels of the main window's status bar: date, time, Caps Lock, Num Lock and a text
// panel, empty but for what the window must keep in view (the plan its fields were filled from).
// Each is sized once to the widest text it can show, so the bar never jumps. They are refreshed
// when a lock state changes, and at each minute for the clock; where the platform cannot say when a
// lock changes, four times a second.
class StatusPanels final : public QObject {
    Q_OBJECT

public:
    StatusPanels(QStatusBar* bar, ui::LockStates& lockStates);
    ~StatusPanels() override;

    // How tall the bar must be for the panels' text to show whole in the bar's font.
    static int BarHeight(const QStatusBar* bar);
    // `text` in the text panel, cut to its width; the whole of it where the pointer rests.
    void ShowText(const QString& text);

private:
    void Refresh();

    ui::LockStates& lockStates_;
    QLabel* date_;
    QLabel* time_;
    QLabel* capsLock_;
    QLabel* numLock_;
    QLabel* text_;
    QTimer* timer_;
    bool clockOnly_ = false;  // the lock states tell of their changes themselves
};

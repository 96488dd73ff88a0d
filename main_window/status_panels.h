#pragma once

#include <QObject>

class QLabel;
class QStatusBar;
class QTimer;

namespace app {
class LockStates;
}

// The five panels of the main window's status bar: date, time, Caps Lock, Num Lock and an empty
// text panel. Each is sized once to the widest text it can show, so the bar never jumps.
class StatusPanels final : public QObject {
    Q_OBJECT

public:
    StatusPanels(QStatusBar* bar, const app::LockStates& lockStates);

private:
    void Refresh();

    const app::LockStates& lockStates_;
    QLabel* date_;
    QLabel* time_;
    QLabel* capsLock_;
    QLabel* numLock_;
    QTimer* timer_;
};

#pragma once

// Keys typed while a run keeps the thread, held for the result window: by the time the run's
// input is read, the modal result window blocks the input window, and Qt drops what is typed to
// a blocked window. Mouse input to the input window meanwhile is dropped, as it always was: a
// click then must not start another run.

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <memory>
#include <vector>

class QWidget;

using HeldKeys = std::vector<std::unique_ptr<QKeyEvent>>;

class TypedAhead final : public QObject {
public:
    explicit TypedAhead(QWidget* window);
    void Start();     // from now on, input for the window is held or dropped
    HeldKeys Stop();  // the keys held, in the order typed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    HeldKeys held_;
};

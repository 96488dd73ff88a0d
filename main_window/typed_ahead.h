#pragma once

// Keys typed from a run's start until the result window takes input, to whichever window, held
// for the result window, so that it takes them in the order typed. Mouse input to the input
// window meanwhile is dropped, as it always was: a click then must not start another run.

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
    void Start();     // from now on, every key is held and the window's mouse input dropped
    HeldKeys Stop();  // the keys held, in the order typed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    HeldKeys held_;
};

#pragma once

// Keys typed from a run's start until the result window takes input, to whichever window, held
// for the result window, so that it takes them in the order typed. Mouse input to the input
// window meanwhile is dropped, as it always was: a click then must not start another run.

#include <QEvent>
#include <QObject>

#include "ui/key_ascii.h"

class QWidget;

class TypedAhead final : public QObject {
public:
    explicit TypedAhead(QWidget* window);
    void Start();          // from now on, every key is held and the window's mouse input dropped
    ui::TypedKeys Stop();  // the keys held, in the order typed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    ui::TypedKeys held_;
};

#pragma once

#include <QLabel>
#include <QStaticText>

// A label of fixed text whose layout is made once and kept: the input window's labels are
// painted again at every run, and laying out their Japanese text each time was a good part of
// a run's cost. Plain text only, aligned as the label says.
class StaticLabel final : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStaticText laidOut_;
    QString laidOutText_;
    QFont laidOutFont_;
};

#pragma once

#include <QLabel>
#include <QStaticText>

// A label of fixed text whose layout and size are made once and kept: the input window's labels
// are painted again, and the status text sized again, at every run, and laying out their Japanese
// text each time was a good part of a run's cost. Plain text only, aligned as the label says.
class StaticLabel final : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStaticText laidOut_;
    QString laidOutText_;
    QFont laidOutFont_;
    // What the label's own sizing gave for a text in a font, kept while both stay.
    mutable QSize size_;
    mutable QString sizedText_;
    mutable QFont sizedFont_;
};

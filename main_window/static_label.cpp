#include "main_window/static_label.h"

#include <QPainter>

QSize StaticLabel::sizeHint() const {
    if (!size_.isValid() || sizedText_ != text() || sizedFont_ != font()) {
        sizedText_ = text();
        sizedFont_ = font();
        size_ = QLabel::sizeHint();
    }
    return size_;
}

void StaticLabel::paintEvent(QPaintEvent* event) {
    if (text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    if (laidOutText_ != text() || laidOutFont_ != font()) {
        laidOutText_ = text();
        laidOutFont_ = font();
        // A line break is a line separator to the text layout, as QLabel makes it.
        laidOut_.setText(QString(text()).replace(QLatin1Char('\n'), QChar::LineSeparator));
        laidOut_.setTextFormat(Qt::PlainText);
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        laidOut_.setTextOption(option);
        laidOut_.setTextWidth(contentsRect().width());
        laidOut_.prepare(QTransform(), font());
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    const QSizeF size = laidOut_.size();
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter) top += (area.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(area.left(), top), laidOut_);
}

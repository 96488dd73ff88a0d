#include <qcustomplot.h>

#include <QApplication>
#include <QPicture>
#include <QVBoxLayout>
#include <memory>

#include "core/operating_characteristic.h"
#include "oc_chart/oc_chart_view.h"

namespace {

// Told apart by colour as well as by weight; the plan in use is drawn boldest.
const QColor kCurveColours[] = {QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44),
                                QColor(148, 103, 189), QColor(140, 86, 75)};

// The curves and the AQL's mark, on axes from 0 to the figure's reach.
void Fill(QCustomPlot& plot, const OcFigure& figure) {
    plot.clearGraphs();
    plot.xAxis->setRange(0, figure.maxPercent);
    plot.xAxis->setLabel(QStringLiteral("不適合品率（%）"));
    plot.xAxis->setNumberFormat(QStringLiteral("g"));
    plot.xAxis->setNumberPrecision(3);
    auto ticks = QSharedPointer<QCPAxisTickerFixed>::create();
    ticks->setTickStep(0.2);  // 0, 0.2, ... 1.0
    plot.yAxis->setTicker(ticks);
    plot.yAxis->setRange(0, 1);
    plot.yAxis->setLabel(QStringLiteral("合格の確率 Pa"));
    plot.yAxis->setNumberFormat(QStringLiteral("f"));
    plot.yAxis->setNumberPrecision(1);
    std::size_t colour = 0;
    for (const OcCurveLine& curve : figure.curves) {
        QCPGraph* graph = plot.addGraph();
        graph->setName(curve.label);
        QVector<double> percents;
        QVector<double> accepted;
        for (const core::OcPoint& point :
             core::OcCurve(curve.sampleSize, curve.acceptance, figure.maxPercent, 200)) {
            percents << point.percent;
            accepted << point.accepted;
        }
        graph->setData(percents, accepted, true);
        graph->setPen(
            QPen(kCurveColours[colour++ % std::size(kCurveColours)], curve.inUse ? 2.5 : 1.0));
    }
    if (figure.aqlPercent) {
        QCPGraph* mark = plot.addGraph();
        mark->setName(QStringLiteral("AQL"));
        mark->setData({*figure.aqlPercent, *figure.aqlPercent}, {0, 1}, true);
        mark->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    }
    plot.legend->setVisible(true);
}

// A plot with its legend in the upper right, where the curves have fallen away from Pa = 1.
std::unique_ptr<QCustomPlot> NewPlot(QWidget* parent) {
    auto plot = std::make_unique<QCustomPlot>(parent);
    plot->setObjectName(QStringLiteral("ChartOc"));
    plot->setAntialiasedElements(QCP::aeAll);
    return plot;
}

class ChartView final : public OcChartView {
public:
    explicit ChartView(QWidget* parent) : OcChartView(parent) {
        plot_ = NewPlot(this).release();  // owned by this view
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(plot_);
    }

    void Show(const OcFigure& figure) override {
        Fill(*plot_, figure);
        plot_->replot();
    }

private:
    QCustomPlot* plot_;
};

}  // namespace

extern "C" Q_DECL_EXPORT OcChartView* tolbek_oc_chart_view(QWidget* parent) {
    return new ChartView(parent);
}

extern "C" Q_DECL_EXPORT bool tolbek_oc_chart_paint(const OcFigure* figure, QPainter* painter,
                                                    const QRectF* target) {
    // A plot is a widget, which only a widgets application has.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const std::unique_ptr<QCustomPlot> plot = NewPlot(nullptr);
    // Sized in the figure's own units, which the recording keeps: a size in points would be taken
    // at the page's resolution when played back, and then scaled once more.
    QFont small = plot->font();
    small.setPixelSize(7);
    plot->legend->setFont(small);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setLabelFont(small);
        axis->setTickLabelFont(small);
    }
    plot->plotLayout()->setMargins(QMargins(0, 0, 0, 0));
    Fill(*plot, *figure);
    // Laid out at the size of a small figure in points, recorded as vectors (text stays text on
    // the page), then scaled to the target.
    const QSize size(qRound(target->width() / target->height() * 180), 180);
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        plot->toPainter(&recorder, size.width(), size.height());
    }
    // A picture plays back scaled from its own resolution to the device's, which is undone here.
    const QPaintDevice* device = painter->device();
    painter->save();
    painter->translate(target->topLeft());
    painter->scale(
        target->width() / size.width() * picture.logicalDpiX() / device->logicalDpiX(),
        target->height() / size.height() * picture.logicalDpiY() / device->logicalDpiY());
    painter->drawPicture(0, 0, picture);
    painter->restore();
    return true;
}

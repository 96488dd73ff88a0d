#include <qcustomplot.h>

#include <QApplication>
#include <QPicture>
#include <QVBoxLayout>
#include <memory>

#include "core/operating_characteristic.h"
#include "oc_chart/oc_chart_view.h"

namespace {

// Told apart by colour and by dashes, so that a page printed in black still tells them apart;
// the plan in use is drawn boldest.
const QColor kCurveColours[] = {QColor(31, 119, 180), QColor(214, 39, 40), QColor(44, 160, 44),
                                QColor(148, 103, 189), QColor(140, 86, 75)};
const Qt::PenStyle kCurveDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                     Qt::DashDotDotLine};

double ValueOf(CurveKind kind, const core::Performance& performance) {
    switch (kind) {
        case CurveKind::kOutgoing:
            return performance.outgoing * 100;
        case CurveKind::kInspected:
            return performance.totalInspected;
        case CurveKind::kAccepted:
            break;
    }
    return performance.accepted;
}

QString ValueAxis(CurveKind kind, core::Measure measure) {
    switch (kind) {
        case CurveKind::kOutgoing:
            return measure == core::Measure::kNonconformities
                       ? QStringLiteral("平均出検品質 AOQ（100 アイテム当たり）")
                       : QStringLiteral("平均出検品質 AOQ（%）");
        case CurveKind::kInspected:
            return QStringLiteral("平均総検査個数 ATI（個）");
        case CurveKind::kAccepted:
            break;
    }
    return QStringLiteral("合格の確率 Pa");
}

// A straight dashed line through two points, named in the legend.
void Mark(QCustomPlot& plot, const QString& name, QVector<double> x, QVector<double> y) {
    QCPGraph* mark = plot.addGraph();
    mark->setName(name);
    mark->setData(x, y, true);
    mark->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
}

// The curves and the AQL's mark (on the AOQ chart the AOQL's too), on axes from 0 to the
// figure's reach.
void Fill(QCustomPlot& plot, const OcFigure& figure) {
    plot.clearGraphs();
    plot.xAxis->setRange(0, figure.maxPercent);
    plot.xAxis->setLabel(QualityAxis(figure.measure));
    plot.xAxis->setNumberFormat(QStringLiteral("g"));
    plot.xAxis->setNumberPrecision(3);
    plot.yAxis->setLabel(ValueAxis(figure.kind, figure.measure));
    double top = figure.kind == CurveKind::kAccepted ? 1.0 : 0.0;
    std::size_t index = 0;
    for (const OcCurveLine& curve : figure.curves) {
        QCPGraph* graph = plot.addGraph();
        graph->setName(curve.label);
        QVector<double> percents;
        QVector<double> values;
        for (const core::CurvePoint& point :
             core::Curve(curve.plan, curve.model, figure.lotSize, figure.maxPercent, 200)) {
            percents << point.percent;
            values << ValueOf(figure.kind, point.performance);
            top = std::max(top, values.back());
        }
        graph->setData(percents, values, true);
        QPen pen(kCurveColours[index % std::size(kCurveColours)], curve.inUse ? 2.5 : 1.2);
        pen.setStyle(kCurveDashes[index % std::size(kCurveDashes)]);
        graph->setPen(pen);
        ++index;
    }
    if (figure.kind == CurveKind::kAccepted) {
        auto ticks = QSharedPointer<QCPAxisTickerFixed>::create();
        ticks->setTickStep(0.2);  // 0, 0.2, ... 1.0
        plot.yAxis->setTicker(ticks);
        plot.yAxis->setNumberFormat(QStringLiteral("f"));
        plot.yAxis->setNumberPrecision(1);
        plot.yAxis->setRange(0, 1);
    } else {
        plot.yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        plot.yAxis->setNumberFormat(QStringLiteral("g"));
        plot.yAxis->setNumberPrecision(4);
        plot.yAxis->setRange(0, top * 1.1);
    }
    if (figure.aqlPercent) {
        Mark(plot, QStringLiteral("AQL"), {*figure.aqlPercent, *figure.aqlPercent}, {0, top * 1.1});
    }
    const auto inUse = std::find_if(figure.curves.begin(), figure.curves.end(),
                                    [](const OcCurveLine& curve) { return curve.inUse; });
    if (figure.kind == CurveKind::kOutgoing && inUse != figure.curves.end()) {
        const core::OutgoingLimit limit =
            core::OutgoingQualityLimit(inUse->plan, inUse->model, figure.lotSize);
        Mark(plot, QStringLiteral("AOQL %1").arg(QString::number(limit.outgoing * 100, 'g', 3)),
             {0, figure.maxPercent}, {limit.outgoing * 100, limit.outgoing * 100});
    }
}

// A plot with its legend in a row of its own under the axes, where it is never cut and never
// covers a curve.
std::unique_ptr<QCustomPlot> NewPlot(QWidget* parent) {
    auto plot = std::make_unique<QCustomPlot>(parent);
    plot->setObjectName(QStringLiteral("ChartOc"));
    plot->setAntialiasedElements(QCP::aeAll);
    plot->legend->setVisible(true);
    plot->axisRect()->insetLayout()->take(plot->legend);
    plot->plotLayout()->addElement(1, 0, plot->legend);
    plot->plotLayout()->setRowStretchFactor(1, 0.001);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot->legend->setWrap(2);
    plot->legend->setBorderPen(Qt::NoPen);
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

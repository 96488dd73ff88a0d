#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/operating_characteristic.h"
#include "oc_chart/oc_chart_view.h"

namespace {

// The curves and the AQL's mark, on axes from 0 to the figure's reach.
void Fill(QChart* chart, const OcFigure& figure) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* x = new QValueAxis;
    x->setRange(0, figure.maxPercent);
    x->applyNiceNumbers();  // round ticks: 0, 2, 4, ... rather than 0, 2.01, 4.01
    x->setTitleText(QStringLiteral("不適合品率（%）"));
    x->setLabelFormat(QStringLiteral("%.3g"));
    auto* y = new QValueAxis;
    y->setRange(0, 1);
    y->setTitleText(QStringLiteral("合格の確率 Pa"));
    y->setLabelFormat(QStringLiteral("%.1f"));
    y->setTickCount(6);  // 0, 0.2, ... 1.0
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const auto add = [&](QLineSeries* series) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };
    for (const OcCurveLine& curve : figure.curves) {
        auto* series = new QLineSeries;
        series->setName(curve.label);
        for (const core::OcPoint& point :
             core::OcCurve(curve.sampleSize, curve.acceptance, x->max(), 200)) {
            series->append(point.percent, point.accepted);
        }
        QPen pen = series->pen();
        pen.setWidthF(curve.inUse ? 2.5 : 1.0);
        series->setPen(pen);
        add(series);
    }
    if (figure.aqlPercent) {
        auto* mark = new QLineSeries;
        mark->setName(QStringLiteral("AQL"));
        mark->append(*figure.aqlPercent, 0);
        mark->append(*figure.aqlPercent, 1);
        mark->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        add(mark);
    }
}

class ChartView final : public OcChartView {
public:
    explicit ChartView(QWidget* parent) : OcChartView(parent), chart_(new QChart) {
        auto* view = new QChartView(chart_, this);  // the view owns the chart
        view->setRenderHint(QPainter::Antialiasing);
        view->setObjectName(QStringLiteral("ChartOc"));
        chart_->legend()->setAlignment(Qt::AlignBottom);
        chart_->setMargins(QMargins(2, 2, 2, 2));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }

    void Show(const OcFigure& figure) override { Fill(chart_, figure); }

private:
    QChart* chart_;
};

}  // namespace

extern "C" Q_DECL_EXPORT OcChartView* tolbek_oc_chart_view(QWidget* parent) {
    return new ChartView(parent);
}

extern "C" Q_DECL_EXPORT bool tolbek_oc_chart_paint(const OcFigure* figure, QPainter* painter,
                                                    const QRectF* target) {
    // A chart is laid out by the widgets' style, which only a widgets application has.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    QGraphicsScene scene;
    auto* chart = new QChart;  // the scene owns it
    scene.addItem(chart);
    QFont small = chart->font();
    small.setPointSizeF(6);
    chart->setFont(small);
    chart->legend()->setFont(small);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundVisible(false);
    Fill(chart, *figure);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(small);
        axis->setTitleFont(small);
    }
    // Laid out at the size of a small figure in points, then scaled to the target.
    const QSizeF size(target->width() / target->height() * 180, 180);
    chart->resize(size);
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    scene.render(painter, *target, scene.sceneRect());
    return true;
}

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/operating_characteristic.h"
#include "oc_chart/oc_chart_view.h"

namespace {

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

    void Show(const OcFigure& figure) override {
        chart_->removeAllSeries();
        for (QAbstractAxis* axis : chart_->axes()) {
            chart_->removeAxis(axis);
            delete axis;
        }
        auto* x = new QValueAxis;
        x->setRange(0, figure.maxPercent);
        x->setTitleText(QStringLiteral("不適合品率（%）"));
        x->setLabelFormat(QStringLiteral("%.3g"));
        auto* y = new QValueAxis;
        y->setRange(0, 1);
        y->setTitleText(QStringLiteral("合格の確率 Pa"));
        y->setLabelFormat(QStringLiteral("%.1f"));
        chart_->addAxis(x, Qt::AlignBottom);
        chart_->addAxis(y, Qt::AlignLeft);
        const auto add = [&](QLineSeries* series) {
            chart_->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        };
        for (const OcCurveLine& curve : figure.curves) {
            auto* series = new QLineSeries;
            series->setName(curve.label);
            for (const core::OcPoint& point :
                 core::OcCurve(curve.sampleSize, curve.acceptance, figure.maxPercent, 200)) {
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

private:
    QChart* chart_;
};

}  // namespace

extern "C" Q_DECL_EXPORT OcChartView* tolbek_oc_chart_view(QWidget* parent) {
    return new ChartView(parent);
}

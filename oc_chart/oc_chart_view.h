#pragma once

// The operating-characteristic chart, drawn with Qt Charts in a module of its own that the plan
// window loads when it opens, so that starting the tool loads nothing of it.

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

struct OcCurveLine {
    QString label;  // なみ検査 n=50 Ac=1
    int sampleSize;
    int acceptance;
    bool inUse;  // the plan the window offers: drawn boldest
};

struct OcFigure {
    std::vector<OcCurveLine> curves;
    std::optional<double> aqlPercent;  // marked with a line of its own
    double maxPercent = 10;            // the percent nonconforming the axis reaches
};

class OcChartView : public QWidget {
public:
    using QWidget::QWidget;
    virtual void Show(const OcFigure& figure) = 0;
};

// The module's entry: a new chart owned by `parent`.
extern "C" OcChartView* tolbek_oc_chart_view(QWidget* parent);
using OcChartViewMaker = OcChartView* (*)(QWidget*);
inline constexpr char kOcChartViewEntry[] = "tolbek_oc_chart_view";

// The chart, or nothing when the module is not there (the window then says the figures in
// words alone).
OcChartView* LoadOcChart(QWidget* parent);

#pragma once

// The operating-characteristic chart as a window's part.

#include <QWidget>

#include "oc_chart/oc_figure.h"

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

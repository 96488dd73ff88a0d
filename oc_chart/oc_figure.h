#pragma once

// The operating-characteristic chart, drawn with QCustomPlot in a module of its own that the plan
// window loads when it opens, and the inspection sheet when it is painted, so that starting the
// tool loads nothing of it.

#include <QString>
#include <optional>
#include <vector>

class QPainter;
class QRectF;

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

// The curves against an AQL, on an axis that reaches where every curve has fallen to Pa = 1 %,
// and at least twice the AQL.
OcFigure MakeOcFigure(std::vector<OcCurveLine> curves, double aqlPercent);
// "AQL 1.0 % で合格の確率 Pa = 91.1 %、Pa = 10 % となる不適合品率 7.56 %".
QString OcSummary(int sampleSize, int acceptance, const QString& aql);

// The module's entry for paper: the chart painted into `target`; false when it cannot be (no
// module, or no widgets application to lay a chart out in).
extern "C" bool tolbek_oc_chart_paint(const OcFigure* figure, QPainter* painter,
                                      const QRectF* target);
using OcChartPainter = bool (*)(const OcFigure*, QPainter*, const QRectF*);
inline constexpr char kOcChartPaintEntry[] = "tolbek_oc_chart_paint";

bool PaintOcChart(const OcFigure& figure, QPainter& painter, const QRectF& target);

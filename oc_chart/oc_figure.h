#pragma once

// The charts of a plan's performance (OC, AOQ, ATI), drawn with QCustomPlot in a module of its
// own that the plan window loads when it opens, and the inspection sheet when it is painted, so
// that starting the tool loads nothing of it.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/operating_characteristic.h"
#include "core/sampling_plan.h"

class QPainter;
class QRectF;

// What a chart plots against the quality: Pa (OC), the average outgoing quality (AOQ), or the
// average total inspection (ATI).
enum class CurveKind { kAccepted, kOutgoing, kInspected };

struct OcCurveLine {
    QString label;  // なみ検査 n=50 Ac=1
    core::Stages plan;
    core::CountModel model;
    bool inUse;  // the plan the window offers: drawn boldest
};

struct OcFigure {
    CurveKind kind = CurveKind::kAccepted;
    core::Measure measure = core::Measure::kNonconformingItems;
    std::uint64_t lotSize = 0;
    std::vector<OcCurveLine> curves;
    std::optional<double> aqlPercent;  // marked with a line of its own
    double maxPercent = 10;            // the quality the axis reaches
};

// The curves of a lot of `lotSize` against an AQL, on an axis that reaches where every curve has
// fallen to Pa = 1 %, and at least twice the AQL.
OcFigure MakeOcFigure(std::vector<OcCurveLine> curves, double aqlPercent, core::Measure measure,
                      std::uint64_t lotSize, CurveKind kind = CurveKind::kAccepted);
// "AQL 1.0 % で合格の確率 Pa = 91.1 %、Pa = 10 % となる不適合品率 7.56 %", with the AOQL, and a
// double plan's average sample number at the AQL.
QString OcSummary(const core::Stages& plan, core::Measure measure, std::uint64_t lotSize,
                  const QString& aql);
// The count model of a series of lots measured in `measure`.
core::CountModel SeriesModel(core::Measure measure);
// "不適合品率（%）", "100 アイテム当たり不適合数": the quality axis.
QString QualityAxis(core::Measure measure);

// The module's entry for paper: the chart painted into `target`; false when it cannot be (no
// module, or no widgets application to lay a chart out in).
extern "C" bool tolbek_oc_chart_paint(const OcFigure* figure, QPainter* painter,
                                      const QRectF* target);
using OcChartPainter = bool (*)(const OcFigure*, QPainter*, const QRectF*);
inline constexpr char kOcChartPaintEntry[] = "tolbek_oc_chart_paint";

bool PaintOcChart(const OcFigure& figure, QPainter& painter, const QRectF& target);

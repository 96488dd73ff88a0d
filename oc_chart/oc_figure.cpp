#include "oc_chart/oc_figure.h"

#include <algorithm>

namespace {

// "91.1 %": a probability or a fraction, as a percentage to three figures.
QString Percent(double fraction) {
    return QString::number(fraction * 100, 'g', 3) + QStringLiteral("\u00A0%");
}

}  // namespace

core::CountModel SeriesModel(core::Measure measure) {
    return measure == core::Measure::kNonconformities ? core::CountModel::kPoisson
                                                      : core::CountModel::kBinomial;
}

QString QualityAxis(core::Measure measure) {
    return measure == core::Measure::kNonconformities ? QStringLiteral("100 アイテム当たり不適合数")
                                                      : QStringLiteral("不適合品率（%）");
}

OcFigure MakeOcFigure(std::vector<OcCurveLine> curves, double aqlPercent, core::Measure measure,
                      std::uint64_t lotSize, CurveKind kind) {
    double reach = 2 * aqlPercent;
    for (const OcCurveLine& curve : curves) {
        reach =
            std::max(reach, 100 * core::QualityAccepted(curve.plan, curve.model, 0.01, lotSize));
    }
    // Nonconforming items reach 100 % at most; nonconformities have no such end.
    if (measure == core::Measure::kNonconformingItems) reach = std::min(100.0, reach);
    return OcFigure{kind, measure, lotSize, std::move(curves), aqlPercent, reach};
}

QString OcSummary(const core::Stages& plan, core::Measure measure, std::uint64_t lotSize,
                  const QString& aql) {
    const core::CountModel model = SeriesModel(measure);
    const core::Performance atAql = core::PerformanceAt(plan, model, aql.toDouble() / 100, lotSize);
    const double limit = core::QualityAccepted(plan, model, 0.10, lotSize);
    const bool items = measure == core::Measure::kNonconformingItems;
    // Each figure kept on one line with its sign.
    QString summary =
        QStringLiteral("AQL %1%2で合格の確率 Pa\u00A0=\u00A0%3、Pa\u00A0=\u00A010\u00A0% となる%4")
            .arg(aql, items ? QStringLiteral("\u00A0% ") : QStringLiteral("（100 アイテム当たり）"),
                 Percent(atAql.accepted),
                 items ? QStringLiteral("不適合品率 ") + Percent(limit)
                       : QStringLiteral(" 100 アイテム当たり不適合数 ") +
                             QString::number(limit * 100, 'g', 3));
    if (plan.secondSize > 0) {
        summary += QStringLiteral("、AQL での平均サンプル数 ASN\u00A0=\u00A0%1\u00A0個")
                       .arg(QString::number(atAql.averageSample, 'f', 1));
    }
    return summary;
}

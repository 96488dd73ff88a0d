#include "oc_chart/oc_figure.h"

#include <algorithm>

#include "core/operating_characteristic.h"

namespace {

// "91.1 %": a probability or a fraction, as a percentage to three figures.
QString Percent(double fraction) {
    return QString::number(fraction * 100, 'g', 3) + QStringLiteral("\u00A0%");
}

}  // namespace

OcFigure MakeOcFigure(std::vector<OcCurveLine> curves, double aqlPercent) {
    double reach = 2 * aqlPercent;
    for (const OcCurveLine& curve : curves) {
        reach =
            std::max(reach, 100 * core::FractionAccepted(curve.sampleSize, curve.acceptance, 0.01));
    }
    return OcFigure{std::move(curves), aqlPercent, std::min(100.0, reach)};
}

QString OcSummary(int sampleSize, int acceptance, const QString& aql) {
    // Each figure kept on one line with its sign.
    return QStringLiteral(
               "AQL %1\u00A0% で合格の確率 Pa\u00A0=\u00A0%2、Pa\u00A0=\u00A010\u00A0% となる"
               "不適合品率 %3")
        .arg(aql,
             Percent(core::AcceptanceProbability(sampleSize, acceptance, aql.toDouble() / 100)),
             Percent(core::FractionAccepted(sampleSize, acceptance, 0.10)));
}

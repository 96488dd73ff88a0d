#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/operating_characteristic.h"
#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/plan_arguments.h"

namespace tolbek_draw {

int OcCommand(const Request& request) {
    int status = kDone;
    const std::optional<AskedPlan> asked = ReadPlan(request, "--oc", status);
    if (!asked) return status;
    const core::Stages plan = StagesOf(*asked);
    const bool items = asked->measure == core::Measure::kNonconformingItems;
    const core::CountModel model = items ? core::CountModel::kBinomial : core::CountModel::kPoisson;
    // One lot of a size known is hypergeometric; a lot beyond counting has no such curve.
    const bool isolated = items && asked->lotSize < std::numeric_limits<std::uint64_t>::max();
    // From 0 to where Pa has fallen to 1 %, at least twice the AQL, in round steps; nonconforming
    // items stop at 100 %.
    const double aql = std::stod(std::string(core::AqlText(*asked->aql)));
    const double reach =
        std::max(core::QualityAccepted(plan, model, 0.01, asked->lotSize) * 100, 2 * aql);
    const double step = std::pow(10.0, std::floor(std::log10(reach / 50)));
    int steps = static_cast<int>(std::ceil(reach / step));
    if (items) steps = std::min(steps, static_cast<int>(std::lround(100.0 / step)));
    for (const core::CurvePoint& point :
         core::Curve(plan, model, asked->lotSize, steps * step, steps)) {
        const core::Performance& at = point.performance;
        std::printf("%.6g\t%.6f\t%.6g\t%.6g\t", point.percent, at.accepted, at.outgoing * 100,
                    at.totalInspected);
        if (isolated) {
            std::printf("%.6f", core::PerformanceAt(plan, core::CountModel::kHypergeometric,
                                                    point.percent / 100, asked->lotSize)
                                    .accepted);
        }
        std::printf("\t%.6g\n", at.averageSample);
    }
    const core::OutgoingLimit limit = core::OutgoingQualityLimit(plan, model, asked->lotSize);
    char said[96];
    std::snprintf(said, sizeof said, "AOQL %.3g%s（%.3g%s で）", limit.outgoing * 100,
                  items ? " %" : "", limit.quality * 100, items ? " %" : "");
    Tell(said);
    return Flushed() ? kDone : kNotPrinted;
}

}  // namespace tolbek_draw

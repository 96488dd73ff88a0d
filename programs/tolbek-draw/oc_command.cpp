#include <cmath>
#include <cstdio>

#include "core/operating_characteristic.h"
#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/plan_arguments.h"

namespace tolbek_draw {

int OcCommand(const Request& request) {
    int status = kDone;
    const std::optional<AskedPlan> asked = ReadPlan(request, "--oc", status);
    if (!asked) return status;
    const core::SamplingPlan& plan = asked->plan;
    // From p = 0 to where Pa has fallen to 1 %, at least twice the AQL, in round steps.
    const double aql = std::stod(std::string(core::AqlText(*asked->aql)));
    const double reach =
        std::max(core::FractionAccepted(plan.sampleSize, *plan.acceptance, 0.01) * 100, 2 * aql);
    const double step = std::pow(10.0, std::floor(std::log10(reach / 50)));
    const int steps = static_cast<int>(std::ceil(reach / step));
    for (const core::OcPoint& point :
         core::OcCurve(plan.sampleSize, *plan.acceptance, std::min(100.0, steps * step),
                       std::min(steps, static_cast<int>(100.0 / step)))) {
        std::printf("%.6g\t%.6f\n", point.percent, point.accepted);
    }
    return Flushed() ? kDone : kNotPrinted;
}

}  // namespace tolbek_draw

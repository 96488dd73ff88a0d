#pragma once

// N LEVEL [AQL] with --severity, --measure and --double, as --plan and --oc read them.

#include <optional>

#include "core/operating_characteristic.h"
#include "core/sampling_plan.h"
#include "programs/tolbek-draw/request.h"

namespace tolbek_draw {

struct AskedPlan {
    std::uint64_t lotSize;
    core::InspectionLevel level;
    std::optional<int> aql;
    core::Severity severity;
    core::Measure measure;
    // The single plan; with --double, the one the double table says to use instead ("*").
    core::SamplingPlan plan;
    std::optional<core::DoublePlan> doublePlan;  // with --double, where the table has one
};

// The plan asked for; nothing after saying why not, with the exit status in `status`.
std::optional<AskedPlan> ReadPlan(const Request& request, const char* command, int& status);
// The plan as its curves read it; with an AQL only.
core::Stages StagesOf(const AskedPlan& asked);

}  // namespace tolbek_draw

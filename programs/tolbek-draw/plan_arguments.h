#pragma once

// N LEVEL [AQL] and --severity, as --plan and --oc read them.

#include <optional>

#include "core/sampling_plan.h"
#include "programs/tolbek-draw/request.h"

namespace tolbek_draw {

struct AskedPlan {
    std::uint64_t lotSize;
    core::InspectionLevel level;
    std::optional<int> aql;
    core::Severity severity;
    core::SamplingPlan plan;
};

// The plan asked for; nothing after saying why not, with the exit status in `status`.
std::optional<AskedPlan> ReadPlan(const Request& request, const char* command, int& status);

}  // namespace tolbek_draw

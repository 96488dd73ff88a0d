#include <cstdio>
#include <string>

#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/plan_arguments.h"

namespace tolbek_draw {

int PlanCommand(const Request& request) {
    int status = kDone;
    const std::optional<AskedPlan> asked = ReadPlan(request, "--plan", status);
    if (!asked) return status;
    const core::SamplingPlan& plan = asked->plan;
    const auto number = [](const std::optional<int>& value) {
        return value ? std::to_string(*value) : std::string();
    };
    std::printf("%c\t%c\t%d\t%s\t%s\t%s\n", plan.codeLetter, plan.letterUsed, plan.sampleSize,
                number(plan.acceptance).c_str(), number(plan.rejection).c_str(),
                plan.fullInspection ? "100%" : "");
    return Flushed() ? kDone : kNotPrinted;
}

}  // namespace tolbek_draw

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
    if (!request.doubleSampling) {
        std::printf("%c\t%c\t%d\t%s\t%s\t%s\n", plan.codeLetter, plan.letterUsed, plan.sampleSize,
                    number(plan.acceptance).c_str(), number(plan.rejection).c_str(),
                    plan.fullInspection ? "100%" : "");
    } else if (const auto& twice = asked->doublePlan) {
        std::printf("%c\t%c\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n", twice->codeLetter, twice->letterUsed,
                    twice->sampleSize, twice->sampleSize, twice->acceptance1, twice->rejection1,
                    twice->acceptance2, twice->rejection2, twice->fullInspection ? "100%" : "");
    } else {
        // The single plan the double table points to, in the double plan's columns: no second
        // sample.
        std::printf("%c\t%c\t%d\t\t%d\t%d\t\t\t%s\n", plan.codeLetter, plan.letterUsed,
                    plan.sampleSize, *plan.acceptance, *plan.rejection,
                    plan.fullInspection ? "100%" : "");
    }
    return Flushed() ? kDone : kNotPrinted;
}

}  // namespace tolbek_draw

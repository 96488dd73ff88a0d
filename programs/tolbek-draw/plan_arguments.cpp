#include "programs/tolbek-draw/plan_arguments.h"

#include <string>

#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {

std::optional<AskedPlan> ReadPlan(const Request& request, const char* command, int& status) {
    const std::vector<std::string>& arguments = request.arguments;
    status = kUsage;
    const std::optional<std::uint64_t> lotSize = core::LotSizeOf(arguments[0]);
    if (!lotSize) {
        Usage(std::string(command) + " の N はロットの大きさ、2 以上の整数です",
              "the lot size N is a whole number of at least 2");
        return std::nullopt;
    }
    const std::optional<core::InspectionLevel> level = core::LevelOf(arguments[1]);
    if (!level) {
        Usage("検査水準 LEVEL は S-1 S-2 S-3 S-4 I II III のどれかです",
              "LEVEL is S-1, S-2, S-3, S-4, I, II or III");
        return std::nullopt;
    }
    std::optional<int> aql;
    if (arguments.size() == 3) {
        aql = core::AqlColumnOf(arguments[2]);
        if (!aql) {
            std::string columns;
            for (int column = 0; column < core::kAqlColumns; ++column) {
                columns.append(column == 0 ? "" : " ").append(core::AqlText(column));
            }
            Usage("AQL は " + columns + " のどれかです", "AQL is one of " + columns);
            return std::nullopt;
        }
    }
    if (request.doubleSampling && !aql) {
        Usage(std::string(command) + " --double には AQL が必要です", "--double needs an AQL");
        return std::nullopt;
    }
    // An AQL above 10 counts nonconformities whatever is said; one up to 10, items unless told.
    const core::Measure measure =
        core::MeasureNamed(request.measure)
            .value_or(aql && !core::ColumnServes(*aql, core::Measure::kNonconformingItems)
                          ? core::Measure::kNonconformities
                          : core::Measure::kNonconformingItems);
    if (aql && !core::ColumnServes(*aql, measure)) {
        Usage("AQL " + std::string(core::AqlText(*aql)) +
                  " は 100 アイテム当たり不適合数の欄です（--measure nonconformities）",
              "AQL " + std::string(core::AqlText(*aql)) +
                  " is of nonconformities per 100 items (--measure nonconformities)");
        return std::nullopt;
    }
    const core::Severity severity =
        core::SeverityNamed(request.severity).value_or(core::Severity::kNormal);
    status = kRefused;
    if (request.doubleSampling) {
        const auto answer = core::DoublePlanFor(*lotSize, *level, *aql, severity);
        if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
            Tell(none->reason);
            return std::nullopt;
        }
        if (const auto* single = std::get_if<core::SamplingPlan>(&answer)) {
            Tell("二回抜取表のこの欄は「*」: 一回抜取方式を使います");
            return AskedPlan{*lotSize, *level, aql, severity, measure, *single, std::nullopt};
        }
        const auto& plan = std::get<core::DoublePlan>(answer);
        if (plan.singleSource) {
            Tell(
                "注意: この二回抜取方式は、規格の表の写し一つだけに基づいています"
                "（二つ目の写しで未確認）");
        }
        const auto single = core::PlanFor(*lotSize, *level, aql, severity);
        return AskedPlan{
            *lotSize, *level, aql, severity, measure, std::get<core::SamplingPlan>(single), plan};
    }
    const auto answer = core::PlanFor(*lotSize, *level, aql, severity);
    if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
        Tell(none->reason);
        return std::nullopt;
    }
    return AskedPlan{*lotSize,    *level,  aql,
                     severity,    measure, std::get<core::SamplingPlan>(answer),
                     std::nullopt};
}

core::Stages StagesOf(const AskedPlan& asked) {
    if (const auto& plan = asked.doublePlan) {
        return {plan->sampleSize, plan->acceptance1, plan->rejection1,
                plan->sampleSize, plan->acceptance2, plan->rejection2};
    }
    return core::SingleStages(asked.plan.sampleSize, *asked.plan.acceptance);
}

}  // namespace tolbek_draw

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
    const core::Severity severity =
        core::SeverityNamed(request.severity).value_or(core::Severity::kNormal);
    status = kRefused;
    const auto answer = core::PlanFor(*lotSize, *level, aql, severity);
    if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
        Tell(none->reason);
        return std::nullopt;
    }
    return AskedPlan{*lotSize, *level, aql, severity, std::get<core::SamplingPlan>(answer)};
}

}  // namespace tolbek_draw

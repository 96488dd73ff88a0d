#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/entries.h"
#include "core/sample_draw.h"
#include "core/sampling_plan.h"
#include "core/switching.h"
#include "core/verdict.h"
#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/modules.h"

namespace tolbek_draw {
namespace {

bool Print(const std::vector<std::int16_t>& sample, int columns) {
    std::string text;
    text.reserve(sample.size() * 6);
    for (std::size_t i = 0; i < sample.size(); ++i) {
        text += std::to_string(sample[i]);
        const bool lineEnds =
            (i + 1) % static_cast<std::size_t>(columns) == 0 || i + 1 == sample.size();
        text += lineEnds ? '\n' : '\t';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return Flushed();
}

// The lot's texts trimmed, or nothing after saying which cannot be kept.
std::optional<Request> WithLotTexts(Request request) {
    for (auto [field, text] :
         {std::pair{"品目", &request.item}, std::pair{"ロット番号", &request.lot},
          std::pair{"検査者", &request.inspector}}) {
        if (const auto refusal = core::KeepText(field, *text)) {
            Tell(*refusal);
            return std::nullopt;
        }
    }
    return request;
}

struct PlannedSize {
    std::string sampleCount;
    std::optional<core::SamplingPlan> plan;
    std::optional<int> aql;
    std::optional<core::InspectionLevel> level;
    core::Severity severity = core::Severity::kNormal;
};

// n as given, or from the plan of --level and --aql as the plan window gives it; nothing after
// saying why the plan cannot be drawn.
std::optional<PlannedSize> SampleSize(const Request& request, int& status) {
    if (request.level.empty()) return PlannedSize{request.arguments.at(1), {}, {}, {}};
    status = kUsage;
    const std::optional<std::uint64_t> lotSize = core::LotSizeOf(request.arguments.at(0));
    if (!lotSize) {
        Usage("ロットの大きさ N は 2 以上の整数です",
              "the lot size N is a whole number of at least 2");
        return std::nullopt;
    }
    PlannedSize planned{{}, {}, core::AqlColumnOf(request.aql), core::LevelOf(request.level), {}};
    if (!planned.level || !planned.aql) {
        Usage("検査水準は S-1 S-2 S-3 S-4 I II III、AQL は表の値のどれかです",
              "LEVEL is S-1, S-2, S-3, S-4, I, II or III, and AQL one of the table's");
        return std::nullopt;
    }
    status = kRefused;
    planned.severity = core::SeverityNamed(request.severity).value_or(core::Severity::kNormal);
    // A lot of a series is inspected as its series stands, and not at all while it is stopped,
    // recorded or not: a severity chosen by hand would count for the series as if it stood so.
    if (!request.item.empty()) {
        const TolbekSeriesSeverity ask = SeriesSeverityEntry();
        const int answer = ask == nullptr ? -1 : ask(&request);
        if (answer < 0 || answer == kTolbekDiscontinued) return std::nullopt;
        const auto series = static_cast<core::Severity>(answer);
        if (!request.severity.empty() && planned.severity != series) {
            Tell("品目 " + request.item + " の系列は切替えの規則により" +
                 std::string(core::SeverityLabel(series)) + "（" +
                 std::string(core::SeverityName(series)) + "）です。系列のロットは系列の厳しさで" +
                 "抜き取ります。きつい検査にするには --decide tighten で判断を記録してください");
            return std::nullopt;
        }
        planned.severity = series;
    }
    const auto answer = core::PlanFor(*lotSize, *planned.level, planned.aql, planned.severity);
    if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
        Tell(none->reason);
        return std::nullopt;
    }
    planned.plan = std::get<core::SamplingPlan>(answer);
    if (const auto whyNot = core::WhyNotDrawn(*lotSize)) {
        Tell(*whyNot);
        return std::nullopt;
    }
    planned.sampleCount = std::to_string(planned.plan->sampleSize);
    return planned;
}

// N and n as the input window checks them; a plan's, which N alone was given for, as the plan
// has them: every item of the lot on 100 % inspection, and samples above the 1000 a person may
// type, which a series' plan may need. Nothing, after saying why, when they cannot be drawn.
std::optional<core::Entries> EntriesOf(const Request& request, const PlannedSize& size) {
    if (size.plan) {
        const auto lotSize = static_cast<std::int16_t>(*core::LotSizeOf(request.arguments.at(0)));
        return core::Entries{
            lotSize, static_cast<std::int16_t>(std::min<int>(size.plan->sampleSize, lotSize))};
    }
    const core::EntryCheck check = core::CheckEntries(request.arguments.at(0), size.sampleCount);
    if (const auto* rejection = std::get_if<core::Rejection>(&check.outcome)) {
        const core::RejectionBox box = core::BoxOf(*rejection);
        Tell(std::string(box.title) + ": " + std::string(box.message));
        return std::nullopt;
    }
    return std::get<core::Entries>(check.outcome);
}

}  // namespace

int DrawCommand(const Request& asked) {
    const std::optional<Request> request = WithLotTexts(asked);
    if (!request) return kRefused;
    int status = kDone;
    const std::optional<PlannedSize> size = SampleSize(*request, status);
    if (!size) return status;
    const std::optional<core::Entries> entries = EntriesOf(*request, *size);
    if (!entries) return kRefused;
    const std::time_t drawnAt = std::time(nullptr);  // whole seconds: no overflow for ages
    const std::vector<std::int16_t> sample =
        size->plan ? core::PlannedSample(entries->lotSize, size->plan->sampleSize, [] {})
                   : core::DrawSample(entries->lotSize, entries->sampleCount, [] {});
    // The numbers come out whatever becomes of the record, and the record is made whatever
    // becomes of the output: the draw is lost only where both fail.
    const bool printed = Print(sample, request->columns);
    if (!request->record) {
        if (printed) return kDone;
        Tell("この抽出は記録しない指定のため、番号はどこにも残っていません");
        return kNotPrinted;
    }
    records::plain::CommandLineDraw drawn{static_cast<std::int64_t>(drawnAt),
                                          entries->lotSize,
                                          entries->sampleCount,
                                          sample,
                                          std::nullopt,
                                          request->item,
                                          request->lot,
                                          request->inspector,
                                          request->resubmitted};
    if (const auto& plan = size->plan) {
        drawn.plan = records::plain::CommandLineDraw::Plan{core::LevelText(*size->level),
                                                           core::AqlText(*size->aql),
                                                           plan->letterUsed,
                                                           plan->acceptance,
                                                           plan->rejection,
                                                           size->severity};
    }
    if (const TolbekQuickRecord quick = QuickRecordEntry()) {
        if (const int status = quick(&drawn, printed); status != kTolbekHandedOver) return status;
    }
    const TolbekRecordsRun record = RecordsEntry(Module::kRecords);
    if (record == nullptr) return DrawNotRecorded(printed, "記録の部品を読み込めません");
    return record(&*request, &drawn, printed);
}

}  // namespace tolbek_draw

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
#include "records/plain/draw_append.h"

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

// A class of defect of a lot, with its plan.
struct PlannedClass {
    std::string name;
    int aql;
    core::Measure measure;
    core::Severity severity;
    core::SamplingPlan plan;
};

struct PlannedSize {
    std::string sampleCount;
    std::optional<core::SamplingPlan> plan;  // of a lot's one plan; of its level alone with classes
    std::optional<core::DoublePlan> doublePlan;  // the plan's own, when it is one: n is n1
    std::optional<int> aql;
    std::optional<core::InspectionLevel> level;
    core::Severity severity = core::Severity::kNormal;
    core::Measure measure = core::Measure::kNonconformingItems;
    std::vector<PlannedClass> classes;
};

// What an AQL's plan counts: as asked, or what its column alone serves.
core::Measure MeasureOf(const Request& request, int aql) {
    const auto asked = core::MeasureNamed(request.measure);
    if (asked && core::ColumnServes(aql, *asked)) return *asked;
    return core::ColumnServes(aql, core::Measure::kNonconformingItems)
               ? core::Measure::kNonconformingItems
               : core::Measure::kNonconformities;
}

// The severity a lot of the series of the draw's 品目 (and `className`) at `aql` is inspected
// under; nothing after saying why it cannot be drawn. A lot of a series is inspected as its
// series stands, and not at all while it is stopped, recorded or not: a severity chosen by hand
// would count for the series as if it stood so.
std::optional<core::Severity> SeverityOf(const Request& request, int aql,
                                         const std::string& className) {
    const core::Severity asked =
        core::SeverityNamed(request.severity).value_or(core::Severity::kNormal);
    if (request.item.empty()) return asked;
    Request series = request;
    series.aql = std::string(core::AqlText(aql));
    series.className = className;
    const TolbekSeriesSeverity ask = SeriesSeverityEntry();
    const int answer = ask == nullptr ? -1 : ask(&series);
    if (answer < 0 || answer == kTolbekDiscontinued) return std::nullopt;
    const auto severity = static_cast<core::Severity>(answer);
    if (!request.severity.empty() && asked != severity) {
        Tell("品目 " + request.item + (className.empty() ? "" : "・区分 " + className) +
             " の系列は切替えの規則により" + std::string(core::SeverityLabel(severity)) + "（" +
             std::string(core::SeverityName(severity)) + "）です。系列のロットは系列の厳しさで" +
             "抜き取ります。きつい検査にするには --decide tighten で判断を記録してください");
        return std::nullopt;
    }
    return severity;
}

// The plan of each --class NAME=AQL; nothing after saying why one cannot be drawn.
std::optional<std::vector<PlannedClass>> ClassPlans(const Request& request, std::uint64_t lotSize,
                                                    core::InspectionLevel level, int& status) {
    std::vector<PlannedClass> classes;
    for (const std::string& asked : request.classes) {
        const std::size_t equals = asked.find('=');
        std::string name = asked.substr(0, equals);
        const std::optional<int> aql = equals == std::string::npos
                                           ? std::nullopt
                                           : core::AqlColumnOf(asked.substr(equals + 1));
        if (!aql || core::KeepText("欠点の区分", name) || name.empty()) {
            status = kUsage;
            Usage("--class は 区分名=AQL（表の AQL）で指定します: " + asked,
                  "--class takes NAME=AQL, an AQL of the table: " + asked);
            return std::nullopt;
        }
        for (const PlannedClass& earlier : classes) {
            if (earlier.name != name) continue;
            status = kUsage;
            Usage("区分 " + name + " が二度指定されています",
                  "the class " + name + " is given twice");
            return std::nullopt;
        }
        status = kRefused;
        const std::optional<core::Severity> severity = SeverityOf(request, *aql, name);
        if (!severity) return std::nullopt;
        const auto answer = core::PlanFor(lotSize, level, aql, *severity);
        if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
            Tell("区分 " + name + ": " + none->reason);
            return std::nullopt;
        }
        classes.push_back({std::move(name), *aql, MeasureOf(request, *aql), *severity,
                           std::get<core::SamplingPlan>(answer)});
    }
    return classes;
}

// The double plan of a lot whose single plan is `planned`; nothing where the single plan is
// used instead, after saying why: where the table says so, where no double table is at hand,
// and where the two samples would reach the lot size.
std::optional<core::DoublePlan> DoubleOf(const Request& request, std::uint64_t lotSize,
                                         const PlannedSize& planned) {
    const auto answer =
        core::DoublePlanFor(lotSize, *planned.level, *planned.aql, planned.severity);
    if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
        Tell("2 回抜取方式: " + none->reason + "。1 回抜取方式で抜き取ります");
        return std::nullopt;
    }
    if (std::holds_alternative<core::SamplingPlan>(answer)) {
        Tell("この欄の 2 回抜取方式は 1 回抜取方式を使います（表の *）");
        return std::nullopt;
    }
    const auto& plan = std::get<core::DoublePlan>(answer);
    if (plan.fullInspection) {
        Tell(
            "2 回抜取方式の 2 つのサンプルがロットの大きさに達するため、1 回抜取方式で"
            "抜き取ります");
        return std::nullopt;
    }
    if (plan.singleSource) {
        Tell("この 2 回抜取方式（" + std::string(1, plan.letterUsed) + "、AQL " + request.aql +
             "）の値は表の一つの写しだけによります");
    }
    return plan;
}

// n as given, or from the plan of --level and --aql as the plan window gives it (the largest of
// its classes' plans); nothing after saying why the plan cannot be drawn.
std::optional<PlannedSize> SampleSize(const Request& request, int& status) {
    if (request.level.empty()) {
        PlannedSize typed;
        typed.sampleCount = request.arguments.at(1);
        return typed;
    }
    status = kUsage;
    const std::optional<std::uint64_t> lotSize = core::LotSizeOf(request.arguments.at(0));
    if (!lotSize) {
        Usage("ロットの大きさ N は 2 以上の整数です",
              "the lot size N is a whole number of at least 2");
        return std::nullopt;
    }
    PlannedSize planned;
    planned.level = core::LevelOf(request.level);
    if (!request.classes.empty() && planned.level) {
        auto classes = ClassPlans(request, *lotSize, *planned.level, status);
        if (!classes) return std::nullopt;
        planned.classes = std::move(*classes);
        // The lot's level and code letter; its sample is the largest class's.
        planned.plan =
            std::get<core::SamplingPlan>(core::PlanFor(*lotSize, *planned.level, std::nullopt));
        planned.plan->sampleSize = 0;
        for (const PlannedClass& each : planned.classes) {
            planned.plan->sampleSize = std::max(planned.plan->sampleSize, each.plan.sampleSize);
        }
    } else {
        planned.aql = core::AqlColumnOf(request.aql);
        if (!planned.level || !planned.aql) {
            Usage("検査水準は S-1 S-2 S-3 S-4 I II III、AQL は表の値のどれかです",
                  "LEVEL is S-1, S-2, S-3, S-4, I, II or III, and AQL one of the table's");
            return std::nullopt;
        }
        planned.measure = MeasureOf(request, *planned.aql);
        if (!request.measure.empty() && MeasureName(planned.measure) != request.measure) {
            Usage("AQL " + request.aql + " は 100 アイテム当たり不適合数の欄です",
                  "AQL " + request.aql + " is of nonconformities per 100 items");
            return std::nullopt;
        }
        status = kRefused;
        const std::optional<core::Severity> severity = SeverityOf(request, *planned.aql, {});
        if (!severity) return std::nullopt;
        planned.severity = *severity;
        const auto answer = core::PlanFor(*lotSize, *planned.level, planned.aql, planned.severity);
        if (const auto* none = std::get_if<core::NoPlan>(&answer)) {
            Tell(none->reason);
            return std::nullopt;
        }
        planned.plan = std::get<core::SamplingPlan>(answer);
        if (request.doubleSampling) planned.doublePlan = DoubleOf(request, *lotSize, planned);
    }
    status = kRefused;
    if (const auto whyNot = core::WhyNotDrawn(*lotSize)) {
        Tell(*whyNot);
        return std::nullopt;
    }
    if (const auto& twice = planned.doublePlan) {
        planned.plan->letterUsed = twice->letterUsed;
        planned.plan->sampleSize = twice->sampleSize;
        planned.plan->acceptance = twice->acceptance1;
        planned.plan->rejection = twice->rejection1;
        Tell("2 回抜取方式の第 1 サンプル（n1 " + std::to_string(twice->sampleSize) + "、Ac1 " +
             std::to_string(twice->acceptance1) + "、Re1 " + std::to_string(twice->rejection1) +
             "、Ac2 " + std::to_string(twice->acceptance2) + "、Re2 " +
             std::to_string(twice->rejection2) + "）");
    }
    planned.sampleCount = std::to_string(planned.plan->sampleSize);
    return planned;
}

// The items of `sample` a class's plan of `size` judges: empty for all of them.
std::vector<std::int16_t> ItemsOf(const std::vector<std::int16_t>& sample, int size) {
    return size >= std::ssize(sample) ? std::vector<std::int16_t>{} : core::SubSample(sample, size);
}

// What each class judges, said beside the numbers: its plan, and its part of them.
void SayClasses(const std::vector<records::plain::CommandLineDraw::Class>& classes) {
    for (const auto& each : classes) {
        std::string line = "区分 " + std::string(each.name) + "（AQL " +
                           std::string(each.plan.aql) + "、n " + std::to_string(each.sampleSize) +
                           "、Ac " + std::to_string(*each.plan.acceptance) + "、Re " +
                           std::to_string(*each.plan.rejection) + "）: ";
        if (each.items.empty()) {
            line += "抜き取ったすべて";
        } else {
            for (std::size_t i = 0; i < each.items.size(); ++i)
                line += (i ? " " : "") + std::to_string(each.items[i]);
        }
        Tell(line);
    }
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

// A draw of N alone of an --item takes the item master's level and classes.
std::optional<Request> WithItemPlan(Request request) {
    if (!request.level.empty() || request.arguments.size() != 1) return request;
    const TolbekItemPlan plan = ItemPlanEntry();
    if (plan == nullptr) {
        Tell("品目マスターを読む部品を読み込めません");
        return std::nullopt;
    }
    if (plan(&request) != kDone) return std::nullopt;
    return request;
}

int DrawCommand(const Request& asked) {
    const std::optional<Request> lotTexts = WithLotTexts(asked);
    const std::optional<Request> request = lotTexts ? WithItemPlan(*lotTexts) : std::nullopt;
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
    using Drawn = records::plain::CommandLineDraw;
    std::vector<Drawn::Class> classes;
    for (const PlannedClass& each : size->classes) {
        classes.push_back(
            {each.name,
             {core::LevelText(*size->level), core::AqlText(each.aql), each.plan.letterUsed,
              each.plan.acceptance, each.plan.rejection, each.severity, each.measure},
             each.plan.sampleSize,
             ItemsOf(sample, std::min<int>(each.plan.sampleSize, entries->lotSize))});
    }
    // The numbers come out whatever becomes of the record, and the record is made whatever
    // becomes of the output: the draw is lost only where both fail.
    const bool printed = Print(sample, request->columns);
    SayClasses(classes);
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
        const auto& twice = size->doublePlan;
        drawn.plan = size->classes.empty()
                         ? Drawn::Plan{core::LevelText(*size->level),
                                       core::AqlText(*size->aql),
                                       plan->letterUsed,
                                       plan->acceptance,
                                       plan->rejection,
                                       size->severity,
                                       size->measure,
                                       twice ? std::optional(twice->acceptance2) : std::nullopt,
                                       twice ? std::optional(twice->rejection2) : std::nullopt}
                         : Drawn::Plan{core::LevelText(*size->level),
                                       {},
                                       plan->codeLetter,
                                       std::nullopt,
                                       std::nullopt};
    }
    drawn.classes = classes;
    if (const TolbekQuickRecord quick = QuickRecordEntry()) {
        if (const int status = quick(&drawn, printed); status != kTolbekHandedOver) return status;
    }
    const TolbekRecordsRun record = RecordsEntry(Module::kRecords);
    if (record == nullptr) return DrawNotRecorded(printed, "記録の部品を読み込めません");
    return record(&*request, &drawn, printed);
}

}  // namespace tolbek_draw

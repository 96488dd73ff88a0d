// The quick module of tolbek-draw: an ordinary draw recorded with SQLite alone, without Qt, where
// the store is as the record store leaves it and the draw belongs to no series (records/plain/
// draw_append.h); the records module records every other. A module of its own, so that a draw
// that records nothing, and the plan, load no more than the core.

#include <optional>

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/records_module.h"
#include "records/plain/draw_append.h"

namespace tolbek_draw {
namespace {

std::optional<int> RecordQuickly(const Request& request, const TolbekDrawnSample& drawn) {
    using records::plain::DrawAppended;
    const bool plan = drawn.planLevel != nullptr;
    // A lot of a series is checked against its series, which the record store reads; a plan
    // without Ac and Re is no plan of the command line's, and left to it too.
    if (plan && (!request.item.empty() || drawn.acceptance < 0)) return std::nullopt;
    const std::optional<std::string> path = records::plain::CommandLineStorePath();
    if (!path) return std::nullopt;
    records::plain::CommandLineDraw draw{drawn.drawnAtSecondsSinceEpoch,
                                         drawn.lotSize,
                                         drawn.sampleCount,
                                         {drawn.sample, drawn.size},
                                         std::nullopt,
                                         request.item,
                                         request.lot,
                                         request.inspector,
                                         request.resubmitted};
    if (plan) {
        draw.plan = records::plain::CommandLineDraw::Plan{
            drawn.planLevel,  drawn.planAql,   drawn.planLetter,
            drawn.acceptance, drawn.rejection, static_cast<core::Severity>(drawn.severity)};
    }
    const DrawAppended appended = records::plain::AppendCommandLineDraw(*path, draw);
    switch (appended.outcome) {
        case DrawAppended::Outcome::kHandedOver:
            return std::nullopt;
        case DrawAppended::Outcome::kNotConfirmed:
            return DrawNotRecorded(drawn.printed != 0, appended.message);
        case DrawAppended::Outcome::kRecorded:
            if (!appended.message.empty()) Tell(appended.message);
            return DrawRecorded(drawn.printed != 0, appended.number);
    }
    return std::nullopt;
}

}  // namespace
}  // namespace tolbek_draw

namespace {

int QuickRecord(const tolbek_draw::Request* request, const TolbekDrawnSample* drawn) {
    return tolbek_draw::RecordQuickly(*request, *drawn).value_or(kTolbekHandedOver);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const TolbekModuleTable* tolbek_module() {
    static constexpr TolbekModuleTable kTable{kTolbekBuild, nullptr, nullptr, QuickRecord};
    return &kTable;
}

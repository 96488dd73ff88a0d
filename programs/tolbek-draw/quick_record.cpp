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

std::optional<int> RecordQuickly(const records::plain::CommandLineDraw& draw, bool printed) {
    using records::plain::DrawAppended;
    // A lot of a series is checked against its series, which the record store reads; a plan
    // without Ac and Re is no plan of the command line's, and left to it too.
    if (draw.plan && (!draw.item.empty() || !draw.plan->acceptance)) return std::nullopt;
    // Nonconformities, classes and double plans are the record store's to write.
    if (draw.plan &&
        (draw.plan->measure != core::Measure::kNonconformingItems || draw.plan->acceptance2)) {
        return std::nullopt;
    }
    const std::optional<std::string> path = records::plain::CommandLineStorePath();
    if (!path) return std::nullopt;
    const DrawAppended appended = records::plain::AppendCommandLineDraw(*path, draw);
    switch (appended.outcome) {
        case DrawAppended::Outcome::kHandedOver:
            return std::nullopt;
        case DrawAppended::Outcome::kNotConfirmed:
            return DrawNotRecorded(printed, appended.message);
        case DrawAppended::Outcome::kRecorded:
            if (!appended.message.empty()) Tell(appended.message);
            return DrawRecorded(printed, appended.number);
    }
    return std::nullopt;
}

}  // namespace
}  // namespace tolbek_draw

namespace {

int QuickRecord(const records::plain::CommandLineDraw* drawn, bool printed) {
    return tolbek_draw::RecordQuickly(*drawn, printed).value_or(kTolbekHandedOver);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const TolbekModuleTable* tolbek_module() {
    static constexpr TolbekModuleTable kTable{kTolbekBuild, nullptr, nullptr, QuickRecord, nullptr};
    return &kTable;
}

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

records::Plan PlanOf(const records::plain::CommandLineDraw::Plan& plan) {
    return records::Plan{Utf8(plan.level), Utf8(plan.aql),   QString(QLatin1Char(plan.letter)),
                         plan.acceptance,  plan.rejection,   plan.severity,
                         plan.measure,     plan.acceptance2, plan.rejection2};
}

}  // namespace

int RecordDraw(const records::plain::CommandLineDraw& drawn, bool printed) {
    records::Draw draw;
    draw.drawnAt = QDateTime::fromSecsSinceEpoch(drawn.drawnAt);
    draw.lotSize = drawn.lotSize;
    draw.sampleCount = drawn.sampleCount;
    draw.sample.assign(drawn.sample.begin(), drawn.sample.end());
    draw.origin = records::Origin::kCommandLine;
    if (const auto& plan = drawn.plan) draw.plan = PlanOf(*plan);
    for (const auto& each : drawn.classes) {
        draw.classes.push_back({Utf8(each.name), PlanOf(each.plan), each.sampleSize, each.items});
    }
    draw.lot = records::Lot{Utf8(drawn.item), Utf8(drawn.lot), Utf8(drawn.inspector)};
    draw.resubmitted = drawn.resubmitted;
    const records::Appended appended =
        records::RecordStore(records::RecordStore::DefaultPath()).Append(draw);
    if (!appended.movedAside.isEmpty()) {
        Tell(QStringLiteral("壊れた記録ファイルを %1 に移し、新しい記録ファイルを始めました")
                 .arg(appended.movedAside));
    }
    if (!appended.notice.isEmpty()) Tell(appended.notice);
    if (!appended.record)
        return DrawNotRecorded(printed, appended.error.toStdString(), appended.refused);
    return DrawRecorded(printed, appended.record->number);
}

}  // namespace tolbek_draw

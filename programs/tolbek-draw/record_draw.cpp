#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

int RecordDraw(const Request& request, const TolbekDrawnSample& drawn) {
    records::Draw draw;
    draw.drawnAt = QDateTime::fromSecsSinceEpoch(drawn.drawnAtSecondsSinceEpoch);
    draw.lotSize = drawn.lotSize;
    draw.sampleCount = drawn.sampleCount;
    draw.sample.assign(drawn.sample, drawn.sample + drawn.size);
    draw.origin = records::Origin::kCommandLine;
    if (drawn.planLevel != nullptr) {
        const auto optional = [](int value) {
            return value < 0 ? std::nullopt : std::optional<int>(value);
        };
        draw.plan = records::Plan{QString::fromLatin1(drawn.planLevel),
                                  QString::fromLatin1(drawn.planAql),
                                  QString(QLatin1Char(drawn.planLetter)),
                                  optional(drawn.acceptance),
                                  optional(drawn.rejection),
                                  static_cast<core::Severity>(drawn.severity)};
    }
    draw.lot =
        records::Lot{QString::fromStdString(request.item), QString::fromStdString(request.lot),
                     QString::fromStdString(request.inspector)};
    draw.resubmitted = request.resubmitted;
    records::RecordStore store(records::RecordStore::DefaultPath());
    const records::Appended appended = store.Append(draw);
    if (!appended.movedAside.isEmpty()) {
        Tell(QStringLiteral("壊れた記録ファイルを %1 に移し、新しい記録ファイルを始めました")
                 .arg(appended.movedAside));
    }
    if (!appended.notice.isEmpty()) Tell(appended.notice);
    if (!appended.record)
        return DrawNotRecorded(drawn.printed != 0, appended.error.toStdString(), appended.refused);
    return DrawRecorded(drawn.printed != 0, appended.record->number);
}

}  // namespace tolbek_draw

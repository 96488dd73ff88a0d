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
    if (!appended.record) {
        Tell(QStringLiteral("この抽出は記録されませんでした: ") + appended.error);
        // Numbers of a lot that may not be inspected are no draw at all.
        if (appended.refused) return kRefused;
        if (drawn.printed == 0)
            Tell(QStringLiteral("番号も出力できなかったため、どこにも残っていません"));
        return drawn.printed != 0 ? kNotRecorded : kNotPrinted;
    }
    if (drawn.printed == 0) {
        return Fail(kNotPrinted,
                    QStringLiteral("番号は出力できませんでしたが、記録番号 %1 に記録しました。"
                                   "tolbek-draw --show %1 で見られます")
                        .arg(appended.record->number));
    }
    return kDone;
}

}  // namespace tolbek_draw

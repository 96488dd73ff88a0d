// --second-sample RECORD: a double plan's second sample, drawn from the items its first sample
// left and recorded as a draw of its own.

#include "core/sample_draw.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

int SecondSampleCommand(const Request& request, const records::RecordStore& store) {
    if (const auto mended = store.MendInterruptedWrite(); !mended)
        return Fail(kNotRecorded, QStringLiteral("抽出は記録されませんでした: ") + mended.error());
    const std::optional<records::InspectedDraw> first = LotOrSayWhyNot(store, request.number);
    if (!first) return kRefused;
    const records::Draw& drawn = first->record.draw;
    records::Draw second;
    second.drawnAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    second.lotSize = drawn.lotSize;
    second.sampleCount = drawn.sampleCount;  // n2 is n1
    second.origin = records::Origin::kCommandLine;
    second.plan = drawn.plan;
    second.lot = first->LotTexts();
    second.resubmitted = drawn.resubmitted;
    second.secondOf = first->record.number;
    // Said before anything is drawn: a second sample that could not be recorded is never shown.
    if (const QString refusal = records::SecondSampleRefusal(*first, second); !refusal.isEmpty())
        return Fail(kRefused, refusal);
    const auto drawnBefore = store.SecondSampleOf(first->record.number);
    if (!drawnBefore) return Fail(kRefused, drawnBefore.error());
    if (*drawnBefore) {
        return Fail(kRefused, QStringLiteral("記録 %1 の第 2 サンプルは記録 %2 です: "
                                             "tolbek-draw --show %2")
                                  .arg(first->record.number)
                                  .arg((*drawnBefore)->number));
    }
    second.sample = core::SecondSample(static_cast<std::int16_t>(drawn.lotSize), drawn.sample,
                                       second.sampleCount);
    for (std::size_t i = 0; i < second.sample.size(); ++i) Out() << second.sample[i] << '\n';
    const bool printed = Finished(kDone) == kDone;
    const records::Appended appended = store.Append(second);
    if (!appended.notice.isEmpty()) Tell(appended.notice);
    if (!appended.record)
        return DrawNotRecorded(printed, appended.error.toStdString(), appended.refused);
    Tell(QStringLiteral("記録 %1 の第 2 サンプル（%2 個）です。検査結果は --result %3 で記録します")
             .arg(first->record.number)
             .arg(second.sample.size())
             .arg(appended.record->number));
    return DrawRecorded(printed, appended.record->number);
}

}  // namespace tolbek_draw

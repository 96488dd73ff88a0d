// --second-sample RECORD: a double plan's second sample, drawn from the items its first sample
// left and recorded as a draw of its own.

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

int SecondSampleCommand(const Request& request, const records::RecordStore& store) {
    if (const auto mended = store.MendInterruptedWrite(); !mended)
        return Fail(kNotRecorded, QStringLiteral("抽出は記録されませんでした: ") + mended.error());
    const std::optional<records::InspectedDraw> first = LotOrSayWhyNot(store, request.number);
    if (!first) return kRefused;
    const records::Draw second = records::SecondSampleDraw(*first, records::Origin::kCommandLine);
    // Said before the numbers: a second sample that could not be recorded is never shown.
    if (const QString refusal = records::SecondSampleRefusal(store, *first, second);
        !refusal.isEmpty()) {
        return Fail(kRefused, refusal);
    }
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

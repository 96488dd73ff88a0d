#include "ledger/ledger.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

int DecideCommand(const Request& request, const records::RecordStore& store) {
    const std::optional<records::SeriesKey> key =
        SeriesKeyOrSayWhyNot(request.item, request.level, request.aql, ClassAsked(request));
    if (!key) return kUsage;
    const std::optional<QString> inspector = Kept("検査者", request.inspector);
    const std::optional<QString> reason = inspector ? Kept("理由", request.reason) : std::nullopt;
    if (!reason) return kRefused;
    records::SchemeDecision decision;
    decision.decidedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    decision.item = key->item;
    decision.level = key->level;
    decision.aql = key->aql;
    decision.className = key->className;
    decision.decision = *core::DecisionNamed(request.decision);  // the command line checked it
    decision.inspector = *inspector;
    decision.reason = *reason;
    if (const auto mended = store.MendInterruptedWrite(); !mended)
        return Fail(kNotRecorded, QStringLiteral("判断は記録されませんでした: ") + mended.error());
    // Where the stations share a ledger, the series is theirs.
    std::optional<core::SchemeStatus> shared;
    if (ledger::ConfiguredLedger()) {
        QString notice;
        const records::Fallible<records::Series> series = ledger::SharedSeries(*key, store, notice);
        if (!notice.isEmpty()) Tell(notice);
        if (series && notice.isEmpty()) shared = series->status;
    }
    const records::DecisionAppended appended = store.Append(decision, shared);
    if (const int status = AppendStatus(appended, QStringLiteral("判断")); status != kDone)
        return status;
    Out() << appended.record->number << '\n';
    return kDone;
}

}  // namespace tolbek_draw

#include "ledger/ledger.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {
namespace {

QString StateName(core::SchemeState state) {
    const std::optional<core::Severity> severity = core::SeverityOf(state);
    return severity ? records::SeverityText(*severity) : QStringLiteral("discontinued");
}

}  // namespace

int SchemeCommand(const Request& request, const records::RecordStore& store) {
    const std::vector<std::string>& arguments = request.arguments;
    const std::optional<records::SeriesKey> key =
        SeriesKeyOrSayWhyNot(arguments[0], arguments[1], arguments[2], ClassAsked(request));
    if (!key) return kUsage;
    QString notice;
    const records::Fallible<records::Series> series = ledger::SharedSeries(*key, store, notice);
    if (!notice.isEmpty()) Tell(notice);
    if (!series) return Fail(kRefused, series.error());
    const core::SchemeStatus& status = series->status;
    Out() << StateName(status.state) << '\t' << status.score << '\t' << status.lotsCounted << '\t'
          << QString::fromStdString(status.reason) << '\n';
    for (const std::size_t index : status.decidedBy) {
        const auto& entry = series->entries[index];
        if (const auto* decision = std::get_if<records::DecisionRecord>(&entry)) {
            Out() << QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                         .arg(decision->number)
                         .arg(records::MomentText(decision->decision.decidedAt),
                              records::DecisionLabel(decision->decision.decision),
                              decision->decision.inspector, decision->decision.reason);
        } else {
            Out() << LotLine(std::get<records::InspectedDraw>(entry)) << '\n';
        }
    }
    Tell(records::StatusSentence(*key, status));
    for (const QString& setAside : records::SetAsideSentences(*series)) Tell(setAside);
    return kDone;
}

int SeriesSeverity(const Request& request) {
    const std::optional<records::SeriesKey> key =
        SeriesKeyOrSayWhyNot(request.item, request.level, request.aql, request.className);
    if (!key) return -1;
    records::RecordStore store(records::RecordStore::DefaultPath());
    // A draw to record reads its series as the writer it is.
    if (request.record) {
        if (const auto mended = store.MendInterruptedWrite(); !mended) {
            Tell(QStringLiteral("系列の状態を読めないため抜き取りません: ") + mended.error());
            return -1;
        }
    }
    QString notice;
    const records::Fallible<records::Series> series = ledger::SharedSeries(*key, store, notice);
    if (!notice.isEmpty()) Tell(notice);
    if (!series) {
        Tell(QStringLiteral("系列の状態を読めないため抜き取りません: ") + series.error());
        return -1;
    }
    const std::optional<core::Severity> severity = core::SeverityOf(series->status.state);
    if (!severity) {
        Tell(records::StatusSentence(*key, series->status) +
             QStringLiteral("。再開の判断（--decide resume）が記録されるまで抜き取れません"));
        return kTolbekDiscontinued;
    }
    return static_cast<int>(*severity);
}

}  // namespace tolbek_draw

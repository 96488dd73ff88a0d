#include <cstdio>

#include "ledger/ledger.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "records/csv.h"

namespace tolbek_draw {

QString JudgedLabel(const std::optional<records::ResultRecord>& result) {
    return result ? records::VerdictLabel(result->result.verdict) : QStringLiteral("未判定");
}

QString LotLine(const records::InspectedDraw& lot) {
    const records::DrawRecord& record = lot.record;
    const records::Lot texts = lot.LotTexts();
    // A lot with classes says each class's count after the rest.
    const QString classes = records::ClassesSummary(lot);
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
               .arg(record.number)
               .arg(records::MomentText(record.draw.drawnAt))
               .arg(record.draw.lotSize)
               .arg(record.draw.sampleCount)
               .arg(records::OriginLabel(record.draw.origin),  // as the window and the page say it
                    texts.item, texts.lot, JudgedLabel(lot.newestResult),
                    record.draw.resubmitted ? QStringLiteral("再提出") : QString()) +
           (classes.isEmpty() ? QString() : QLatin1Char('\t') + classes);
}

namespace {

// Every station's lots, from the shared ledger, a station's name before each; false when the
// ledger could not be read, after saying so.
bool ListFromLedger(const ledger::LedgerSettings& settings, const Request& request,
                    const records::RecordStore& store) {
    ledger::Ledger shared(settings);
    // The newest page only: what is listed is read, never the whole ledger.
    const records::Fallible<ledger::SharedPage> page =
        shared.Newest(store, 0, request.newest.value_or(-1), {}, false);
    if (!page) {
        Tell(page.error() + QStringLiteral("。このステーションの記録だけを一覧にします"));
        return false;
    }
    for (const ledger::SharedRow& row : page->rows) {
        Out() << row.station << '\t' << LotLine(std::get<records::InspectedDraw>(row.entry))
              << '\n';
    }
    const records::Fallible<ledger::LedgerStatus> read = shared.Status(store);
    const ledger::LedgerStatus status =
        read ? *read : ledger::LocalStatus(store).value_or(ledger::LedgerStatus{});
    Tell(QStringLiteral("未送信 %1 件%2")
             .arg(status.unsent)
             .arg(status.lastPush.isValid()
                      ? QStringLiteral("、最後の送信 %1")
                            .arg(records::MomentText(status.lastPush.toLocalTime()))
                      : QString()));
    return true;
}

}  // namespace

int ListCommand(const Request& request, const records::RecordStore& store) {
    if (const auto settings = ledger::ConfiguredLedger(); settings && !request.csv) {
        if (ListFromLedger(*settings, request, store)) return kDone;
    }
    const auto lots = store.Lots(0, request.newest.value_or(-1));
    if (!lots) return Fail(kRefused, lots.error());
    if (request.csv) {
        const QByteArray text = records::LotListCsv(*lots);
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    } else {
        for (const records::InspectedDraw& lot : *lots) Out() << LotLine(lot) << '\n';
    }
    const auto earlier = store.EarlierStores();
    if (!earlier) return Fail(kRefused, earlier.error());
    for (const QString& store : *earlier) Tell(store);
    return kDone;
}

}  // namespace tolbek_draw

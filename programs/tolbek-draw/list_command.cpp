#include <cstdio>

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "records/csv.h"

namespace tolbek_draw {

QString JudgedLabel(const std::optional<records::ResultRecord>& result) {
    return result ? records::VerdictLabel(result->result.verdict) : QStringLiteral("未判定");
}

QString LotLine(const records::InspectedDraw& lot) {
    const records::Record& record = lot.record;
    const records::Lot texts = lot.LotTexts();
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8")
        .arg(record.number)
        .arg(records::MomentText(record.draw.drawnAt))
        .arg(record.draw.lotSize)
        .arg(record.draw.sampleCount)
        .arg(records::OriginLabel(record.draw.origin),  // as the window and the page say it
             texts.item, texts.lot, JudgedLabel(lot.newestResult));
}

int ListCommand(const Request& request, records::RecordStore& store) {
    const std::vector<records::InspectedDraw> lots = store.Lots(0, request.newest.value_or(-1));
    if (request.csv) {
        const QByteArray text = records::LotListCsv(lots);
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    } else {
        for (const records::InspectedDraw& lot : lots) Out() << LotLine(lot) << '\n';
    }
    if (!store.Error().isEmpty()) return Fail(kRefused, store.Error());
    for (const QString& earlier : store.EarlierStores()) Tell(earlier);
    return kDone;
}

}  // namespace tolbek_draw

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {

QString RecordLine(const records::Record& record) {
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(record.number)
        .arg(records::MomentText(record.draw.drawnAt))
        .arg(record.draw.lotSize)
        .arg(record.draw.sampleCount)
        .arg(records::OriginLabel(record.draw.origin));  // as the window and the page say it
}

int ListCommand(const Request& request, records::RecordStore& store) {
    for (const records::Record& record : store.Newest(0, request.count.value_or(-1)))
        Out() << RecordLine(record) << '\n';
    if (!store.Error().isEmpty()) return Fail(kRefused, store.Error());
    for (const QString& earlier : store.EarlierStores()) Tell(earlier);
    return kDone;
}

}  // namespace tolbek_draw

#include <cstdio>

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "records/csv.h"
#ifdef TOLBEK_DRAW_PDF
#include "report/record_pages.h"
#endif

namespace tolbek_draw {

int ShowCommand(const Request& request, records::RecordStore& store) {
    const std::optional<records::Record> record = store.Fetch(request.number);
    if (!record) {
        return Fail(kRefused,
                    store.Error().isEmpty()
                        ? QStringLiteral("記録番号 %1 の記録はありません").arg(request.number)
                        : store.Error());
    }
    if (!request.file.empty()) {
#ifdef TOLBEK_DRAW_PDF
        QString error;
        return report::SaveRecord(QString::fromStdString(request.file), *record,
                                  report::Format::kPdf, error)
                   ? kDone
                   : Fail(kRefused, error);
#else
        return Fail(kUsage, QStringLiteral("--pdf needs the PDF module"));
#endif
    }
    if (request.csv) {
        const QByteArray text = records::CsvOf(*record);
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return kDone;
    }
    Out() << RecordLine(*record) << '\n';
    if (record->draw.plan) Out() << "plan\t" << records::PlanText(record->draw.plan) << '\n';
    Out() << "hash\t" << record->hash << '\n';
    const std::vector<std::int16_t>& sample = record->draw.sample;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        Out() << sample[i] << ((i + 1) % 10 == 0 || i + 1 == sample.size() ? '\n' : '\t');
    }
    return kDone;
}

}  // namespace tolbek_draw

#include "records/csv.h"

#include <QStringList>

namespace records {

QByteArray CsvOf(const Record& record) {
    const QString number = record.number > 0 ? QString::number(record.number) : QString();
    const QString moment = MomentText(record.draw.drawnAt);
    QString text = QStringLiteral("\uFEFF記録番号,抽出日時,最大数,抜き取り数,順番,番号\r\n");
    for (std::size_t i = 0; i < record.draw.sample.size(); ++i) {
        text += QStringList{number,
                            moment,
                            QString::number(record.draw.lotSize),
                            QString::number(record.draw.sampleCount),
                            QString::number(i + 1),
                            QString::number(record.draw.sample[i])}
                    .join(QLatin1Char(','));
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

}  // namespace records

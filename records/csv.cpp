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

namespace {

QString Quoted(QString text) {
    // =1+1, +1, -1 and @A1 are formulas to a spreadsheet; a lot's text is never one.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front())) text.prepend(QLatin1Char('\''));
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString LocalTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Offset(const QDateTime& moment) {
    return MomentText(moment).mid(19);  // what follows the time: "+09:00"
}

}  // namespace

QByteArray LotListCsv(const std::vector<InspectedDraw>& lots) {
    QString text = QStringLiteral(
        "\uFEFF記録番号,抽出日時,UTC との差,品目,ロット番号,最大数,抜き取り数,抜取方式,"
        "不適合品数,判定,検査者\r\n");
    for (const InspectedDraw& lot : lots) {
        const Draw& draw = lot.record.draw;
        const Lot texts = lot.LotTexts();
        const std::optional<ResultRecord>& result = lot.newestResult;
        text +=
            QStringList{QString::number(lot.record.number),
                        LocalTime(draw.drawnAt),
                        Offset(draw.drawnAt),
                        Quoted(texts.item),
                        Quoted(texts.lot),
                        QString::number(draw.lotSize),
                        QString::number(draw.sampleCount),
                        Quoted(PlanText(draw.plan)),
                        result ? QString::number(result->result.nonconforming) : QString(),
                        result ? VerdictLabel(result->result.verdict) : QStringLiteral("未判定"),
                        Quoted(texts.inspector)}
                .join(QLatin1Char(','));
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

}  // namespace records

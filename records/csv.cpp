#include "records/csv.h"

#include <QStringList>
#include <algorithm>

namespace records {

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

// "UTC+09:00": a spreadsheet would read "+09:00" alone as a time of day, and lose its sign.
QString Offset(const QDateTime& moment) {
    return QStringLiteral("UTC") + MomentText(moment).mid(19);
}

// 1 for a lot inspected again (再提出), which the switching rules do not count; 0 for the rest.
QString Resubmitted(const Draw& draw) {
    return draw.resubmitted ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

QByteArray CsvOf(const InspectedDraw& lot) {
    const DrawRecord& record = lot.record;
    const Draw& draw = record.draw;
    const Lot texts = lot.LotTexts();
    const QString number = record.number > 0 ? QString::number(record.number) : QString();
    const auto plan = [&](auto field) { return draw.plan ? field(*draw.plan) : QString(); };
    const auto count = [](const std::optional<int>& value) {
        return value ? QString::number(*value) : QString();
    };
    const QStringList drawn{number,
                            LocalTime(draw.drawnAt),
                            Offset(draw.drawnAt),
                            Quoted(texts.item),
                            Quoted(texts.lot),
                            Resubmitted(draw),
                            Quoted(texts.inspector),
                            QString::number(draw.lotSize),
                            QString::number(draw.sampleCount),
                            plan([](const Plan& p) { return p.level; }),
                            plan([](const Plan& p) { return p.aql; }),
                            plan([](const Plan& p) { return p.letter; }),
                            plan([&](const Plan& p) { return count(p.acceptance); }),
                            plan([&](const Plan& p) { return count(p.rejection); })};
    // 1 on a marked item, 0 on the rest; empty where nothing says which: no result, or a count.
    const std::vector<std::int16_t>* marked =
        lot.newestResult && (lot.newestResult->result.marked.size() > 0 ||
                             lot.newestResult->result.nonconforming == 0)
            ? &lot.newestResult->result.marked
            : nullptr;
    // The lot as it stands, on every row: its severity, count and verdict, each class's too.
    const std::optional<ResultRecord>& result = lot.newestResult;
    // And who signed its result, meaning what, when.
    QStringList signatures;
    for (const SignatureRecord& entry : lot.signatures) {
        const Signature& signature = entry.signature;
        signatures << QStringLiteral("%1 %2（%3）%4")
                          .arg(MeaningLabel(signature.meaning), signature.name, signature.signer,
                               MomentText(signature.signedAt));
    }
    const QStringList judged{
        draw.plan && !draw.plan->aql.isEmpty() ? records::SeverityLabel(draw.plan->severity)
                                               : QString(),
        result ? QString::number(result->result.nonconforming) : QString(),
        result ? VerdictLabel(result->result.verdict) : QStringLiteral("未判定"),
        Quoted(ClassesSummary(lot)), Quoted(signatures.join(QStringLiteral("・")))};
    QString text = QStringLiteral(
        "\uFEFF記録番号,抽出日時,UTC "
        "との差,品目,ロット番号,再提出,検査者,最大数,抜き取り数,検査水準,"
        "AQL,サンプル文字,Ac,Re,順番,番号,不適合,ハッシュ,判定する区分,検査の厳しさ,不適合品数,"
        "判定,欠点の区分,署名\r\n");
    for (std::size_t i = 0; i < draw.sample.size(); ++i) {
        const std::int16_t item = draw.sample[i];
        const QString nonconforming = marked == nullptr ? QString()
                                      : std::binary_search(marked->begin(), marked->end(), item)
                                          ? QStringLiteral("1")
                                          : QStringLiteral("0");
        // The classes of defect this item is judged for: all of a class's, or its part.
        QStringList judgedFor;
        for (const ClassPlan& each : draw.classes) {
            if (each.items.empty() ||
                std::binary_search(each.items.begin(), each.items.end(), item)) {
                judgedFor << each.name;
            }
        }
        text += (drawn +
                 QStringList{QString::number(i + 1), QString::number(item), nonconforming,
                             record.hash, Quoted(judgedFor.join(QStringLiteral("・")))} +
                 judged)
                    .join(QLatin1Char(','));
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QByteArray LotListCsv(const std::vector<InspectedDraw>& lots) {
    QString text = QStringLiteral(
        "\uFEFF記録番号,抽出日時,UTC との差,品目,ロット番号,再提出,最大数,抜き取り数,抜取方式,"
        "不適合品数,判定,検査者,欠点の区分\r\n");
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
                        Resubmitted(draw),
                        QString::number(draw.lotSize),
                        QString::number(draw.sampleCount),
                        Quoted(PlanText(draw.plan)),
                        result ? QString::number(result->result.nonconforming) : QString(),
                        result ? VerdictLabel(result->result.verdict) : QStringLiteral("未判定"),
                        Quoted(texts.inspector),
                        Quoted(ClassesSummary(lot))}
                .join(QLatin1Char(','));
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

}  // namespace records

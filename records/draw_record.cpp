#include "records/draw_record.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace records {

QString MomentText(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    const int magnitude = std::abs(offset);
    const auto twoDigits = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    QString text = moment.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                   (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                   twoDigits(magnitude / 3600) + QLatin1Char(':') + twoDigits(magnitude / 60 % 60);
    if (magnitude % 60 != 0) text += QLatin1Char(':') + twoDigits(magnitude % 60);
    return text;
}

QDateTime MomentOf(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})([+-])(\d{2}):(\d{2})(?::(\d{2}))?$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return {};
    const auto field = [&match](int n) { return match.capturedView(n).toInt(); };
    // Date and time apart: read together they would be local time, where a DST gap has no 02:30.
    const QDate date(field(1), field(2), field(3));
    const QTime time(field(4), field(5), field(6));
    const int offset = (field(8) * 3600 + field(9) * 60 + field(10)) *
                       (match.capturedView(7) == QLatin1String("-") ? -1 : 1);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString OriginText(Origin origin) {
    return origin == Origin::kCommandLine ? QStringLiteral("command line")
                                          : QStringLiteral("window");
}

QString OriginLabel(Origin origin) {
    return origin == Origin::kCommandLine ? QStringLiteral("コマンドライン")
                                          : QStringLiteral("入力画面");
}

QString PlanText(const std::optional<Plan>& plan) {
    if (!plan) return {};
    const auto number = [](const std::optional<int>& value) {
        return value ? QString::number(*value) : QStringLiteral("-");
    };
    return QStringList{plan->level, plan->aql.isEmpty() ? QStringLiteral("-") : plan->aql,
                       plan->letter, number(plan->acceptance), number(plan->rejection)}
        .join(QLatin1Char(' '));
}

QString SampleText(const std::vector<std::int16_t>& sample) {
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(sample.size()));
    for (const std::int16_t number : sample) numbers << QString::number(number);
    return numbers.join(QLatin1Char(' '));
}

QByteArray CanonicalText(qint64 number, const Draw& draw, const QString& previousHash) {
    return QStringLiteral(
               "tolbek record\nnumber=%1\ndrawn_at=%2\nlot_size=%3\nsample_count=%4\nsample=%5\n"
               "origin=%6\nversion=%7\nplan=%8\nprevious=%9\n")
        .arg(number)
        .arg(MomentText(draw.drawnAt))
        .arg(draw.lotSize)
        .arg(draw.sampleCount)
        .arg(SampleText(draw.sample), OriginText(draw.origin), draw.version, PlanText(draw.plan),
             previousHash)
        .toUtf8();
}

QString HashOf(qint64 number, const Draw& draw, const QString& previousHash) {
    return QString::fromLatin1(QCryptographicHash::hash(CanonicalText(number, draw, previousHash),
                                                        QCryptographicHash::Sha256)
                                   .toHex());
}

}  // namespace records

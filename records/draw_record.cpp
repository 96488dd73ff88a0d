#include "records/draw_record.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "core/verdict.h"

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
    QStringList words{plan->level, plan->aql.isEmpty() ? QStringLiteral("-") : plan->aql,
                      plan->letter, number(plan->acceptance), number(plan->rejection)};
    // Normal plans read as they did before there were others, so their hashes hold.
    if (plan->severity != core::Severity::kNormal) words << SeverityText(plan->severity);
    return words.join(QLatin1Char(' '));
}

QString SeverityText(core::Severity severity) {
    return QString::fromLatin1(core::SeverityName(severity));
}

QString SeverityLabel(core::Severity severity) {
    switch (severity) {
        case core::Severity::kTightened:
            return QStringLiteral("きつい検査");
        case core::Severity::kReduced:
            return QStringLiteral("ゆるい検査");
        case core::Severity::kNormal:
            break;
    }
    return QStringLiteral("なみ検査");
}

QString DecisionText(core::Decision decision) {
    switch (decision) {
        case core::Decision::kToNormal:
            return QStringLiteral("normal");
        case core::Decision::kResume:
            return QStringLiteral("resume");
        case core::Decision::kReduce:
            break;
    }
    return QStringLiteral("reduce");
}

QString DecisionLabel(core::Decision decision) {
    switch (decision) {
        case core::Decision::kToNormal:
            return QStringLiteral("なみ検査へ戻す");
        case core::Decision::kResume:
            return QStringLiteral("検査再開");
        case core::Decision::kReduce:
            break;
    }
    return QStringLiteral("ゆるい検査へ移行");
}

QString SampleText(const std::vector<std::int16_t>& sample) {
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(sample.size()));
    for (const std::int16_t number : sample) numbers << QString::number(number);
    return numbers.join(QLatin1Char(' '));
}

QString VerdictText(Verdict verdict) {
    return verdict == Verdict::kAccept ? QStringLiteral("accept") : QStringLiteral("reject");
}

QString VerdictLabel(Verdict verdict) {
    return verdict == Verdict::kAccept ? QStringLiteral("合格") : QStringLiteral("不合格");
}

QString ResultSummary(const ResultRecord& entry) {
    const Result& result = entry.result;
    QString line = QStringLiteral("記録 %1　%2　不適合 %3 個　%4")
                       .arg(entry.number)
                       .arg(result.judgedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                       .arg(result.nonconforming)
                       .arg(VerdictLabel(result.verdict));
    if (!result.lot.inspector.isEmpty()) line += QStringLiteral("　") + result.lot.inspector;
    if (!result.reason.isEmpty()) line += QStringLiteral("　（訂正：%1）").arg(result.reason);
    return line;
}

Lot InspectedDraw::LotTexts() const {
    Lot texts = record.draw.lot;
    if (!newestResult) return texts;
    const Lot& completed = newestResult->result.lot;
    for (auto field : {&Lot::item, &Lot::lot, &Lot::inspector}) {
        if ((texts.*field).isEmpty()) texts.*field = completed.*field;
    }
    return texts;
}

std::optional<Plan> JudgingPlan(const Draw& draw) {
    if (draw.plan && draw.plan->acceptance && draw.plan->rejection) return draw.plan;
    return std::nullopt;
}

QString ResultRefusal(const Draw& draw, const Result& result) {
    for (const std::int16_t number : result.marked) {
        if (!std::binary_search(draw.sample.begin(), draw.sample.end(), number)) {
            return QStringLiteral("番号 %1 は抜き取った番号ではありません").arg(number);
        }
    }
    if (result.nonconforming < 0 || result.nonconforming > draw.sampleCount) {
        return QStringLiteral("不適合品数 %1 は抜き取り数 %2 を超えています")
            .arg(result.nonconforming)
            .arg(draw.sampleCount);
    }
    if (!result.marked.empty() && result.nonconforming != static_cast<int>(result.marked.size())) {
        return QStringLiteral("不適合品数 %1 が印を付けた %2 個と合いません")
            .arg(result.nonconforming)
            .arg(result.marked.size());
    }
    if (result.judgedBy != JudgingPlan(draw)) {
        return QStringLiteral("判定に使う抜取方式が抽出の抜取方式と合いません");
    }
    if (result.judgedBy) {
        const std::optional<core::Verdict> verdict = core::VerdictOf(
            result.nonconforming, *result.judgedBy->acceptance, *result.judgedBy->rejection);
        if (!verdict ||
            (*verdict == core::Verdict::kAccept) != (result.verdict == Verdict::kAccept)) {
            return QStringLiteral("判定は抜取方式から決まります（Ac %1、Re %2）")
                .arg(*result.judgedBy->acceptance)
                .arg(*result.judgedBy->rejection);
        }
    }
    return {};
}

namespace {

QString LotLines(const Lot& lot) {
    return QStringLiteral("item=%1\nlot=%2\ninspector=%3\n").arg(lot.item, lot.lot, lot.inspector);
}

QString Sha256(const QByteArray& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

}  // namespace

QByteArray CanonicalText(qint64 number, const Draw& draw, const QString& previousHash) {
    // A draw without a lot reads as draws did before lots were kept, so their hashes hold.
    return QStringLiteral(
               "tolbek record\nnumber=%1\ndrawn_at=%2\nlot_size=%3\nsample_count=%4\nsample=%5\n"
               "origin=%6\nversion=%7\nplan=%8\n%9previous=%10\n")
        .arg(number)
        .arg(MomentText(draw.drawnAt))
        .arg(draw.lotSize)
        .arg(draw.sampleCount)
        .arg(SampleText(draw.sample), OriginText(draw.origin), draw.version, PlanText(draw.plan),
             (draw.lot.IsEmpty() ? QString() : LotLines(draw.lot)) +
                 (draw.resubmitted ? QStringLiteral("resubmitted=yes\n") : QString()),
             previousHash)
        .toUtf8();
}

QString HashOf(qint64 number, const Draw& draw, const QString& previousHash) {
    return Sha256(CanonicalText(number, draw, previousHash));
}

QByteArray CanonicalText(qint64 number, const Result& result, const QString& previousHash) {
    return QStringLiteral(
               "tolbek result\nnumber=%1\ndraw=%2\njudged_at=%3\nnonconforming=%4\nmarked=%5\n"
               "verdict=%6\nplan=%7\n%8reason=%9\nremark=%10\nversion=%11\nprevious=%12\n")
        .arg(number)
        .arg(result.drawNumber)
        .arg(MomentText(result.judgedAt))
        .arg(result.nonconforming)
        .arg(SampleText(result.marked), VerdictText(result.verdict), PlanText(result.judgedBy),
             LotLines(result.lot), result.reason, result.remark, result.version, previousHash)
        .toUtf8();
}

QString HashOf(qint64 number, const Result& result, const QString& previousHash) {
    return Sha256(CanonicalText(number, result, previousHash));
}

QByteArray CanonicalText(qint64 number, const SchemeDecision& decision,
                         const QString& previousHash) {
    return QStringLiteral(
               "tolbek decision\nnumber=%1\ndecided_at=%2\nitem=%3\nlevel=%4\naql=%5\n"
               "decision=%6\ninspector=%7\nreason=%8\nversion=%9\nprevious=%10\n")
        .arg(number)
        .arg(MomentText(decision.decidedAt))
        .arg(decision.item, decision.level, decision.aql, DecisionText(decision.decision),
             decision.inspector, decision.reason, decision.version, previousHash)
        .toUtf8();
}

QString HashOf(qint64 number, const SchemeDecision& decision, const QString& previousHash) {
    return Sha256(CanonicalText(number, decision, previousHash));
}

QByteArray EntryText(const Record& record) {
    return CanonicalText(record.number, record.draw, record.previousHash);
}

QByteArray EntryText(const ResultRecord& record) {
    return CanonicalText(record.number, record.result, record.previousHash);
}

QByteArray EntryText(const DecisionRecord& record) {
    return CanonicalText(record.number, record.decision, record.previousHash);
}

}  // namespace records

#include "records/draw_record.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/sample_draw.h"
#include "core/switching.h"
#include "core/verdict.h"

namespace records {

namespace {

// `value` in at least `width` digits, written at `out`; the end of what was written.
char* Digits(char* out, int value, int width) {
    std::array<char, 12> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    for (auto length = end - digits.data(); length < width; ++length) *out++ = '0';
    return std::copy(static_cast<const char*>(digits.data()), end, out);
}

}  // namespace

// Moments and samples are written and read field by field: QDateTime's own formatting goes
// through the calendar and the locale, which was most of the cost of checking a long chain.
QString MomentText(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    const int magnitude = std::abs(offset);
    const QDateTime there = moment.toOffsetFromUtc(offset);
    const QDate date = there.date();
    const QTime time = there.time();
    std::array<char, 40> text{};
    char* end = text.data();
    for (const auto& [value, width, after] :
         {std::tuple{date.year(), 4, '-'}, std::tuple{date.month(), 2, '-'},
          std::tuple{date.day(), 2, 'T'}, std::tuple{time.hour(), 2, ':'},
          std::tuple{time.minute(), 2, ':'}, std::tuple{time.second(), 2, offset < 0 ? '-' : '+'},
          std::tuple{magnitude / 3600, 2, ':'}}) {
        end = Digits(end, value, width);
        *end++ = after;
    }
    end = Digits(end, magnitude / 60 % 60, 2);
    if (magnitude % 60 != 0) {
        *end++ = ':';
        end = Digits(end, magnitude % 60, 2);
    }
    return QString::fromLatin1(text.data(), end - text.data());
}

QDateTime MomentOf(const QString& text) {
    // yyyy-MM-ddTHH:mm:ss+hh:mm, with :ss after the offset's minutes where it has seconds.
    static constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:dd*dd:dd:dd";
    if (text.size() != 25 && text.size() != 28) return {};
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        const char form = kForm[static_cast<std::size_t>(at)];
        const bool fits = form == 'd'   ? c >= u'0' && c <= u'9'
                          : form == '*' ? c == u'+' || c == u'-'
                                        : c == static_cast<char16_t>(form);
        if (!fits) return {};
    }
    const auto field = [&text](qsizetype at, qsizetype width) {
        int value = 0;
        for (qsizetype i = at; i < at + width; ++i) value = value * 10 + (text[i].unicode() - u'0');
        return value;
    };
    // Date and time apart: read together they would be local time, where a DST gap has no 02:30.
    const QDate date(field(0, 4), field(5, 2), field(8, 2));
    const QTime time(field(11, 2), field(14, 2), field(17, 2));
    const int offset =
        (field(20, 2) * 3600 + field(23, 2) * 60 + (text.size() == 28 ? field(26, 2) : 0)) *
        (text[19] == u'-' ? -1 : 1);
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
    if (plan->severity != core::Severity::kNormal) words << records::SeverityLabel(plan->severity);
    if (plan->IsDouble()) words << QStringLiteral("累計") << DoubleText(*plan);
    return words.join(QLatin1Char(' '));
}

QString DoubleText(const Plan& plan) {
    if (!plan.IsDouble()) return {};
    return QStringLiteral("%1 %2").arg(*plan.acceptance2).arg(plan.rejection2.value_or(0));
}

bool SetDoubleOf(const QString& text, Plan& plan) {
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() != 2) return false;
    bool acceptance = false;
    bool rejection = false;
    plan.acceptance2 = words[0].toInt(&acceptance);
    plan.rejection2 = words[1].toInt(&rejection);
    return acceptance && rejection;
}

QString SeverityText(core::Severity severity) {
    return QString::fromLatin1(core::SeverityName(severity));
}

QString SeverityLabel(core::Severity severity) {
    const std::string_view label = core::SeverityLabel(severity);
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

QString DecisionText(core::Decision decision) {
    const std::string_view name = core::DecisionName(decision);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString DecisionLabel(core::Decision decision) {
    switch (decision) {
        case core::Decision::kToNormal:
            return QStringLiteral("なみ検査へ戻す");
        case core::Decision::kResume:
            return QStringLiteral("検査再開");
        case core::Decision::kTighten:
            return QStringLiteral("きつい検査を指定");
        case core::Decision::kReduce:
            break;
    }
    return QStringLiteral("ゆるい検査へ移行");
}

QString SampleText(const std::vector<std::int16_t>& sample) {
    std::vector<char> text(sample.size() * 7);
    char* end = text.data();
    for (const std::int16_t number : sample) {
        if (end != text.data()) *end++ = ' ';
        end = Digits(end, number, 0);
    }
    return QString::fromLatin1(text.data(), end - text.data());
}

QString MeasureText(core::Measure measure) {
    const std::string_view name = core::MeasureName(measure);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

namespace {

// Lines of tab-separated fields, `width` to a line; nothing for another form.
std::optional<std::vector<QStringList>> FieldLines(const QString& text, qsizetype width) {
    std::vector<QStringList> lines;
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != width) return std::nullopt;
        lines.push_back(std::move(fields));
    }
    return lines;
}

}  // namespace

QString ItemClassesText(const std::vector<ItemClass>& classes) {
    QStringList lines;
    for (const ItemClass& each : classes) lines << each.name + QLatin1Char('\t') + each.aql;
    return lines.join(QLatin1Char('\n'));
}

std::optional<std::vector<ItemClass>> ItemClassesOf(const QString& text) {
    const auto lines = FieldLines(text, 2);
    if (!lines) return std::nullopt;
    std::vector<ItemClass> classes;
    for (const QStringList& fields : *lines) classes.push_back({fields[0], fields[1]});
    return classes;
}

QString InspectionsText(const std::vector<InspectionItem>& inspections) {
    QStringList lines;
    for (const InspectionItem& each : inspections) {
        lines << QStringList{each.name, each.tolerance, each.instrument}.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<std::vector<InspectionItem>> InspectionsOf(const QString& text) {
    const auto lines = FieldLines(text, 3);
    if (!lines) return std::nullopt;
    std::vector<InspectionItem> inspections;
    for (const QStringList& fields : *lines)
        inspections.push_back({fields[0], fields[1], fields[2]});
    return inspections;
}

bool OfOneAql(const ItemDefinition& item) {
    return item.classes.size() == 1 && item.classes.front().name.isEmpty();
}

QString SamplingText(bool doubleSampling) {
    return doubleSampling ? QStringLiteral("double") : QStringLiteral("single");
}

QString ClassesText(const std::vector<ClassPlan>& classes) {
    QStringList lines;
    for (const ClassPlan& each : classes) {
        const Plan& plan = each.plan;
        lines << QStringList{each.name,
                             plan.aql,
                             plan.letter,
                             QString::number(each.sampleSize),
                             QString::number(plan.acceptance.value_or(0)),
                             QString::number(plan.rejection.value_or(0)),
                             SeverityText(plan.severity),
                             MeasureText(plan.measure),
                             SampleText(each.items)}
                     .join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<std::vector<ClassPlan>> ClassesOf(const QString& text, const QString& level) {
    const auto lines = FieldLines(text, 9);
    if (!lines) return std::nullopt;
    std::vector<ClassPlan> classes;
    for (const QStringList& fields : *lines) {
        const auto severity = core::SeverityNamed(fields[6].toStdString());
        const auto measure = core::MeasureNamed(fields[7].toStdString());
        if (!severity || !measure) return std::nullopt;
        classes.push_back({fields[0],
                           Plan{level, fields[1], fields[2], fields[4].toInt(), fields[5].toInt(),
                                *severity, *measure},
                           fields[3].toInt(), SampleOf(fields[8])});
    }
    return classes;
}

QString CountsText(const std::vector<ClassCount>& counts) {
    QStringList lines;
    for (const ClassCount& count : counts) {
        lines << QStringList{count.name, QString::number(count.nonconforming),
                             VerdictText(count.accepted ? Verdict::kAccept : Verdict::kReject)}
                     .join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<std::vector<ClassCount>> CountsOf(const QString& text) {
    const auto lines = FieldLines(text, 3);
    if (!lines) return std::nullopt;
    std::vector<ClassCount> counts;
    for (const QStringList& fields : *lines) {
        counts.push_back(
            {fields[0], fields[1].toInt(), fields[2] == VerdictText(Verdict::kAccept)});
    }
    return counts;
}

std::vector<std::int16_t> SampleOf(const QString& text) {
    std::vector<std::int16_t> numbers;
    if (text.isEmpty()) return numbers;
    for (const QStringView word : QStringView(text).tokenize(u' '))
        numbers.push_back(word.toShort());
    return numbers;
}

QString VerdictText(Verdict verdict) {
    if (verdict == Verdict::kSecondSample) return QStringLiteral("second");
    const std::string_view name = core::VerdictName(
        verdict == Verdict::kAccept ? core::Verdict::kAccept : core::Verdict::kReject);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString VerdictLabel(Verdict verdict) {
    switch (verdict) {
        case Verdict::kReject:
            return QStringLiteral("不合格");
        case Verdict::kSecondSample:
            return QStringLiteral("第 2 サンプルへ");
        case Verdict::kAccept:
            break;
    }
    return QStringLiteral("合格");
}

QString MeaningText(Meaning meaning) {
    switch (meaning) {
        case Meaning::kChecked:
            return QStringLiteral("checked");
        case Meaning::kApproved:
            return QStringLiteral("approved");
        case Meaning::kPerformed:
            break;
    }
    return QStringLiteral("performed");
}

QString MeaningLabel(Meaning meaning) {
    switch (meaning) {
        case Meaning::kChecked:
            return QStringLiteral("確認");
        case Meaning::kApproved:
            return QStringLiteral("承認");
        case Meaning::kPerformed:
            break;
    }
    return QStringLiteral("実施");
}

std::optional<Meaning> MeaningNamed(const QString& text) {
    for (const Meaning meaning : kMeanings) {
        if (MeaningText(meaning) == text || MeaningLabel(meaning) == text) return meaning;
    }
    return std::nullopt;
}

std::optional<Verdict> VerdictNamed(const QString& text) {
    for (const Verdict verdict : {Verdict::kAccept, Verdict::kReject, Verdict::kSecondSample}) {
        if (VerdictText(verdict) == text) return verdict;
    }
    return std::nullopt;
}

std::optional<Verdict> VerdictBy(const Plan& plan, int nonconforming,
                                 std::optional<int> firstCount) {
    if (!plan.acceptance || !plan.rejection) return std::nullopt;
    const auto verdict = [](std::optional<core::Verdict> found) {
        if (!found) return Verdict::kSecondSample;
        return *found == core::Verdict::kAccept ? Verdict::kAccept : Verdict::kReject;
    };
    // The second stage counts both samples; its Re is Ac + 1, so it always decides.
    if (firstCount && plan.IsDouble()) {
        return verdict(core::VerdictOf(*firstCount + nonconforming, *plan.acceptance2,
                                       plan.rejection2.value_or(*plan.acceptance2 + 1)));
    }
    return verdict(core::VerdictOf(nonconforming, *plan.acceptance, *plan.rejection));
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

QString SignatureSummary(const SignatureRecord& entry) {
    const Signature& signature = entry.signature;
    return QStringLiteral("署名 記録 %1　%2　%3（%4）　%5")
        .arg(entry.number)
        .arg(MeaningLabel(signature.meaning), signature.name, signature.signer,
             signature.signedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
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

QString ClassesSummary(const InspectedDraw& lot) {
    QStringList parts;
    const auto& counts =
        lot.newestResult ? lot.newestResult->result.counts : std::vector<ClassCount>{};
    for (const ClassPlan& each : lot.record.draw.classes) {
        const auto count = std::find_if(counts.begin(), counts.end(),
                                        [&](const ClassCount& c) { return c.name == each.name; });
        parts << (count == counts.end()
                      ? each.name
                      : QStringLiteral("%1 %2（%3）")
                            .arg(each.name)
                            .arg(count->nonconforming)
                            .arg(VerdictLabel(count->accepted ? Verdict::kAccept
                                                              : Verdict::kReject)));
    }
    return parts.join(QStringLiteral("、"));
}

std::optional<Plan> JudgingPlan(const Draw& draw) {
    if (draw.plan && draw.plan->acceptance && draw.plan->rejection) return draw.plan;
    return std::nullopt;
}

namespace {

// A result of a draw with classes: a count for each class in the draw's order, each class's
// verdict its own plan's, the lot accepted when every class is.
QString ClassesRefusal(const Draw& draw, const Result& result) {
    if (result.judgedBy || result.firstCount || result.verdict == Verdict::kSecondSample)
        return QStringLiteral("欠点の区分のある抽出は区分ごとに判定します");
    if (result.counts.size() != draw.classes.size()) {
        return QStringLiteral("欠点の区分ごとの数が要ります（%1 区分）").arg(draw.classes.size());
    }
    int sum = 0;
    bool all = true;
    for (std::size_t i = 0; i < draw.classes.size(); ++i) {
        const ClassPlan& each = draw.classes[i];
        const ClassCount& count = result.counts[i];
        if (count.name != each.name) {
            return QStringLiteral("区分 %1 の数が要ります（%2 ではなく）")
                .arg(each.name, count.name);
        }
        const int judged =
            each.items.empty() ? draw.sampleCount : static_cast<int>(each.items.size());
        if (count.nonconforming < 0 || (each.plan.measure == core::Measure::kNonconformingItems &&
                                        count.nonconforming > judged)) {
            return QStringLiteral(
                       "区分 %1 の不適合品数 %2 は、その区分の抜き取り数 %3 を超えています")
                .arg(each.name)
                .arg(count.nonconforming)
                .arg(judged);
        }
        const auto verdict =
            core::VerdictOf(count.nonconforming, *each.plan.acceptance, *each.plan.rejection);
        if (!verdict || (*verdict == core::Verdict::kAccept) != count.accepted) {
            return QStringLiteral("区分 %1 の判定は抜取方式から決まります（Ac %2、Re %3）")
                .arg(each.name)
                .arg(*each.plan.acceptance)
                .arg(*each.plan.rejection);
        }
        sum += count.nonconforming;
        all = all && count.accepted;
    }
    if (result.nonconforming != sum) {
        return QStringLiteral("不適合の数 %1 が区分ごとの数の和 %2 と合いません")
            .arg(result.nonconforming)
            .arg(sum);
    }
    if (all != (result.verdict == Verdict::kAccept)) {
        return QStringLiteral("ロットはすべての区分が合格のときだけ合格です");
    }
    if (std::ssize(result.marked) > result.nonconforming) {
        return QStringLiteral("印を付けた %1 個が不適合の数 %2 を超えています")
            .arg(result.marked.size())
            .arg(result.nonconforming);
    }
    return {};
}

}  // namespace

QString ResultRefusal(const Draw& draw, const Result& result) {
    for (const std::int16_t number : result.marked) {
        if (!std::binary_search(draw.sample.begin(), draw.sample.end(), number)) {
            return QStringLiteral("番号 %1 は抜き取った番号ではありません").arg(number);
        }
    }
    if (!draw.classes.empty()) return ClassesRefusal(draw, result);
    if (!result.counts.empty()) return QStringLiteral("この抽出には欠点の区分がありません");
    // Nonconformities are counted apart from items: an item may carry several.
    const bool items = !draw.plan || draw.plan->measure == core::Measure::kNonconformingItems;
    if (result.nonconforming < 0 || (items && result.nonconforming > draw.sampleCount)) {
        return QStringLiteral("不適合品数 %1 は抜き取り数 %2 を超えています")
            .arg(result.nonconforming)
            .arg(draw.sampleCount);
    }
    if (!result.marked.empty() && (items ? result.nonconforming != std::ssize(result.marked)
                                         : result.nonconforming < std::ssize(result.marked))) {
        return QStringLiteral("不適合品数 %1 が印を付けた %2 個と合いません")
            .arg(result.nonconforming)
            .arg(result.marked.size());
    }
    if (result.judgedBy != JudgingPlan(draw)) {
        return QStringLiteral("判定に使う抜取方式が抽出の抜取方式と合いません");
    }
    const bool second = draw.secondOf != 0;
    if (second != result.firstCount.has_value()) {
        return second ? QStringLiteral("第 2 サンプルの判定には第 1 サンプルの数が要ります")
                      : QStringLiteral("第 1 サンプルの数は第 2 サンプルの判定にだけ使います");
    }
    if (!result.judgedBy) {
        if (result.verdict == Verdict::kSecondSample)
            return QStringLiteral("第 2 サンプルは 2 回抜取方式のときだけです");
        return {};
    }
    const Plan& plan = *result.judgedBy;
    if (second &&
        (*result.firstCount <= *plan.acceptance || *result.firstCount >= *plan.rejection)) {
        return QStringLiteral(
                   "第 1 サンプルの数 %1 では、第 2 サンプルは要りません（Ac %2、Re %3）")
            .arg(*result.firstCount)
            .arg(*plan.acceptance)
            .arg(*plan.rejection);
    }
    if (VerdictBy(plan, result.nonconforming, result.firstCount) != result.verdict) {
        if (second) {
            return QStringLiteral("判定は 2 つのサンプルの数の和から決まります（Ac %1、Re %2）")
                .arg(*plan.acceptance2)
                .arg(plan.rejection2.value_or(0));
        }
        return QStringLiteral("判定は抜取方式から決まります（Ac %1、Re %2）")
            .arg(*plan.acceptance)
            .arg(*plan.rejection);
    }
    return {};
}

QString SecondSampleRefusal(const InspectedDraw& first, const Draw& second) {
    const Draw& draw = first.record.draw;
    const qint64 number = first.record.number;
    if (!draw.plan || !draw.plan->IsDouble() || draw.secondOf != 0 || !draw.classes.empty())
        return QStringLiteral("記録 %1 は 2 回抜取方式の第 1 サンプルではありません").arg(number);
    if (!first.newestResult || first.newestResult->result.verdict != Verdict::kSecondSample) {
        return QStringLiteral("記録 %1 の検査結果は第 2 サンプルを求めていません").arg(number);
    }
    if (second.lotSize != draw.lotSize || second.plan != draw.plan || !second.classes.empty() ||
        second.sampleCount != draw.sampleCount || second.lot != first.LotTexts() ||
        second.resubmitted != draw.resubmitted) {
        return QStringLiteral("第 2 サンプルは記録 %1 と同じロット、同じ抜取方式で抜き取ります")
            .arg(number);
    }
    for (const std::int16_t item : second.sample) {
        if (std::binary_search(draw.sample.begin(), draw.sample.end(), item))
            return QStringLiteral("番号 %1 は第 1 サンプルで抜き取った番号です").arg(item);
    }
    return {};
}

Draw SecondSampleDraw(const InspectedDraw& first, Origin origin) {
    const Draw& drawn = first.record.draw;
    Draw second;
    second.drawnAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    second.lotSize = drawn.lotSize;
    second.sampleCount = drawn.sampleCount;  // n2 is n1
    second.origin = origin;
    second.plan = drawn.plan;
    second.lot = first.LotTexts();
    second.resubmitted = drawn.resubmitted;
    second.secondOf = first.record.number;
    second.sample = core::SecondSample(static_cast<std::int16_t>(drawn.lotSize), drawn.sample,
                                       second.sampleCount);
    return second;
}

QString FirstCountRefusal(const InspectedDraw& first, std::optional<int> firstCount) {
    if (!first.newestResult || first.newestResult->result.verdict != Verdict::kSecondSample ||
        first.newestResult->result.nonconforming != firstCount) {
        return QStringLiteral(
                   "記録 %1 の第 1 サンプルの結果が第 2 サンプルを求めていません（訂正されました）")
            .arg(first.record.number);
    }
    return {};
}

}  // namespace records

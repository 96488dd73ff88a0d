#include <algorithm>
#include <charconv>
#include <map>

#include "core/entries.h"
#include "core/verdict.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {
namespace {

// "12,345" as sorted numbers, or nothing when it is not a list of whole numbers; a number given
// twice is kept twice, for the caller to refuse.
std::optional<std::vector<long long>> Numbers(const std::string& list) {
    std::vector<long long> numbers;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        long long number = 0;
        const auto [at, error] = std::from_chars(list.data() + start, list.data() + end, number);
        if (error != std::errc() || at != list.data() + end || number < 1) return std::nullopt;
        numbers.push_back(number);
        start = end + 1;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// "重欠点=D,軽欠点=D": what --count takes for these classes.
QString ClassesForm(const std::vector<records::ClassPlan>& classes) {
    QStringList parts;
    for (const records::ClassPlan& each : classes) parts << each.name + QStringLiteral("=D");
    return parts.join(QLatin1Char(','));
}

// Each class's count, named once each, and its verdict from its own plan; the lot's verdict is
// accept only when every class is. Why not, when a class is missing or unknown.
std::optional<QString> CountEachClass(const Request& request,
                                      const std::vector<records::ClassPlan>& classes,
                                      records::Result& result) {
    if (!request.verdict.empty())
        return QStringLiteral(
            "欠点の区分のあるロットは区分ごとの抜取方式で判定するため、"
            "--verdict は指定できません");
    std::map<QString, int> counts;
    for (const auto& [name, count] : request.classCounts) {
        if (!counts.emplace(QString::fromStdString(name), count).second)
            return QStringLiteral("区分 %1 の数が二度あります").arg(QString::fromStdString(name));
    }
    int sum = 0;
    bool all = true;
    for (const records::ClassPlan& each : classes) {
        const auto count = counts.find(each.name);
        if (count == counts.end())
            return QStringLiteral("区分 %1 の数がありません: --count %2")
                .arg(each.name, ClassesForm(classes));
        const auto verdict =
            core::VerdictOf(count->second, *each.plan.acceptance, *each.plan.rejection);
        const bool accepted = verdict == core::Verdict::kAccept;
        result.counts.push_back({each.name, count->second, accepted});
        sum += count->second;
        all = all && accepted;
        counts.erase(count);
    }
    if (!counts.empty())
        return QStringLiteral("記録 %1 に区分 %2 はありません")
            .arg(request.number)
            .arg(counts.begin()->first);
    if (!result.marked.empty() && std::ssize(result.marked) > sum)
        return QStringLiteral("印を付けた %1 個が区分ごとの数の和 %2 を超えています")
            .arg(result.marked.size())
            .arg(sum);
    result.nonconforming = sum;
    result.verdict = all ? records::Verdict::kAccept : records::Verdict::kReject;
    return std::nullopt;
}

}  // namespace

int ResultCommand(const Request& request, const records::RecordStore& store) {
    if (const auto mended = store.MendInterruptedWrite(); !mended)
        return Fail(kNotRecorded,
                    QStringLiteral("検査結果は記録されませんでした: ") + mended.error());
    const std::optional<records::DrawRecord> record = DrawOrSayWhyNot(store, request.number);
    if (!record) return kRefused;
    records::Result result;
    result.drawNumber = request.number;
    result.judgedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    if (request.nonconforming) {
        const auto marked = Numbers(*request.nonconforming);
        if (!marked) {
            return Usage("--nonconforming は番号をコンマで区切って指定します（12,345）",
                         "--nonconforming takes numbers separated by commas, 12,345");
        }
        if (const auto twice = std::adjacent_find(marked->begin(), marked->end());
            twice != marked->end()) {
            return Fail(kRefused, QStringLiteral("--nonconforming に番号 %1 が二度あります。"
                                                 "不適合品は一つずつ指定してください")
                                      .arg(*twice));
        }
        const std::vector<std::int16_t>& sample = record->draw.sample;
        for (const long long number : *marked) {
            if (!std::binary_search(sample.begin(), sample.end(), number)) {
                return Fail(kRefused,
                            QStringLiteral("番号 %1 は記録 %2 で抜き取った番号ではありません")
                                .arg(number)
                                .arg(request.number));
            }
            result.marked.push_back(static_cast<std::int16_t>(number));
        }
        result.nonconforming = static_cast<int>(marked->size());
    } else if (request.count) {
        result.nonconforming = *request.count;  // its form checked with the command line
    }
    const std::vector<records::ClassPlan>& classes = record->draw.classes;
    if (classes.empty() != request.classCounts.empty()) {
        return Fail(kRefused, classes.empty()
                                  ? QStringLiteral("記録 %1 には欠点の区分がありません。--count "
                                                   "には数だけを指定してください")
                                        .arg(request.number)
                                  : QStringLiteral("記録 %1 は欠点の区分ごとに判定します: "
                                                   "--count %2")
                                        .arg(request.number)
                                        .arg(ClassesForm(classes)));
    }
    const auto item = Kept("品目", request.item);
    const auto lot = Kept("ロット番号", request.lot);
    const auto inspector = Kept("検査者", request.inspector);
    const auto reason = Kept("訂正理由", request.reason);
    const auto remark = Kept("備考", request.remark);
    if (!item || !lot || !inspector || !reason || !remark) return kRefused;
    // Who judged is the draw's inspector unless another is named.
    result.lot =
        records::Lot{*item, *lot, inspector->isEmpty() ? record->draw.lot.inspector : *inspector};
    result.reason = *reason;
    result.remark = *remark;
    result.judgedBy = records::JudgingPlan(record->draw);
    if (!classes.empty()) {
        const std::optional<QString> refusal = CountEachClass(request, classes, result);
        if (refusal) return Fail(kRefused, *refusal);
    } else if (result.judgedBy) {
        if (!request.verdict.empty()) {
            return Fail(kRefused,
                        QStringLiteral("記録 %1 は抜取方式（Ac %2、Re %3）から判定するため、"
                                       "--verdict は指定できません")
                            .arg(request.number)
                            .arg(*result.judgedBy->acceptance)
                            .arg(*result.judgedBy->rejection));
        }
        // A second sample is judged on the count of both: its first's as it now stands.
        if (record->draw.secondOf != 0) {
            const auto first = LotOrSayWhyNot(store, record->draw.secondOf);
            if (!first) return kRefused;
            if (first->newestResult) result.firstCount = first->newestResult->result.nonconforming;
            const QString refusal = records::FirstCountRefusal(*first, result.firstCount);
            if (!refusal.isEmpty()) return Fail(kRefused, refusal);
        }
        result.verdict =
            *records::VerdictBy(*result.judgedBy, result.nonconforming, result.firstCount);
    } else if (request.verdict.empty()) {
        return Fail(kRefused, QStringLiteral("記録 %1 には Ac と Re のある抜取方式がないため、"
                                             "判定者の判断を --verdict accept か reject で"
                                             "指定してください")
                                  .arg(request.number));
    } else {
        result.verdict =
            request.verdict == "accept" ? records::Verdict::kAccept : records::Verdict::kReject;
    }
    const records::ResultAppended appended = store.Append(result);
    if (const int status = AppendStatus(appended, QStringLiteral("検査結果")); status != kDone)
        return status;
    const auto number = [](const std::optional<int>& value) {
        return value ? QString::number(*value) : QString();
    };
    const std::optional<records::Plan>& plan = result.judgedBy;
    // A second sample's verdict is the second stage's, on the count of both samples.
    const bool second = result.firstCount.has_value();
    Out() << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                 .arg(request.number)
                 .arg(result.nonconforming + result.firstCount.value_or(0))
                 .arg(number(!plan    ? std::nullopt
                             : second ? plan->acceptance2
                                      : plan->acceptance),
                      number(!plan    ? std::nullopt
                             : second ? plan->rejection2
                                      : plan->rejection),
                      records::VerdictLabel(result.verdict))
          << '\n';
    if (second) {
        Tell(QStringLiteral("第 1 サンプル %1 と第 2 サンプル %2 の和 %3 で判定しました")
                 .arg(*result.firstCount)
                 .arg(result.nonconforming)
                 .arg(*result.firstCount + result.nonconforming));
    }
    for (std::size_t i = 0; i < result.counts.size(); ++i) {
        const records::ClassCount& count = result.counts[i];
        Out() << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                     .arg(count.name)
                     .arg(count.nonconforming)
                     .arg(*classes[i].plan.acceptance)
                     .arg(*classes[i].plan.rejection)
                     .arg(records::VerdictLabel(count.accepted ? records::Verdict::kAccept
                                                               : records::Verdict::kReject))
              << '\n';
    }
    Tell(QStringLiteral("記録 %1 の検査結果を記録番号 %2 に記録しました")
             .arg(request.number)
             .arg(appended.record->number));
    if (result.verdict == records::Verdict::kSecondSample) {
        Tell(QStringLiteral("第 1 サンプルでは判定が決まりません（Ac1 %1、Re1 %2）。第 2 サンプル"
                            "を抜き取ってください: tolbek-draw --second-sample %3")
                 .arg(*plan->acceptance)
                 .arg(*plan->rejection)
                 .arg(request.number));
    }
    return kDone;
}

}  // namespace tolbek_draw

#include <cstdio>

#include "ledger/ledger_checkpoints.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "records/csv.h"
#ifdef TOLBEK_DRAW_PDF
#include "report/record_pages.h"
#endif

namespace tolbek_draw {

std::optional<records::DrawRecord> DrawOrSayWhyNot(const records::RecordStore& store,
                                                   long long number) {
    records::Fallible<std::optional<records::DrawRecord>> record = store.Fetch(number);
    if (!record) {
        Tell(record.error());
        return std::nullopt;
    }
    if (!*record) Tell(QStringLiteral("記録番号 %1 の抽出の記録はありません").arg(number));
    return *std::move(record);
}

std::optional<records::InspectedDraw> LotOrSayWhyNot(const records::RecordStore& store,
                                                     long long number) {
    std::optional<records::DrawRecord> record = DrawOrSayWhyNot(store, number);
    if (!record) return std::nullopt;
    const auto results = store.ResultsOf(number);
    if (!results) {
        Tell(results.error());
        return std::nullopt;
    }
    return records::InspectedDraw{*std::move(record),
                                  results->empty() ? std::nullopt : std::optional(results->back())};
}

namespace {

// A decision on a series, which is an entry of the chain as a draw is, with who, when and why.
void ShowDecision(const records::DecisionRecord& entry) {
    const records::SchemeDecision& decision = entry.decision;
    Out() << QStringLiteral("decision\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                 .arg(entry.number)
                 .arg(records::MomentText(decision.decidedAt), decision.item, decision.level,
                      decision.aql, records::DecisionLabel(decision.decision), decision.inspector,
                      decision.reason);
    if (!decision.className.isEmpty()) Out() << "class\t" << decision.className << '\n';
    if (!entry.decision.account.isEmpty()) Out() << "account\t" << entry.decision.account << '\n';
    Out() << "hash\t" << entry.hash << '\n';
}

// The signatures of the entry `number`, a line each, or a line that says it has none; false after
// saying why they cannot be read.
bool ShowSignatures(const records::RecordStore& store, qint64 number) {
    const auto signatures = store.SignaturesOf(number);
    if (!signatures) {
        Tell(signatures.error());
        return false;
    }
    if (signatures->empty()) Out() << "signature\tなし\n";
    for (const records::SignatureRecord& entry : *signatures) {
        const records::Signature& signature = entry.signature;
        Out() << QStringLiteral("signature\t%1\t%2\t%3\t%4\t%5\n")
                     .arg(entry.number)
                     .arg(records::MeaningLabel(signature.meaning), signature.name,
                          records::MomentText(signature.signedAt), signature.signer);
    }
    return true;
}

// A signature, which is an entry of the chain of its own: what it signs, who, when, meaning what.
int ShowSignature(const records::SignatureRecord& entry) {
    const records::Signature& signature = entry.signature;
    Out() << QStringLiteral("signature\t%1\t%2\t%3\t%4\t%5\t%6\n")
                 .arg(entry.number)
                 .arg(signature.entryNumber)
                 .arg(records::MeaningLabel(signature.meaning), signature.name,
                      records::MomentText(signature.signedAt), signature.signer);
    Out() << "entry_hash\t" << signature.entryHash << '\n';
    if (!signature.account.isEmpty()) Out() << "account\t" << signature.account << '\n';
    Out() << "hash\t" << entry.hash << '\n';
    return kDone;
}

}  // namespace

int ShowCommand(const Request& request, const records::RecordStore& store) {
    if (!request.csv && request.file.empty()) {
        const auto decision = store.DecisionAt(request.number);
        if (!decision) return Fail(kRefused, decision.error());
        if (*decision) {
            ShowDecision(**decision);
            return ShowSignatures(store, request.number) ? kDone : kRefused;
        }
        const auto item = store.ItemAt(request.number);
        if (!item) return Fail(kRefused, item.error());
        if (*item) {
            ShowItem(**item);
            return ShowSignatures(store, request.number) ? kDone : kRefused;
        }
        const auto signature = store.SignatureAt(request.number);
        if (!signature) return Fail(kRefused, signature.error());
        if (*signature) return ShowSignature(**signature);
    }
    const std::optional<records::DrawRecord> record = DrawOrSayWhyNot(store, request.number);
    if (!record) return kRefused;
    const auto read = store.ResultsOf(request.number);
    if (!read) return Fail(kRefused, read.error());
    const std::vector<records::ResultRecord>& results = *read;
    const records::InspectedDraw lot{
        *record, results.empty() ? std::nullopt : std::optional(results.back())};
    if (!request.file.empty()) {
#ifdef TOLBEK_DRAW_PDF
        const auto saved = report::SaveRecord(QString::fromStdString(request.file),
                                              ledger::SheetOf(store, lot), report::Format::kPdf);
        return saved ? kDone : Fail(kRefused, saved.error());
#else
        return Fail(kUsage, QStringLiteral("--pdf needs the PDF module"));
#endif
    }
    if (request.csv) {
        const QByteArray text = records::CsvOf(records::ForItsSheet(store, lot));
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return kDone;
    }
    Out() << LotLine(lot) << '\n';
    const records::Draw& draw = record->draw;
    if (draw.plan) Out() << "plan\t" << records::PlanText(draw.plan) << '\n';
    if (draw.plan && draw.plan->measure != core::Measure::kNonconformingItems)
        Out() << "measure\t" << records::MeasureText(draw.plan->measure) << '\n';
    if (draw.secondOf != 0) Out() << "second_of\t" << draw.secondOf << '\n';
    if (!draw.account.isEmpty()) Out() << "account\t" << draw.account << '\n';
    // Each class: its plan, what it counts, its n, and the drawn items it judges.
    for (const records::ClassPlan& each : draw.classes) {
        Out() << QStringLiteral("class\t%1\t%2\t%3\t%4\t%5\n")
                     .arg(each.name, records::PlanText(each.plan),
                          records::MeasureText(each.plan.measure))
                     .arg(each.sampleSize)
                     .arg(each.items.empty() ? QStringLiteral("全数")
                                             : records::SampleText(each.items));
    }
    Out() << "hash\t" << record->hash << '\n';
    // Every result, the corrected ones too: the last is the lot's.
    for (const records::ResultRecord& entry : results) {
        const records::Result& result = entry.result;
        Out() << QStringLiteral("result\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
                     .arg(entry.number)
                     .arg(records::MomentText(result.judgedAt))
                     .arg(result.nonconforming)
                     .arg(records::SampleText(result.marked), records::VerdictLabel(result.verdict),
                          result.judgedBy          ? records::PlanText(result.judgedBy)
                          : !result.counts.empty() ? QStringLiteral("欠点の区分ごと")
                                                   : QStringLiteral("判定者の判断"),
                          result.lot.inspector, result.reason, result.remark)
              << '\n';
        if (result.firstCount) Out() << "first_count\t" << *result.firstCount << '\n';
        if (!result.account.isEmpty()) Out() << "account\t" << result.account << '\n';
        for (const records::ClassCount& count : result.counts) {
            Out() << QStringLiteral("count\t%1\t%2\t%3\n")
                         .arg(count.name)
                         .arg(count.nonconforming)
                         .arg(records::VerdictLabel(count.accepted ? records::Verdict::kAccept
                                                                   : records::Verdict::kReject));
        }
        // A corrected result's signatures stay with it: the correction is signed anew.
        if (!ShowSignatures(store, entry.number)) return kRefused;
    }
    const std::vector<std::int16_t>& sample = record->draw.sample;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        Out() << sample[i] << ((i + 1) % 10 == 0 || i + 1 == sample.size() ? '\n' : '\t');
    }
    return kDone;
}

}  // namespace tolbek_draw

#include "records/entry_text.h"

#include <QStringList>
#include <map>

#include "records/checked_row.h"

namespace records {

namespace {

// The lines after the first as key=value, each key once; the first line names the kind.
std::optional<std::map<QString, QString>> FieldsOf(const QStringList& lines) {
    std::map<QString, QString> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
        if (equals <= 0 || !fields.emplace(lines[i].left(equals), lines[i].mid(equals + 1)).second)
            return std::nullopt;
    }
    return fields;
}

std::optional<Plan> PlanOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 5 || words.size() > 6) return std::nullopt;
    const auto number = [](const QString& word) {
        return word == QLatin1String("-") ? std::nullopt : std::optional<int>(word.toInt());
    };
    Plan plan{words[0], words[1] == QLatin1String("-") ? QString() : words[1], words[2],
              number(words[3]), number(words[4])};
    if (words.size() == 6) {
        const std::optional<core::Severity> severity = core::SeverityNamed(words[5].toStdString());
        if (!severity) return std::nullopt;
        plan.severity = *severity;
    }
    return plan;
}

// The lines key.1, key.2, ... of `fields`, joined as the store keeps them.
QString NumberedOf(std::map<QString, QString>& fields, const QString& key) {
    QStringList lines;
    for (int number = 1;; ++number) {
        const auto line = fields.find(key + QLatin1Char('.') + QString::number(number));
        if (line == fields.end()) break;
        lines << line->second;
    }
    return lines.join(QLatin1Char('\n'));
}

// A plan's measure and second stage, from the lines beside its own.
void PlanLinesOf(std::map<QString, QString>& fields, std::optional<Plan>& plan) {
    if (!plan) return;
    const auto measure = fields.find(QStringLiteral("measure"));
    if (measure != fields.end()) {
        plan->measure = core::MeasureNamed(measure->second.toStdString())
                            .value_or(core::Measure::kNonconformingItems);
    }
    const auto second = fields.find(QStringLiteral("double"));
    if (second != fields.end()) SetDoubleOf(second->second, *plan);
}

Lot LotOf(std::map<QString, QString>& fields) {
    return Lot{fields[QStringLiteral("item")], fields[QStringLiteral("lot")],
               fields[QStringLiteral("inspector")]};
}

ChainRecord DrawOf(std::map<QString, QString>& f) {
    DrawRecord record;
    record.number = f[QStringLiteral("number")].toLongLong();
    Draw& draw = record.draw;
    draw.drawnAt = MomentOf(f[QStringLiteral("drawn_at")]);
    draw.lotSize = f[QStringLiteral("lot_size")].toInt();
    draw.sampleCount = f[QStringLiteral("sample_count")].toInt();
    draw.sample = SampleOf(f[QStringLiteral("sample")]);
    draw.origin = f[QStringLiteral("origin")] == OriginText(Origin::kCommandLine)
                      ? Origin::kCommandLine
                      : Origin::kInputWindow;
    draw.version = f[QStringLiteral("version")];
    draw.plan = PlanOf(f[QStringLiteral("plan")]);
    PlanLinesOf(f, draw.plan);
    draw.secondOf = f[QStringLiteral("second_of")].toLongLong();
    draw.account = f[QStringLiteral("account")];
    if (draw.plan) {
        draw.classes = ClassesOf(NumberedOf(f, QStringLiteral("class")), draw.plan->level)
                           .value_or(std::vector<ClassPlan>{});
    }
    draw.lot = LotOf(f);
    draw.resubmitted = f[QStringLiteral("resubmitted")] == QLatin1String("yes");
    record.previousHash = f[QStringLiteral("previous")];
    return record;
}

ChainRecord ResultOf(std::map<QString, QString>& f) {
    ResultRecord record;
    record.number = f[QStringLiteral("number")].toLongLong();
    Result& result = record.result;
    result.drawNumber = f[QStringLiteral("draw")].toLongLong();
    result.judgedAt = MomentOf(f[QStringLiteral("judged_at")]);
    result.nonconforming = f[QStringLiteral("nonconforming")].toInt();
    result.marked = SampleOf(f[QStringLiteral("marked")]);
    result.verdict = VerdictNamed(f[QStringLiteral("verdict")]).value_or(Verdict::kAccept);
    result.judgedBy = PlanOf(f[QStringLiteral("plan")]);
    PlanLinesOf(f, result.judgedBy);
    if (const auto first = f.find(QStringLiteral("first_count")); first != f.end())
        result.firstCount = first->second.toInt();
    result.counts =
        CountsOf(NumberedOf(f, QStringLiteral("count"))).value_or(std::vector<ClassCount>{});
    result.lot = LotOf(f);
    result.reason = f[QStringLiteral("reason")];
    result.remark = f[QStringLiteral("remark")];
    result.version = f[QStringLiteral("version")];
    result.account = f[QStringLiteral("account")];
    record.previousHash = f[QStringLiteral("previous")];
    return record;
}

ChainRecord ItemOf(std::map<QString, QString>& f) {
    ItemRecord record;
    record.number = f[QStringLiteral("number")].toLongLong();
    ItemDefinition& item = record.item;
    item.definedAt = MomentOf(f[QStringLiteral("defined_at")]);
    item.code = f[QStringLiteral("item")];
    item.name = f[QStringLiteral("name")];
    item.drawing = f[QStringLiteral("drawing")];
    item.revision = f[QStringLiteral("revision")];
    item.level = f[QStringLiteral("level")];
    item.classes =
        ItemClassesOf(NumberedOf(f, QStringLiteral("class"))).value_or(std::vector<ItemClass>{});
    item.doubleSampling = f[QStringLiteral("sampling")] == SamplingText(true);
    item.inspections = InspectionsOf(NumberedOf(f, QStringLiteral("inspection")))
                           .value_or(std::vector<InspectionItem>{});
    item.inspector = f[QStringLiteral("inspector")];
    item.reason = f[QStringLiteral("reason")];
    item.version = f[QStringLiteral("version")];
    item.account = f[QStringLiteral("account")];
    record.previousHash = f[QStringLiteral("previous")];
    return record;
}

ChainRecord SignatureOf(std::map<QString, QString>& f) {
    SignatureRecord record;
    record.number = f[QStringLiteral("number")].toLongLong();
    Signature& signature = record.signature;
    signature.signedAt = MomentOf(f[QStringLiteral("signed_at")]);
    signature.entryNumber = f[QStringLiteral("entry")].toLongLong();
    signature.entryHash = f[QStringLiteral("entry_hash")];
    signature.meaning = MeaningNamed(f[QStringLiteral("meaning")]).value_or(Meaning::kPerformed);
    signature.signer = f[QStringLiteral("signer")];
    signature.name = f[QStringLiteral("name")];
    signature.version = f[QStringLiteral("version")];
    signature.account = f[QStringLiteral("account")];
    record.previousHash = f[QStringLiteral("previous")];
    return record;
}

ChainRecord DecisionOf(std::map<QString, QString>& f) {
    DecisionRecord record;
    record.number = f[QStringLiteral("number")].toLongLong();
    SchemeDecision& decision = record.decision;
    decision.decidedAt = MomentOf(f[QStringLiteral("decided_at")]);
    decision.item = f[QStringLiteral("item")];
    decision.level = f[QStringLiteral("level")];
    decision.aql = f[QStringLiteral("aql")];
    decision.className = f[QStringLiteral("class")];
    if (const auto kind = core::DecisionNamed(f[QStringLiteral("decision")].toStdString()))
        decision.decision = *kind;
    decision.inspector = f[QStringLiteral("inspector")];
    decision.reason = f[QStringLiteral("reason")];
    decision.version = f[QStringLiteral("version")];
    decision.account = f[QStringLiteral("account")];
    record.previousHash = f[QStringLiteral("previous")];
    return record;
}

}  // namespace

std::optional<ChainRecord> EntryOfText(const QByteArray& text, const QString& hash) {
    if (!text.endsWith('\n')) return std::nullopt;
    const QStringList lines = QString::fromUtf8(text.chopped(1)).split(QLatin1Char('\n'));
    std::optional<std::map<QString, QString>> fields = FieldsOf(lines);
    if (!fields) return std::nullopt;
    std::optional<ChainRecord> entry;
    if (lines.first() == QLatin1String("tolbek record")) entry = DrawOf(*fields);
    if (lines.first() == QLatin1String("tolbek result")) entry = ResultOf(*fields);
    if (lines.first() == QLatin1String("tolbek decision")) entry = DecisionOf(*fields);
    if (lines.first() == QLatin1String("tolbek item")) entry = ItemOf(*fields);
    if (lines.first() == QLatin1String("tolbek signature")) entry = SignatureOf(*fields);
    if (!entry) return std::nullopt;
    // Read back exactly, or not at all: what does not write out the same text is not taken.
    const QByteArray written = std::visit(
        [&hash](auto& record) {
            record.hash = hash;
            return EntryText(record);
        },
        *entry);
    if (written != text) return std::nullopt;
    return entry;
}

}  // namespace records

// --define-item, --items, and the item master's plan for a draw of N alone.

#include "core/sampling_plan.h"
#include "ledger/ledger.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {
namespace {

// NAME=AQL as an item's class, or nothing after saying why not.
std::optional<records::ItemClass> ClassOf(const std::string& asked) {
    const std::size_t equals = asked.find('=');
    const std::optional<QString> name = Kept("欠点の区分", asked.substr(0, equals));
    if (!name) return std::nullopt;
    const std::optional<int> aql =
        equals == std::string::npos ? std::nullopt : core::AqlColumnOf(asked.substr(equals + 1));
    if (name->isEmpty() || !aql) {
        Tell("--class は 区分名=AQL（表の AQL）で指定します: " + asked);
        return std::nullopt;
    }
    return records::ItemClass{*name, QString::fromLatin1(core::AqlText(*aql))};
}

// NAME|TOLERANCE|INSTRUMENT as an inspection item, or nothing after saying why not.
std::optional<records::InspectionItem> InspectionOf(const std::string& asked) {
    const QStringList parts = QString::fromStdString(asked).split(QLatin1Char('|'));
    if (parts.size() > 3) {
        Tell("--inspection は 名称|規格・公差|測定器 で指定します: " + asked);
        return std::nullopt;
    }
    records::InspectionItem inspection;
    QString* fields[] = {&inspection.name, &inspection.tolerance, &inspection.instrument};
    const char* names[] = {"検査項目の名称", "検査項目の規格", "検査項目の測定器"};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<QString> kept = Kept(names[i], parts[i].toStdString());
        if (!kept) return std::nullopt;
        *fields[i] = *kept;
    }
    if (inspection.name.isEmpty()) {
        Tell("検査項目には名称が必要です: " + asked);
        return std::nullopt;
    }
    return inspection;
}

QString ClassesWritten(const records::ItemDefinition& item) {
    if (records::OfOneAql(item)) return item.classes.front().aql;
    QStringList parts;
    for (const records::ItemClass& each : item.classes)
        parts << each.name + QLatin1Char('=') + each.aql;
    return parts.join(QLatin1Char(','));
}

}  // namespace

int DefineItemCommand(const Request& request, const records::RecordStore& store) {
    records::ItemDefinition item;
    item.definedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    for (auto [field, given, into] : {std::tuple{"品目", &request.item, &item.code},
                                      std::tuple{"品名", &request.itemName, &item.name},
                                      std::tuple{"図面番号", &request.drawing, &item.drawing},
                                      std::tuple{"改訂", &request.revision, &item.revision},
                                      std::tuple{"検査者", &request.inspector, &item.inspector},
                                      std::tuple{"理由", &request.reason, &item.reason}}) {
        const std::optional<QString> kept = Kept(field, *given);
        if (!kept) return kRefused;
        *into = *kept;
    }
    const std::optional<core::InspectionLevel> level = core::LevelOf(request.level);
    if (item.code.isEmpty() || !level) {
        return Usage("--define-item には品目と検査水準（S-1 … III）が必要です",
                     "--define-item needs an item CODE and a LEVEL (S-1 ... III)");
    }
    item.level = QString::fromLatin1(core::LevelText(*level));
    if (!request.aql.empty()) {
        const std::optional<int> aql = core::AqlColumnOf(request.aql);
        if (!aql) return Usage("AQL は表の値のどれかです", "AQL is one of the table's");
        item.classes.push_back({{}, QString::fromLatin1(core::AqlText(*aql))});
    }
    for (const std::string& asked : request.classes) {
        const std::optional<records::ItemClass> each = ClassOf(asked);
        if (!each) return kUsage;
        item.classes.push_back(*each);
    }
    if (request.doubleSampling && !records::OfOneAql(item)) {
        return Fail(kRefused, QStringLiteral("2 回抜取方式は、欠点の区分を分けずに AQL を一つ"
                                             "（--aql）で定義する品目に使えます"));
    }
    for (const std::string& asked : request.inspections) {
        const std::optional<records::InspectionItem> each = InspectionOf(asked);
        if (!each) return kRefused;
        item.inspections.push_back(*each);
    }
    item.doubleSampling = request.doubleSampling;
    const records::ItemAppended appended = store.Append(item);
    if (const int status = AppendStatus(appended, QStringLiteral("品目の定義")); status != kDone)
        return status;
    Out() << appended.record->number << '\n';
    Tell(QStringLiteral("品目 %1 を記録番号 %2 に定義しました")
             .arg(item.code)
             .arg(appended.record->number));
    return kDone;
}

int ItemsCommand(const records::RecordStore& store) {
    const records::Fallible<std::vector<records::ItemRecord>> items = store.Items();
    if (!items) return Fail(kRefused, items.error());
    for (const records::ItemRecord& record : *items) {
        const records::ItemDefinition& item = record.item;
        Out() << QStringList{item.code,
                             item.name,
                             item.drawing,
                             item.revision,
                             item.level,
                             ClassesWritten(item),
                             records::SamplingText(item.doubleSampling),
                             QString::number(record.number)}
                     .join(QLatin1Char('\t'))
              << '\n';
    }
    return Flushed() ? kDone : kNotPrinted;
}

void ShowItem(const records::ItemRecord& record) {
    const records::ItemDefinition& item = record.item;
    Out() << QStringList{QStringLiteral("item"),
                         QString::number(record.number),
                         records::MomentText(item.definedAt),
                         item.code,
                         item.name,
                         item.drawing,
                         item.revision,
                         item.level,
                         records::SamplingText(item.doubleSampling),
                         item.inspector,
                         item.reason}
                 .join(QLatin1Char('\t'))
          << '\n';
    for (const records::ItemClass& each : item.classes) {
        if (records::OfOneAql(item)) {
            Out() << "aql\t" << each.aql << '\n';
        } else {
            Out() << "class\t" << each.name << '\t' << each.aql << '\n';
        }
    }
    for (const records::InspectionItem& each : item.inspections) {
        Out() << "inspection\t" << each.name << '\t' << each.tolerance << '\t' << each.instrument
              << '\n';
    }
    if (!item.account.isEmpty()) Out() << "account\t" << item.account << '\n';
    Out() << "hash\t" << record.hash << '\n';
}

int ItemPlan(Request& request) {
    records::RecordStore store(records::RecordStore::DefaultPath());
    const std::optional<QString> code = Kept("品目", request.item);
    if (!code) return kRefused;
    QString notice;
    const records::Fallible<std::optional<records::ItemRecord>> found =
        ledger::SharedItem(*code, store, notice);
    if (!notice.isEmpty()) Tell(notice);
    if (!found) return Fail(kRefused, found.error());
    if (!*found) {
        return Fail(kRefused, QStringLiteral(
                                  "品目 %1 は品目マスターにありません。--define-item で定義するか、"
                                  "--level と --aql（--class）を指定してください")
                                  .arg(*code));
    }
    const records::ItemDefinition& item = (*found)->item;
    request.level = item.level.toStdString();
    request.classes.clear();
    request.doubleSampling = item.doubleSampling && records::OfOneAql(item);
    if (records::OfOneAql(item)) {
        request.aql = item.classes.front().aql.toStdString();
        return kDone;
    }
    for (const records::ItemClass& each : item.classes)
        request.classes.push_back((each.name + QLatin1Char('=') + each.aql).toStdString());
    return kDone;
}

}  // namespace tolbek_draw

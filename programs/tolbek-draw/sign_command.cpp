// --sign: what is signed shown, the signer proved again by the system, then the signature
// recorded, bound to the entry's hash as shown.

#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"
#include "programs/tolbek-draw/platform.h"
#include "records/entry_text.h"
#include "records/plain/files.h"

namespace tolbek_draw {

namespace {

// What a signer is shown before the password is asked: the entry as a person reads it; nothing
// for an entry that no signature may sign.
std::optional<QString> Signable(const records::ChainRecord& entry) {
    if (const auto* result = std::get_if<records::ResultRecord>(&entry))
        return QStringLiteral("検査結果 ") + records::ResultSummary(*result);
    if (const auto* decision = std::get_if<records::DecisionRecord>(&entry)) {
        const records::SchemeDecision& made = decision->decision;
        return QStringLiteral("判断　%1 %2 %3　%4　%5")
            .arg(made.item, made.level, made.aql, records::DecisionLabel(made.decision),
                 made.reason);
    }
    if (const auto* item = std::get_if<records::ItemRecord>(&entry)) {
        return QStringLiteral("品目の定義　%1 %2　%3")
            .arg(item->item.code, item->item.name, item->item.reason);
    }
    return std::nullopt;
}

}  // namespace

int SignCommand(const Request& request, const records::RecordStore& store) {
    const auto entries = store.EntriesAfter(request.number - 1, 1);
    if (!entries) return Fail(kRefused, entries.error());
    if (entries->empty() || entries->front().number != request.number)
        return Fail(kRefused, QStringLiteral("記録番号 %1 の記録はありません").arg(request.number));
    const records::ChainEntry& signed_ = entries->front();
    const auto entry = records::EntryOfText(signed_.text, signed_.hash);
    const std::optional<QString> shown = entry ? Signable(*entry) : std::nullopt;
    if (!shown) {
        return Fail(kRefused, QStringLiteral("記録 %1 には署名できません。署名できるのは検査結果・"
                                             "判断・品目の定義です")
                                  .arg(request.number));
    }
    const std::optional<QString> name = Kept("署名者の氏名", request.signer);
    if (!name) return kRefused;
    records::Signature signature;
    signature.entryNumber = request.number;
    signature.entryHash = signed_.hash;
    signature.meaning =
        records::MeaningNamed(QString::fromStdString(request.meaning)).value_or(signature.meaning);
    signature.name = *name;
    const std::string login =
        request.login.empty() ? records::plain::files::Login() : request.login;
    Tell(QStringLiteral("%1 に「%2」の署名をします（%3）")
             .arg(*shown, records::MeaningLabel(signature.meaning), *name));
    std::optional<std::string> password = platform::SecretLine("パスワード（" + login + "）: ");
    if (!password) return Fail(kRefused, QStringLiteral("パスワードがありません"));
    const auto proved = records::plain::files::Reauthenticated(login, *password);
    std::fill(password->begin(), password->end(), '\0');
    if (!proved) return Fail(kRefused, QString::fromStdString(proved.error()));
    signature.signer = QString::fromStdString(*proved);
    signature.signedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const records::SignatureAppended appended = store.Append(signature);
    if (const int status = AppendStatus(appended, QStringLiteral("署名")); status != kDone)
        return status;
    Out() << appended.record->number << '\n';
    Tell(QStringLiteral("記録 %1 に %2 の「%3」の署名を記録番号 %4 に記録しました")
             .arg(request.number)
             .arg(*name, records::MeaningLabel(signature.meaning))
             .arg(appended.record->number));
    return Finished(kDone);
}

}  // namespace tolbek_draw

#include <cstdio>

#include "ledger/ledger.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/module_commands.h"
#include "programs/tolbek-draw/module_output.h"

namespace tolbek_draw {
namespace {

// The configured ledger, or nothing after saying that none is.
std::optional<ledger::Ledger> ConfiguredOrSayNone() {
    const std::optional<ledger::LedgerSettings> settings = ledger::ConfiguredLedger();
    if (!settings) {
        Tell(QStringLiteral("台帳が設定されていません（tolbek.conf の [ledger] の connection）"));
        return std::nullopt;
    }
    return ledger::Ledger(*settings);
}

}  // namespace

int LedgerSchemaCommand() {
    Out() << ledger::LedgerSchema();
    return kDone;
}

int PushCommand(const records::RecordStore& store) {
    std::optional<ledger::Ledger> ledger = ConfiguredOrSayNone();
    if (!ledger) return kRefused;
    const ledger::PushOutcome outcome = ledger->Push(store);
    Out() << outcome.sent << '\t' << outcome.unsent << '\n';
    if (!outcome.error.isEmpty()) {
        return Fail(kNotRecorded, QStringLiteral("%1 件を送り、未送信 %2 件: %3")
                                      .arg(outcome.sent)
                                      .arg(outcome.unsent)
                                      .arg(outcome.error));
    }
    Tell(QStringLiteral("%1 件を台帳に送りました（未送信 0 件）").arg(outcome.sent));
    return kDone;
}

int LedgerStatusCommand(const records::RecordStore& store) {
    std::optional<ledger::Ledger> ledger = ConfiguredOrSayNone();
    if (!ledger) return kRefused;
    const records::Fallible<ledger::LedgerStatus> read = ledger->Status(store);
    // What the station knows itself is told even where the ledger cannot be read.
    const ledger::LedgerStatus status =
        read ? *read : ledger::LocalStatus(store).value_or(ledger::LedgerStatus{});
    const QString lastPush =
        status.lastPush.isValid() ? records::MomentText(status.lastPush.toLocalTime()) : QString();
    Out() << ledger->Settings().station << '\t' << status.unsent << '\t' << status.fromStation
          << '\t' << lastPush << '\n';
    Tell(
        QStringLiteral("ステーション %1：未送信 %2 件%3")
            .arg(ledger->Settings().station)
            .arg(status.unsent)
            .arg(lastPush.isEmpty() ? QString() : QStringLiteral("、最後の送信 %1").arg(lastPush)));
    if (!read) return Fail(kRefused, read.error());
    return kDone;
}

int VerifyLedgerCommand(const records::RecordStore& store) {
    std::optional<ledger::Ledger> ledger = ConfiguredOrSayNone();
    if (!ledger) return kRefused;
    const ledger::LedgerVerification verification = ledger->Verify(store, [](qint64 read) {
        Progress(QStringLiteral("台帳を確認しています… %1 件").arg(read).toStdString());
    });
    ProgressDone();
    if (!verification.error.isEmpty()) return Fail(kRefused, verification.error);
    Out() << verification.count << '\t' << verification.unsent << '\n';
    for (const QString& line : verification.differ) Tell(line);
    for (const QString& line : verification.checkpoints) Tell(line);
    if (!verification.Holds()) {
        if (!verification.broken.isEmpty()) Tell(verification.broken);
        return kRefused;
    }
    Tell(QStringLiteral("台帳の %1 件はすべて連なっていて、このステーションの記録と一致します"
                        "（未送信 %2 件）。ステーションが署名した台帳の先頭の署名 %3 件も"
                        "成り立ちます")
             .arg(verification.count)
             .arg(verification.unsent)
             .arg(verification.signedHeads));
    return kDone;
}

}  // namespace tolbek_draw

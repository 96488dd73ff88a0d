// --push, --ledger-status and --ledger-schema: the ledger the stations share.

#include "programs/tolbek-draw/command_options.h"

namespace tolbek_draw {

void AddLedgerOptions(CLI::App& app, Request&, Commands& commands) {
    commands.push_back(std::make_unique<FlagCommand>(
        app, Command::kPush, "--push",
        Both("Send the entries the ledger lacks, and print how many were sent and how many are "
             "not yet.",
             "台帳にない記録を送り、送った件数と未送信の件数を出力します。")));
    commands.push_back(std::make_unique<FlagCommand>(
        app, Command::kLedgerStatus, "--ledger-status",
        Both("Print this station, its entries not sent yet, its entries in the ledger and when a "
             "push last reached it.",
             "ステーション名、未送信の件数、台帳にある件数、最後に送信できた日時を出力します。")));
    commands.push_back(std::make_unique<FlagCommand>(
        app, Command::kLedgerSchema, "--ledger-schema",
        Both("Print the SQL that makes the ledger on its PostgreSQL server.",
             "台帳を PostgreSQL に作る SQL を出力します。")));
}

}  // namespace tolbek_draw

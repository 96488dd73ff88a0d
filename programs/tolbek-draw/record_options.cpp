// --list, --show, --verify, --backup and the checkpoints: the commands that read the store.

#include <limits>

#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

constexpr long long kMostNumber = std::numeric_limits<long long>::max();

class ListOptions final : public CommandOptions {
public:
    explicit ListOptions(CLI::App& app) : CommandOptions(app, Command::kList, "--list") {
        Asking(app.add_option("--list", countText_,
                              Both("List the records, newest first (the newest COUNT).",
                                   "記録を新しい順に一覧にします（COUNT 件）。"))
                   ->expected(0, 1)
                   ->option_text("[COUNT]"));
    }

    bool Check(Request& request, const SharedOptions& shared) override {
        request.csv = shared.csv->count() != 0;
        if (!countText_.empty()) {
            request.newest = PlainNumberBetween(countText_, 1, kMostNumber);
            if (!request.newest) {
                Usage("--list の件数 COUNT は 1 以上の整数です", "COUNT is a whole number from 1");
                return false;
            }
        }
        return NoEntries(request);
    }

private:
    std::string countText_;
};

class ShowOptions final : public CommandOptions {
public:
    ShowOptions(CLI::App& app, Request& request) : CommandOptions(app, Command::kShow, "--show") {
        Asking(app.add_option("--show", numberText_,
                              Both("Print one record.", "記録を一つ表示します。"))
                   ->option_text("NUMBER"));
        pdf_ = Own(app.add_option("--pdf", request.file,
                                  Both("With --show: write its pages to FILE as PDF.",
                                       "--show と: 印刷するページを PDF で FILE に書きます。"))
                       ->option_text("FILE"));
    }

    bool Check(Request& request, const SharedOptions& shared) override {
        request.csv = shared.csv->count() != 0;
        if (request.csv && pdf_->count() != 0) {
            Usage("--csv と --pdf は一度にどちらか一つです", "give --csv or --pdf, not both");
            return false;
        }
        return RecordNumberOf(numberText_, "--show", request) && NoEntries(request);
    }

private:
    std::string numberText_;
    CLI::Option* pdf_;
};

class VerifyOptions final : public CommandOptions {
public:
    explicit VerifyOptions(CLI::App& app) : CommandOptions(app, Command::kVerify, "--verify") {
        Asking(Flag("--verify", Both("Check that no record was changed, deleted or reordered.",
                                     "記録の変更・削除・入れ替えがないことを確かめます。")));
        ledger_ = Own(Flag("--ledger", Both("With --verify: check the ledger's chain and this "
                                            "station's entries in it.",
                                            "--verify と: 台帳の連なりと、このステーションの"
                                            "記録との一致を確かめます。")));
    }

    bool Check(Request& request, const SharedOptions&) override {
        request.ledger = ledger_->count() != 0;
        return NoEntries(request);
    }

private:
    CLI::Option* ledger_;
};

class CheckProofOptions final : public CommandOptions {
public:
    CheckProofOptions(CLI::App& app, Request& request)
        : CommandOptions(app, Command::kCheckProof, "--check-proof") {
        Asking(app.add_option(
                      "--check-proof", request.file,
                      Both("Check the proof in FILE with the station's --key alone, no "
                           "store needed:\nprint the entry and exit 0 when it holds, 1 "
                           "when anything in it was changed.",
                           "FILE の証明を --key の公開鍵だけで確かめます（記録ファイルは不要）。"
                           "正しければ記録を出力して 0、どこかが変えられていれば 1。"))
                   ->option_text("FILE"));
    }
    bool Check(Request& request, const SharedOptions& shared) override {
        if (shared.key->count() == 0) {
            Usage("--check-proof には --key でステーションの公開鍵を指定してください",
                  "--check-proof needs the station's public --key");
            return false;
        }
        return NoEntries(request);
    }
};

}  // namespace

void AddRecordOptions(CLI::App& app, Request& request, Commands& commands) {
    commands.push_back(std::make_unique<FlagCommand>(
        app, Command::kStationKey, "--station-key",
        Both("Print the station's public key, which checks its checkpoints.",
             "ステーションの公開鍵（チェックポイントを確かめる鍵）を出力します。")));
    commands.push_back(std::make_unique<FlagCommand>(
        app, Command::kCheckpoint, "--checkpoint",
        Both("Print a signed checkpoint of the chain: its size and the root of its Merkle tree.",
             "記録の鎖の署名付きチェックポイント（件数とマークル木の根）を出力します。")));
    commands.push_back(std::make_unique<ValueCommand>(
        app, Command::kVerifyCheckpoint, "--verify-checkpoint",
        Both("Say whether the chain today extends the checkpoint in FILE: exit 0 when it\n"
             "does, 1 when an entry before it was changed, removed or reordered, or its\n"
             "signature does not hold.",
             "今の記録の鎖が FILE のチェックポイントを含むかを確かめます（含めば 0、その前の"
             "記録の変更・削除・並べ替えや署名の不一致は 1）。"),
        ValueCommand::Value::kFile));
    commands.push_back(std::make_unique<ValueCommand>(
        app, Command::kProve, "--prove",
        Both("Print a proof that the entry NUMBER is in the chain: its text, its inclusion\n"
             "path and a signed checkpoint.",
             "記録 NUMBER が鎖にあることの証明（記録の内容、包含証明の経路、署名付き"
             "チェックポイント）を出力します。"),
        ValueCommand::Value::kRecord));
    commands.push_back(std::make_unique<ValueCommand>(
        app, Command::kProveConsistency, "--prove-consistency",
        Both("Print a proof that the chain today extends the older checkpoint in FILE: the\n"
             "consistency path, that checkpoint and a new one, for --check-proof.",
             "今の鎖が FILE の古いチェックポイントを伸ばしただけであることの証明（一貫性の"
             "経路、古いチェックポイントと新しいもの）を出力します。--check-proof で確かめます。"),
        ValueCommand::Value::kFile));
    commands.push_back(std::make_unique<CheckProofOptions>(app, request));
    commands.push_back(std::make_unique<ListOptions>(app));
    commands.push_back(std::make_unique<ShowOptions>(app, request));
    commands.push_back(std::make_unique<VerifyOptions>(app));
    commands.push_back(std::make_unique<ValueCommand>(
        app, Command::kBackup, "--backup",
        Both("Write a consistent copy of the store to FILE, and print the\n"
             "newest record's number and hash.",
             "記録ファイルの一貫した写しを FILE に書き、最新の記録の番号とハッシュを出力します。"),
        ValueCommand::Value::kFile));
}

}  // namespace tolbek_draw

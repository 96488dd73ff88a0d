// --sign RECORD: a result, a decision or an item's definition signed by a person who proves who
// they are again with their password.

#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

class SignOptions final : public CommandOptions {
public:
    SignOptions(CLI::App& app, Request& request) : CommandOptions(app, Command::kSign, "--sign") {
        Asking(app.add_option("--sign", numberText_,
                              Both("Sign the result, decision or item definition RECORD, after "
                                   "the password of\nthe signer's account, and print the "
                                   "signature's record number.",
                                   "検査結果・判断・品目の定義 RECORD に、署名者のアカウントの"
                                   "パスワードを確かめてから署名し、署名の記録番号を出力します。"))
                   ->option_text("RECORD"));
        meaning_ = Own(
            app.add_option("--meaning", request.meaning,
                           Both("With --sign: what the signature means: 実施 "
                                "(performed), 確認 (checked)\nor 承認 (approved).",
                                "--sign と: 署名の意味（実施・確認・承認）。"))
                ->check(CLI::IsMember({"実施", "確認", "承認", "performed", "checked", "approved"}))
                ->option_text("実施|確認|承認"));
        signer_ = Own(app.add_option("--signer", request.signer,
                                     Both("With --sign: the signer's printed name.",
                                          "--sign と: 署名者の氏名。"))
                          ->option_text("NAME"));
        Own(app.add_option("--login", request.login,
                           Both("With --sign: the account that signs, proved by its password; "
                                "this session's\nby default.",
                                "--sign と: 署名するアカウント（パスワードで確かめます）。既定は"
                                "ログイン中のアカウント。"))
                ->option_text("LOGIN"));
    }

    bool Check(Request& request, const SharedOptions&) override {
        if (!RecordNumberOf(numberText_, "--sign", request)) return false;
        if (meaning_->count() == 0 || signer_->count() == 0) {
            Usage("--sign には --meaning（実施・確認・承認）と --signer（氏名）が必要です",
                  "--sign needs --meaning (実施, 確認 or 承認) and --signer (the printed name)");
            return false;
        }
        return NoEntries(request);
    }

private:
    std::string numberText_;
    CLI::Option* meaning_;
    CLI::Option* signer_;
};

}  // namespace

void AddSignOptions(CLI::App& app, Request& request, Commands& commands) {
    commands.push_back(std::make_unique<SignOptions>(app, request));
}

}  // namespace tolbek_draw

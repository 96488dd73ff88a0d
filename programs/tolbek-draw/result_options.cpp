// --result RECORD: an inspection's result of a draw recorded.

#include <limits>

#include "core/entries.h"
#include "core/names.h"
#include "core/verdict.h"
#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

class ResultOptions final : public CommandOptions {
public:
    ResultOptions(CLI::App& app, Request& request)
        : CommandOptions(app, Command::kResult, "--result") {
        Asking(app.add_option("--result", numberText_,
                              Both("Record the inspection result of the draw RECORD, and print:\n"
                                   "record, d, Ac, Re, verdict.",
                                   "抽出 RECORD の検査結果を記録し、記録番号、不適合品数、Ac、Re"
                                   "、判定を出力します。"))
                   ->option_text("RECORD"));
        nonconforming_ = Own(app.add_option("--nonconforming", nonconformingText_,
                                            Both("With --result: the nonconforming items, 12,345.",
                                                 "--result と: 不適合品の番号。"))
                                 ->option_text("LIST"));
        count_ = Own(app.add_option("--count", countText_,
                                    Both("With --result: the count d of nonconforming items.",
                                         "--result と: 不適合品数 d。"))
                         ->option_text("D"));
        Own(app.add_option("--verdict", request.verdict,
                           Both("With --result, for a draw without a plan: the inspector's own "
                                "verdict.",
                                "--result と（抜取方式のない抽出）: 判定者の判断。"))
                ->check(CLI::IsMember(core::Names(core::kVerdicts, core::VerdictName)))
                ->option_text(core::Words(core::kVerdicts, core::VerdictName, "|")));
        Own(app.add_option("--remark", request.remark,
                           Both("With --result: a remark.", "--result と: 備考。"))
                ->option_text("TEXT"));
    }

    bool Check(Request& request, const SharedOptions&) override {
        const auto number =
            PlainNumberBetween(numberText_, 1, std::numeric_limits<long long>::max());
        if (!number) {
            Usage("--result には抽出の記録番号（1 以上の整数）を指定してください",
                  "--result takes the RECORD number of a draw");
            return false;
        }
        request.number = *number;
        if (nonconforming_->count() + count_->count() != 1) {
            Usage("--nonconforming か --count のどちらか一つを指定してください",
                  "give --nonconforming or --count, one of them");
            return false;
        }
        if (nonconforming_->count() != 0) request.nonconforming = nonconformingText_;
        if (count_->count() != 0) {
            const auto count = PlainNumberBetween(countText_, 0, core::kMaxLotSize);
            if (!count) {
                Usage("--count は 0 以上の整数です", "--count takes a whole number from 0");
                return false;
            }
            request.count = static_cast<int>(*count);
        }
        return NoEntries(request);
    }

private:
    std::string numberText_;
    std::string nonconformingText_;
    std::string countText_;
    CLI::Option* nonconforming_;
    CLI::Option* count_;
};

}  // namespace

void AddResultOptions(CLI::App& app, Request& request, Commands& commands) {
    commands.push_back(std::make_unique<ResultOptions>(app, request));
}

}  // namespace tolbek_draw

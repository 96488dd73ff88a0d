// --result RECORD: an inspection's result of a draw recorded.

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
                                    Both("With --result: the count d of nonconforming items "
                                         "(or nonconformities);\nof a lot with classes, each "
                                         "class's, NAME=D,NAME=D.",
                                         "--result と: 不適合品数 d。区分のあるロットは区分ごとに "
                                         "区分名=数,区分名=数。"))
                         ->option_text("D|NAME=D,..."));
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
        if (!DrawNumberOf(numberText_, "--result", request)) return false;
        if (nonconforming_->count() + count_->count() != 1) {
            Usage("--nonconforming か --count のどちらか一つを指定してください",
                  "give --nonconforming or --count, one of them");
            return false;
        }
        if (nonconforming_->count() != 0) request.nonconforming = nonconformingText_;
        if (count_->count() != 0 && countText_.find('=') != std::string::npos) {
            return ClassCounts(request) && NoEntries(request);
        }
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
    // NAME=D,NAME=D: a lot's count of each class of defect.
    bool ClassCounts(Request& request) const {
        for (std::size_t start = 0; start <= countText_.size();) {
            const std::size_t end = std::min(countText_.find(',', start), countText_.size());
            const std::string part = countText_.substr(start, end - start);
            const std::size_t equals = part.find('=');
            const auto count =
                equals == std::string::npos
                    ? std::nullopt
                    : PlainNumberBetween(part.substr(equals + 1), 0, core::kMaxLotSize);
            if (!count || equals == 0) {
                Usage(
                    "区分ごとの --count は 区分名=数 をコンマで区切って指定します（重欠点=0,"
                    "軽欠点=4）",
                    "--count of classes takes NAME=D separated by commas, A=0,B=4");
                return false;
            }
            request.classCounts.emplace_back(part.substr(0, equals), static_cast<int>(*count));
            start = end + 1;
        }
        return true;
    }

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

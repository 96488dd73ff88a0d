// N n, or N alone with --level and --aql: a draw, printed and recorded; --second-sample RECORD:
// the second sample of a draw under a double plan.

#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

class DrawOptions final : public CommandOptions {
public:
    DrawOptions(CLI::App& app, Request& request)
        : CommandOptions(app, Command::kDraw, "a draw (N n)") {
        app.add_option("N n", request.arguments,
                       Both("The lot size and the sample count.", "検査数と抜き取り数。"))
            ->option_text(" ");
        columns_ = Own(app.add_option("--columns", columnsText_,
                                      Both("Print the numbers K to a line, tab-separated.",
                                           "番号を 1 行に K 個ずつ、タブ区切りで出力します。"))
                           ->option_text("K"));
        noRecord_ =
            Own(Flag("--no-record", Both("Draw without recording.", "記録せずに抽出します。")));
        resubmitted_ = Own(
            Flag("--resubmitted", Both("With a draw: the lot is resubmitted, and does not count "
                                       "toward switching.",
                                       "抽出と: 再提出ロット（切替えに数えない）。")));
    }

    // What no other command is asked for is a draw.
    bool Asked() const override { return false; }

    bool Check(Request& request, const SharedOptions& shared) override {
        request.record = noRecord_->count() == 0;
        request.resubmitted = resubmitted_->count() != 0;
        const bool byPlan = shared.level->count() != 0;
        if (shared.severity->count() != 0 && !byPlan && request.arguments.size() != 1) {
            Usage("--severity は --level と --aql の抽出と使います",
                  "--severity goes with a draw by --level and --aql");
            return false;
        }
        const bool byClasses = shared.classes->count() != 0;
        if (byClasses && (!byPlan || shared.aql->count() != 0)) {
            Usage("--class は --level の抽出と使い、AQL は区分ごとに 区分名=AQL で指定します",
                  "--class goes with a draw by --level, each class with its own AQL, NAME=AQL");
            return false;
        }
        if (shared.doubleSampling->count() != 0 && (byClasses || shared.aql->count() == 0)) {
            Usage("--double は --level と --aql の抽出と使います（欠点の区分とは使えません）",
                  "--double goes with a draw by --level and --aql, without classes");
            return false;
        }
        if (!byClasses && shared.level->count() != shared.aql->count()) {
            Usage("--level と --aql は一緒に指定します", "--level and --aql go together");
            return false;
        }
        if (shared.measure->count() != 0 && !byPlan) {
            Usage("--measure は --level の抽出と使います", "--measure goes with a draw by --level");
            return false;
        }
        if (byPlan && request.arguments.size() != 1) {
            Usage("抜取方式で抜き取るときは、ロットの大きさ N だけを指定してください",
                  "with --level and --aql, give the lot size N alone");
            return false;
        }
        // N alone of a defined item: its level and classes come from the item master.
        const bool byItem = !byPlan && request.arguments.size() == 1 && shared.item->count() != 0;
        if (!byPlan && !byItem && request.arguments.size() != 2) {
            Usage("検査数 N と抜き取り数 n を指定してください",
                  "give the lot size N and the sample count n");
            return false;
        }
        if (columns_->count() != 0) {
            const auto columns = PlainNumberBetween(columnsText_, 1, 1000);
            if (!columns) {
                Usage("--columns には 1 から 1000 までの整数を指定してください",
                      "--columns takes a whole number from 1 to 1000");
                return false;
            }
            request.columns = static_cast<int>(*columns);
        }
        return true;
    }

private:
    std::string columnsText_;
    CLI::Option* columns_;
    CLI::Option* noRecord_;
    CLI::Option* resubmitted_;
};

}  // namespace

void AddDrawOptions(CLI::App& app, Request& request, Commands& commands) {
    commands.push_back(std::make_unique<DrawOptions>(app, request));
    commands.push_back(std::make_unique<ValueCommand>(
        app, Command::kSecondSample, "--second-sample",
        Both("Draw and record the second sample of the draw RECORD under its double plan,\n"
             "from the items its first sample left, once its result asks for one.",
             "2 回抜取方式の抽出 RECORD の第 2 サンプルを、第 1 サンプルの残りから"
             "抜き取って記録します（検査結果が第 2 サンプルを求めたとき）。"),
        ValueCommand::Value::kDraw));
}

}  // namespace tolbek_draw

// --plan N LEVEL [AQL] and --oc N LEVEL AQL: a sampling plan, and its OC curve.

#include "programs/tolbek-draw/command_options.h"

namespace tolbek_draw {
void AddPlanOptions(CLI::App& app, Request&, Commands& commands) {
    commands.push_back(std::make_unique<ArgumentsCommand>(
        app, Command::kPlan, "--plan",
        Both("Print the sampling plan of a lot of N items at an inspection LEVEL and an AQL\n"
             "(JIS Z 9015-1 / ISO 2859-1): code letter, letter used, sample size,\nAc, Re, 100%.",
             "抜取方式を表示します: サンプル文字、使う文字、サンプルの大きさ、Ac、Re、全数検査。"),
        2, 3, "N LEVEL [AQL]"));
    commands.push_back(std::make_unique<ArgumentsCommand>(
        app, Command::kOc, "--oc",
        Both("Print the plan's operating characteristic: percent nonconforming p and Pa.",
             "抜取方式の OC 曲線を出力します: 不適合品率 p（%）と合格の確率 Pa。"),
        3, 3, "N LEVEL AQL"));
}

}  // namespace tolbek_draw

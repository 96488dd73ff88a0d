// --scheme ITEM LEVEL AQL and --decide: where a series stands, and a person's decision on it.

#include "core/names.h"
#include "core/switching.h"
#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

class DecideOptions final : public CommandOptions {
public:
    DecideOptions(CLI::App& app, Request& request)
        : CommandOptions(app, Command::kDecide, "--decide") {
        Asking(app.add_option("--decide", request.decision,
                              Both("Record a decision on the series of --item, --level and "
                                   "--aql:\nreduced inspection, back to normal, resume after a "
                                   "discontinuation, or tighten.\nNeeds --inspector and "
                                   "--reason.",
                                   "--item・--level・--aql の系列について、ゆるい検査への移行、"
                                   "なみ検査へ戻す、検査停止からの再開、きつい検査の指定を記録し"
                                   "ます。"))
                   ->check(CLI::IsMember(core::Names(core::kDecisions, core::DecisionName)))
                   ->option_text(core::Words(core::kDecisions, core::DecisionName, "|")));
    }

    bool Check(Request& request, const SharedOptions& shared) override {
        for (const CLI::Option* needed :
             {shared.item, shared.level, shared.aql, shared.inspector, shared.reason}) {
            if (needed->count() != 0) continue;
            Usage("--decide には --item、--level、--aql、--inspector、--reason が必要です",
                  "--decide needs --item, --level, --aql, --inspector and --reason");
            return false;
        }
        return NoEntries(request);
    }
};

}  // namespace

void AddSchemeOptions(CLI::App& app, Request& request, Commands& commands) {
    commands.push_back(std::make_unique<ArgumentsCommand>(
        app, Command::kScheme, "--scheme",
        Both("Print where a series of lots stands under the switching rules:\nseverity, score, "
             "lots counted, reason; then the lots that decided it.",
             "ロットの系列の切替えの状態を出力します: 厳しさ、切替えスコア、数えたロット数、理由"
             "、そして決め手のロット。"),
        3, 3, "ITEM LEVEL AQL"));
    commands.push_back(std::make_unique<DecideOptions>(app, request));
}

}  // namespace tolbek_draw

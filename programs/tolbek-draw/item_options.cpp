// --define-item CODE and --items: the item master, whose items a draw of N alone takes its plan
// from.

#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

class DefineItemOptions final : public CommandOptions {
public:
    DefineItemOptions(CLI::App& app, Request& request)
        : CommandOptions(app, Command::kDefineItem, "--define-item") {
        Asking(app.add_option("--define-item", code_,
                              Both("Define the item CODE in the item master, or change it:\n"
                                   "with --level, --aql or a --class NAME=AQL for each class of "
                                   "defect, --inspector and --reason.",
                                   "品目 CODE を品目マスターに定義（変更）します。--level、--aql "
                                   "か区分ごとの --class 区分名=AQL、--inspector、--reason が"
                                   "必要です。"))
                   ->option_text("CODE"));
        Own(app.add_option("--name", request.itemName,
                           Both("With --define-item: the item's name.", "--define-item と: 品名。"))
                ->option_text("TEXT"));
        Own(app.add_option(
                   "--drawing", request.drawing,
                   Both("With --define-item: the drawing number.", "--define-item と: 図面番号。"))
                ->option_text("TEXT"));
        Own(app.add_option("--revision", request.revision,
                           Both("With --define-item: the drawing's revision.",
                                "--define-item と: 図面の改訂。"))
                ->option_text("TEXT"));
        Own(app.add_option("--inspection", request.inspections,
                           Both("With --define-item: an inspection item of the sheet, "
                                "NAME|TOLERANCE|INSTRUMENT.",
                                "--define-item と: 検査項目（名称|規格・公差|測定器）。"))
                ->option_text("NAME|TOLERANCE|INSTRUMENT"));
    }

    bool Check(Request& request, const SharedOptions& shared) override {
        request.item = code_;
        for (const CLI::Option* needed : {shared.level, shared.inspector, shared.reason}) {
            if (needed->count() != 0) continue;
            Usage("--define-item には --level、--aql か --class、--inspector、--reason が必要です",
                  "--define-item needs --level, --aql or --class, --inspector and --reason");
            return false;
        }
        if ((shared.aql->count() != 0) == (shared.classes->count() != 0)) {
            Usage(
                "--define-item には、ロットの AQL（--aql）か、欠点の区分ごとの AQL（--class）の"
                "どちらかを指定します",
                "--define-item takes the lot's AQL (--aql) or an AQL for each class (--class)");
            return false;
        }
        return NoEntries(request);
    }

private:
    std::string code_;
};

}  // namespace

void AddItemOptions(CLI::App& app, Request& request, Commands& commands) {
    commands.push_back(std::make_unique<DefineItemOptions>(app, request));
    commands.push_back(
        std::make_unique<FlagCommand>(app, Command::kItems, "--items",
                                      Both("Print the item master: each item's newest definition.",
                                           "品目マスターを出力します（品目ごとに最新の定義）。")));
}

}  // namespace tolbek_draw

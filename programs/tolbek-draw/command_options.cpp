#include "programs/tolbek-draw/command_options.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>

#include "core/names.h"
#include "core/sampling_plan.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {

namespace {

CLI::Option* Text(CLI::App& app, const char* name, std::string& into, const char* english,
                  const char* japanese) {
    return app.add_option(name, into, Both(english, japanese))->option_text("TEXT");
}

}  // namespace

std::string Both(std::string_view english, std::string_view japanese) {
    return std::string(english) + '\n' + std::string(japanese);
}

std::optional<long long> PlainNumberBetween(std::string_view text, long long least,
                                            long long most) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

namespace {

bool NumberOf(const std::string& text, const std::string& option, Request& request, bool ofDraw) {
    const auto number = PlainNumberBetween(text, 1, std::numeric_limits<long long>::max());
    if (!number) {
        Usage(option + (ofDraw ? " には抽出の記録番号" : " には記録番号") +
                  "（1 以上の整数）を指定してください",
              option + (ofDraw ? " takes the RECORD number of a draw" : " takes a record NUMBER"));
        return false;
    }
    request.number = *number;
    return true;
}

}  // namespace

bool DrawNumberOf(const std::string& text, const std::string& option, Request& request) {
    return NumberOf(text, option, request, true);
}

bool RecordNumberOf(const std::string& text, const std::string& option, Request& request) {
    return NumberOf(text, option, request, false);
}

SharedOptions::SharedOptions(CLI::App& app, Request& request)
    : level(app.add_option("--level", request.level,
                           Both("With --aql: draw the plan's sample size from a lot of N, and "
                                "record the plan.",
                                "--aql と: ロット N から抜取方式のサンプルの大きさを抜き取り、"
                                "方式を記録します。"))
                ->option_text("LEVEL")),
      aql(app.add_option("--aql", request.aql, Both("The AQL of --level.", "--level の AQL。"))
              ->option_text("AQL")),
      severity(app.add_option("--severity", request.severity,
                              Both("With --plan, --oc or a draw by --level: the plan of normal,\n"
                                   "tightened or reduced inspection (a draw of an --item: its "
                                   "series' own).",
                                   "--plan、--oc、--level の抽出と: なみ・きつい・ゆるい検査の"
                                   "方式（--item の抽出は系列の状態から）。"))
                   ->check(CLI::IsMember(core::Names(core::kSeverities, core::SeverityName)))
                   ->option_text(core::Words(core::kSeverities, core::SeverityName, "|"))),
      measure(app.add_option("--measure", request.measure,
                             Both("With --plan or --oc: the lot's quality in nonconforming items "
                                  "or in\nnonconformities per 100 items (an AQL above 10 is "
                                  "of the second).",
                                  "--plan、--oc と: 品質の表し方。不適合品率（items）か 100 "
                                  "アイテム当たり不適合数（nonconformities）。"))
                  ->check(CLI::IsMember(core::Names(core::kMeasures, core::MeasureName)))
                  ->option_text(core::Words(core::kMeasures, core::MeasureName, "|"))),
      doubleSampling(app.add_flag("--double", request.doubleSampling,
                                  Both("With --plan or --oc: the double sampling plan; with a "
                                       "draw by --level and --aql, its first sample;\nwith "
                                       "--define-item of one --aql: the item is inspected so.",
                                       "--plan、--oc と: 2 回抜取方式。--level と --aql の抽出"
                                       "と: その第 1 サンプル。--aql の --define-item と: 品目を "
                                       "2 回抜取方式で検査します。"))),
      classes(app.add_option("--class", request.classes,
                             Both("With a draw by --level: a class of defect and its AQL, "
                                  "NAME=AQL, once for each class;\nwith --scheme or --decide: "
                                  "the class of the series, NAME.",
                                  "--level の抽出と: 欠点の区分とその AQL（区分名=AQL、区分ごと"
                                  "に）。--scheme、--decide と: 系列の区分名。"))
                  ->option_text("NAME[=AQL]")),
      item(Text(app, "--item", request.item, "With a draw, --result or --decide: the lot's item.",
                "抽出、--result または --decide と: 品目。")),
      lot(Text(app, "--lot", request.lot, "With a draw or --result: the lot number.",
               "抽出または --result と: ロット番号。")),
      inspector(Text(app, "--inspector", request.inspector,
                     "With a draw, --result or --decide: the inspector.",
                     "抽出、--result または --decide と: 検査者。")),
      reason(Text(app, "--reason", request.reason,
                  "With --result: why it corrects an earlier result; with --decide: why.",
                  "--result と: 訂正理由。--decide と: 理由。")),
      csv(app.add_flag("--csv")->description(
          Both("With --show: the record as CSV; with --list: one row a lot.",
               "--show と: 記録を CSV で。--list と: ロットの一覧を CSV で。"))),
      key(app.add_option("--key", request.key,
                         Both("With --verify-checkpoint or --check-proof: the station's public "
                              "key\n(--station-key); with --verify-checkpoint this station's own "
                              "by default.",
                              "--verify-checkpoint、--check-proof と: ステーションの公開鍵"
                              "（--station-key の値）。--verify-checkpoint では既定はこの"
                              "ステーションの鍵。"))
              ->option_text("KEY")) {}

bool SharedOptions::Fit(Command command) const {
    using enum Command;
    const auto with = [command](const CLI::Option* option, std::initializer_list<Command> commands,
                                std::string_view which) {
        if (option->count() == 0 ||
            std::find(commands.begin(), commands.end(), command) != commands.end())
            return true;
        const std::string name = option->get_name();
        Usage(name + " は " + std::string(which) + " と使います",
              name + " goes with " + std::string(which));
        return false;
    };
    return with(level, {kDraw, kDecide, kDefineItem}, "a draw, --decide or --define-item") &&
           with(aql, {kDraw, kDecide, kDefineItem}, "a draw, --decide or --define-item") &&
           with(severity, {kDraw, kPlan, kOc}, "--plan, --oc or a draw") &&
           with(measure, {kDraw, kPlan, kOc}, "a draw, --plan or --oc") &&
           with(doubleSampling, {kDraw, kPlan, kOc, kDefineItem},
                "a draw, --plan, --oc or --define-item") &&
           with(classes, {kDraw, kScheme, kDecide, kDefineItem},
                "a draw, --scheme, --decide or --define-item") &&
           with(item, {kDraw, kResult, kDecide}, "a draw, --result or --decide") &&
           with(lot, {kDraw, kResult}, "a draw or --result") &&
           with(inspector, {kDraw, kResult, kDecide, kDefineItem},
                "a draw, --result, --decide or --define-item") &&
           with(reason, {kResult, kDecide, kDefineItem}, "--result, --decide or --define-item") &&
           with(csv, {kShow, kList}, "--show or --list") &&
           with(key, {kVerifyCheckpoint, kCheckProof}, "--verify-checkpoint or --check-proof");
}

bool SharedOptions::OneClassName(Command command, const Request& request) const {
    if (command != Command::kScheme && command != Command::kDecide) return true;
    if (request.classes.size() <= 1 &&
        (request.classes.empty() || request.classes.front().find('=') == std::string::npos)) {
        return true;
    }
    Usage("--scheme と --decide の --class は区分名一つです（AQL は系列の AQL）",
          "--class with --scheme or --decide is one class NAME (the AQL is the series')");
    return false;
}

const CLI::Option* CommandOptions::Stray() const {
    const auto given = std::find_if(own_.begin(), own_.end(),
                                    [](const CLI::Option* option) { return option->count() != 0; });
    return given == own_.end() ? nullptr : *given;
}

CLI::Option* CommandOptions::Own(CLI::Option* option) {
    own_.push_back(option);
    return option;
}

CLI::Option* CommandOptions::Flag(const std::string& name, const std::string& description) {
    return app_.add_flag(name)->description(description);
}

bool CommandOptions::NoEntries(Request& request, const std::vector<std::string>& own) const {
    if (request.arguments.size() == own.size()) return true;
    const std::string& extra = request.arguments.back();
    Usage(name_ + " に余分な引数があります: " + extra,
          "unexpected argument for " + name_ + ": " + extra);
    return false;
}

ArgumentsCommand::ArgumentsCommand(CLI::App& app, Command command, const std::string& name,
                                   const std::string& description, int least, int most,
                                   const std::string& form)
    : CommandOptions(app, command, name) {
    Asking(app.add_option(name, arguments_, description)->expected(least, most)->option_text(form));
}

bool ArgumentsCommand::Check(Request& request, const SharedOptions&) {
    request.arguments.insert(request.arguments.begin(), arguments_.begin(), arguments_.end());
    return NoEntries(request, arguments_);
}

ValueCommand::ValueCommand(CLI::App& app, Command command, const std::string& name,
                           const std::string& description, Value value)
    : CommandOptions(app, command, name), value_(value) {
    static constexpr const char* kForms[] = {"FILE", "NUMBER", "RECORD"};
    Asking(app.add_option(name, text_, description)->option_text(kForms[static_cast<int>(value)]));
}

bool ValueCommand::Check(Request& request, const SharedOptions&) {
    switch (value_) {
        case Value::kFile:
            request.file = text_;
            break;
        case Value::kRecord:
            if (!RecordNumberOf(text_, Name(), request)) return false;
            break;
        case Value::kDraw:
            if (!DrawNumberOf(text_, Name(), request)) return false;
            break;
    }
    return NoEntries(request);
}

}  // namespace tolbek_draw

#include "programs/tolbek-draw/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>
#include <string_view>

#include "core/entries.h"
#include "core/switching.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

// A whole number from `least` to `most`, in plain digits, or nothing.
std::optional<long long> PlainNumberBetween(std::string_view text, long long least,
                                            long long most) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// The names of `values`, each as `name` spells it, with `separator` between them and `last`
// before the last: "reduce|normal|resume|tighten", "normal, tightened or reduced".
template <typename Value, std::size_t kCount>
std::string Words(const Value (&values)[kCount], std::string_view (*name)(Value),
                  std::string_view separator, std::string_view last) {
    std::string words;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i > 0) words.append(i + 1 == kCount ? last : separator);
        words.append(name(values[i]));
    }
    return words;
}

std::string SeverityWords(std::string_view separator, std::string_view last) {
    return Words(core::kSeverities, core::SeverityName, separator, last);
}

std::string DecisionWords(std::string_view separator, std::string_view last) {
    return Words(core::kDecisions, core::DecisionName, separator, last);
}

// Each option's words in English, then in Japanese on a line of its own.
std::string Both(std::string_view english, std::string_view japanese) {
    return std::string(english) + '\n' + std::string(japanese);
}

class CommandLine {
public:
    CommandLine() : app_(Both(kWhat, kWhatInJapanese), "tolbek-draw") {
        app_.allow_extras();  // told in both languages below, not in CLI11's words
        app_.set_version_flag("--version", std::string("tolbek-draw ") + TOLBEK_VERSION,
                              Both("Print the version.", "版を表示します。"));
        app_.set_help_flag("-h,--help", Both("Print this help.", "この説明を表示します。"));
        app_.get_formatter()->column_width(26);
        app_.footer(kExitStatus);
        app_.add_option("N n", request_.arguments,
                        Both("The lot size and the sample count.", "検査数と抜き取り数。"))
            ->option_text(" ");
        columns_ = app_.add_option("--columns", columnsText_,
                                   Both("Print the numbers K to a line, tab-separated.",
                                        "番号を 1 行に K 個ずつ、タブ区切りで出力します。"))
                       ->option_text("K");
        noRecord_ = Flag("--no-record", Both("Draw without recording.", "記録せずに抽出します。"));
        list_ = app_.add_option("--list", listText_,
                                Both("List the records, newest first (the newest COUNT).",
                                     "記録を新しい順に一覧にします（COUNT 件）。"))
                    ->expected(0, 1)
                    ->option_text("[COUNT]");
        show_ = app_.add_option("--show", showText_,
                                Both("Print one record.", "記録を一つ表示します。"))
                    ->option_text("NUMBER");
        csv_ = Flag("--csv", Both("With --show: the record as CSV; with --list: one row a lot.",
                                  "--show と: 記録を CSV で。--list と: ロットの一覧を CSV で。"));
        pdf_ = app_.add_option("--pdf", request_.file,
                               Both("With --show: write its pages to FILE as PDF.",
                                    "--show と: 印刷するページを PDF で FILE に書きます。"))
                   ->option_text("FILE");
        verify_ = Flag("--verify", Both("Check that no record was changed, deleted or reordered.",
                                        "記録の変更・削除・入れ替えがないことを確かめます。"));
        backup_ =
            app_.add_option("--backup", request_.file,
                            Both("Write a consistent copy of the store to FILE, and print the\n"
                                 "newest record's number and hash.",
                                 "記録ファイルの一貫した写しを FILE に書き、最新の記録の番号と"
                                 "ハッシュを出力します。"))
                ->option_text("FILE");
        plan_ =
            app_.add_option("--plan", planArguments_,
                            Both("Print the sampling plan of a lot of N items at an "
                                 "inspection LEVEL and an AQL\n(JIS Z 9015-1 / ISO 2859-1): code "
                                 "letter, letter used, sample size,\nAc, Re, 100%.",
                                 "抜取方式を表示します: サンプル文字、使う文字、サンプルの"
                                 "大きさ、Ac、Re、全数検査。"))
                ->expected(2, 3)
                ->option_text("N LEVEL [AQL]");
        AddSchemeOptions();
        AddLotAndResultOptions();
    }

    std::variant<Request, Printout, WrongUsage> Read(int argc, char* argv[]) {
        try {
            app_.parse(argc, argv);
        } catch (const CLI::CallForHelp&) {
            return Printout{app_.help()};
        } catch (const CLI::CallForVersion& version) {
            return Printout{version.what() + std::string("\n")};
        } catch (const CLI::ParseError& error) {
            Usage("コマンドラインの書き方が違います", error.what());
            return WrongUsage{};
        }
        if (!Check()) return WrongUsage{};
        return request_;
    }

private:
    static constexpr const char* kWhat =
        "Draws n distinct numbers from 1..N for a sampling inspection and records the draw.";
    static constexpr const char* kWhatInJapanese =
        "抜き取り検査の番号を 1〜N から重複なく n 個選び、記録します。";
    static constexpr const char* kExitStatus =
        "Exit status / 終了状態: 0 done / 完了, 1 refused / 拒否, 2 usage / 使い方の誤り, "
        "3 not recorded / 記録されず,\n4 standard output not written / 標準出力に書けず.";

    // The switching rules' side: severities, a series' state, the OC curve, a person's decisions.
    void AddSchemeOptions() {
        severity_ = app_.add_option("--severity", request_.severity,
                                    Both("With --plan, --oc or a draw by --level: the plan of "
                                         "normal,\ntightened or reduced inspection (a draw of "
                                         "an --item: its series' own).",
                                         "--plan、--oc、--level の抽出と: なみ・きつい・ゆるい"
                                         "検査の方式（--item の抽出は系列の状態から）。"))
                        ->option_text(SeverityWords("|", "|"));
        oc_ = app_.add_option("--oc", ocArguments_,
                              Both("Print the plan's operating characteristic: percent "
                                   "nonconforming p and Pa.",
                                   "抜取方式の OC 曲線を出力します: 不適合品率 p（%）と合格の確率 "
                                   "Pa。"))
                  ->expected(3)
                  ->option_text("N LEVEL AQL");
        scheme_ =
            app_.add_option("--scheme", schemeArguments_,
                            Both("Print where a series of lots stands under the switching "
                                 "rules:\nseverity, score, lots counted, reason; then the "
                                 "lots that decided it.",
                                 "ロットの系列の切替えの状態を出力します: 厳しさ、切替えスコア"
                                 "、数えたロット数、理由、そして決め手のロット。"))
                ->expected(3)
                ->option_text("ITEM LEVEL AQL");
        decide_ =
            app_.add_option(
                    "--decide", request_.decision,
                    Both("Record a decision on the series of --item, --level and "
                         "--aql:\nreduced inspection, back to normal, resume "
                         "after a discontinuation, or tighten.\nNeeds --inspector and "
                         "--reason.",
                         "--item・--level・--aql の系列について、ゆるい検査への移行、"
                         "なみ検査へ戻す、検査停止からの再開、きつい検査の指定を記録します。"))
                ->option_text(DecisionWords("|", "|"));
        push_ =
            Flag("--push", Both("Send the entries the ledger lacks, and print how many were "
                                "sent and how many are not yet.",
                                "台帳にない記録を送り、送った件数と未送信の件数を出力します。"));
        ledgerStatus_ = Flag("--ledger-status",
                             Both("Print this station, its entries not sent yet, its entries in "
                                  "the ledger and when a push last reached it.",
                                  "ステーション名、未送信の件数、台帳にある件数、最後に送信できた"
                                  "日時を出力します。"));
        ledgerSchema_ = Flag("--ledger-schema",
                             Both("Print the SQL that makes the ledger on its PostgreSQL server.",
                                  "台帳を PostgreSQL に作る SQL を出力します。"));
        ledger_ = Flag("--ledger", Both("With --verify: check the ledger's chain and this "
                                        "station's entries in it.",
                                        "--verify と: 台帳の連なりと、このステーションの記録との"
                                        "一致を確かめます。"));
        resubmitted_ = Flag("--resubmitted", Both("With a draw: the lot is resubmitted, and does "
                                                  "not count toward switching.",
                                                  "抽出と: 再提出ロット（切替えに数えない）。"));
    }

    // A lot's texts, and an inspection's result.
    void AddLotAndResultOptions() {
        level_ = app_.add_option("--level", request_.level,
                                 Both("With --aql: draw the plan's sample size from a lot of N, "
                                      "and record the plan.",
                                      "--aql と: ロット N から抜取方式のサンプルの大きさを抜き"
                                      "取り、方式を記録します。"))
                     ->option_text("LEVEL");
        aql_ =
            app_.add_option("--aql", request_.aql, Both("The AQL of --level.", "--level の AQL。"))
                ->option_text("AQL");
        const auto text = [&](const char* name, std::string& into, const char* english,
                              const char* japanese) {
            return app_.add_option(name, into, Both(english, japanese))->option_text("TEXT");
        };
        item_ = text("--item", request_.item, "With a draw or --result: the lot's item.",
                     "抽出または --result と: 品目。");
        lot_ = text("--lot", request_.lot, "With a draw or --result: the lot number.",
                    "抽出または --result と: ロット番号。");
        inspector_ =
            text("--inspector", request_.inspector, "With a draw or --result: the inspector.",
                 "抽出または --result と: 検査者。");
        result_ = app_.add_option("--result", resultText_,
                                  Both("Record the inspection result of the draw RECORD, and "
                                       "print:\nrecord, d, Ac, Re, verdict.",
                                       "抽出 RECORD の検査結果を記録し、記録番号、不適合品数、"
                                       "Ac、Re、判定を出力します。"))
                      ->option_text("RECORD");
        nonconforming_ = app_.add_option("--nonconforming", nonconformingText_,
                                         Both("With --result: the nonconforming items, 12,345.",
                                              "--result と: 不適合品の番号。"))
                             ->option_text("LIST");
        count_ = app_.add_option("--count", countText_,
                                 Both("With --result: the count d of nonconforming items.",
                                      "--result と: 不適合品数 d。"))
                     ->option_text("D");
        verdict_ = app_.add_option("--verdict", request_.verdict,
                                   Both("With --result, for a draw without a plan: the "
                                        "inspector's own verdict.",
                                        "--result と（抜取方式のない抽出）: 判定者の判断。"))
                       ->option_text("accept|reject");
        reason_ =
            text("--reason", request_.reason, "With --result: why it corrects an earlier result.",
                 "--result と: 訂正理由。");
        remark_ =
            text("--remark", request_.remark, "With --result: a remark.", "--result と: 備考。");
    }

    CLI::Option* Flag(const std::string& name, const std::string& description) {
        return app_.add_flag(name)->description(description);
    }

    // The command asked for, and the rest of the line fits it.
    bool Check() {
        for (const std::string& extra : app_.remaining()) {
            if (extra == "--") continue;  // CLI11 leaves the separator itself among the extras
            if (extra.starts_with('-')) {
                Usage("知らないオプションです: " + extra, "unknown option: " + extra);
            } else {
                Usage("余分な引数です: " + extra, "unexpected argument: " + extra);
            }
            return false;
        }
        const std::pair<CLI::Option*, Command> commands[] = {
            {plan_, Command::kPlan},
            {list_, Command::kList},
            {show_, Command::kShow},
            {verify_, Command::kVerify},
            {backup_, Command::kBackup},
            {result_, Command::kResult},
            {oc_, Command::kOc},
            {scheme_, Command::kScheme},
            {decide_, Command::kDecide},
            {push_, Command::kPush},
            {ledgerStatus_, Command::kLedgerStatus},
            {ledgerSchema_, Command::kLedgerSchema},
        };
        const CLI::Option* given = nullptr;
        for (const auto& [option, command] : commands) {
            if (option->count() == 0) continue;
            if (given != nullptr) {
                Usage(
                    "コマンドは一度に一つです: " + given->get_name() + " と " + option->get_name(),
                    "one command at a time: " + given->get_name() + " and " + option->get_name());
                return false;
            }
            given = option;
            request_.command = command;
        }
        return OptionsFit() && ValuesHold();
    }

    // Each option goes with its command only.
    bool OptionsFit() {
        const auto with = [&](CLI::Option* option, std::initializer_list<Command> commands,
                              std::string_view which) {
            if (option->count() == 0 ||
                std::find(commands.begin(), commands.end(), request_.command) != commands.end()) {
                return true;
            }
            const std::string name = option->get_name();
            Usage(name + " は " + std::string(which) + " と使います",
                  name + " goes with " + std::string(which));
            return false;
        };
        constexpr auto kDraw = Command::kDraw;
        constexpr auto kResult = Command::kResult;
        constexpr auto kDecide = Command::kDecide;
        const char* draw = "a draw (N n)";
        const char* result = "--result";
        return with(columns_, {kDraw}, draw) && with(noRecord_, {kDraw}, draw) &&
               with(resubmitted_, {kDraw}, draw) && with(ledger_, {Command::kVerify}, "--verify") &&
               with(level_, {kDraw, kDecide}, "a draw or --decide") &&
               with(aql_, {kDraw, kDecide}, "a draw or --decide") &&
               with(severity_, {kDraw, Command::kPlan, Command::kOc}, "--plan, --oc or a draw") &&
               with(item_, {kDraw, kResult, kDecide}, "a draw, --result or --decide") &&
               with(lot_, {kDraw, kResult}, "a draw or --result") &&
               with(inspector_, {kDraw, kResult, kDecide}, "a draw, --result or --decide") &&
               with(nonconforming_, {kResult}, result) && with(count_, {kResult}, result) &&
               with(verdict_, {kResult}, result) &&
               with(reason_, {kResult, kDecide}, "--result or --decide") &&
               with(remark_, {kResult}, result) &&
               with(csv_, {Command::kShow, Command::kList}, "--show or --list") &&
               with(pdf_, {Command::kShow}, "--show");
    }

    bool ValuesHold() {
        if (csv_->count() != 0 && pdf_->count() != 0) {
            Usage("--csv と --pdf は一度にどちらか一つです", "give --csv or --pdf, not both");
            return false;
        }
        request_.record = noRecord_->count() == 0;
        request_.csv = csv_->count() != 0;
        request_.resubmitted = resubmitted_->count() != 0;
        request_.ledger = ledger_->count() != 0;
        if (severity_->count() != 0 && !core::SeverityNamed(request_.severity)) {
            Usage("--severity は " + SeverityWords("、", "、") + " のどれかです",
                  "--severity is " + SeverityWords(", ", " or "));
            return false;
        }
        if (severity_->count() != 0 && request_.command == Command::kDraw && level_->count() == 0) {
            Usage("--severity は --level と --aql の抽出と使います",
                  "--severity goes with a draw by --level and --aql");
            return false;
        }
        switch (request_.command) {
            case Command::kDraw:
                if (level_->count() != aql_->count()) {
                    Usage("--level と --aql は一緒に指定します", "--level and --aql go together");
                    return false;
                }
                if (level_->count() != 0 && request_.arguments.size() != 1) {
                    Usage("抜取方式で抜き取るときは、ロットの大きさ N だけを指定してください",
                          "with --level and --aql, give the lot size N alone");
                    return false;
                }
                if (level_->count() == 0 && request_.arguments.size() != 2) {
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
                    request_.columns = static_cast<int>(*columns);
                }
                return true;
            case Command::kPlan:
                request_.arguments.insert(request_.arguments.begin(), planArguments_.begin(),
                                          planArguments_.end());
                return NoEntries("--plan", planArguments_);
            case Command::kOc:
                request_.arguments.insert(request_.arguments.begin(), ocArguments_.begin(),
                                          ocArguments_.end());
                return NoEntries("--oc", ocArguments_);
            case Command::kScheme:
                request_.arguments.insert(request_.arguments.begin(), schemeArguments_.begin(),
                                          schemeArguments_.end());
                return NoEntries("--scheme", schemeArguments_);
            case Command::kDecide:
                if (!core::DecisionNamed(request_.decision)) {
                    Usage("--decide は " + DecisionWords("、", "、") + " のどれかです",
                          "--decide is " + DecisionWords(", ", " or "));
                    return false;
                }
                if (item_->count() == 0 || level_->count() == 0 || aql_->count() == 0 ||
                    inspector_->count() == 0 || reason_->count() == 0) {
                    Usage("--decide には --item、--level、--aql、--inspector、--reason が必要です",
                          "--decide needs --item, --level, --aql, --inspector and --reason");
                    return false;
                }
                return NoEntries("--decide");
            case Command::kList:
                if (!listText_.empty()) {
                    request_.newest =
                        PlainNumberBetween(listText_, 1, std::numeric_limits<long long>::max());
                    if (!request_.newest) {
                        Usage("--list の件数 COUNT は 1 以上の整数です",
                              "COUNT is a whole number from 1");
                        return false;
                    }
                }
                return NoEntries("--list");
            case Command::kShow: {
                const auto number =
                    PlainNumberBetween(showText_, 1, std::numeric_limits<long long>::max());
                if (!number) {
                    Usage("--show には記録番号（1 以上の整数）を指定してください",
                          "--show takes a record NUMBER");
                    return false;
                }
                request_.number = *number;
                return NoEntries("--show");
            }
            case Command::kVerify:
                return NoEntries("--verify");
            case Command::kPush:
                return NoEntries("--push");
            case Command::kLedgerStatus:
                return NoEntries("--ledger-status");
            case Command::kLedgerSchema:
                return NoEntries("--ledger-schema");
            case Command::kBackup:
                return NoEntries("--backup");
            case Command::kResult: {
                const auto number =
                    PlainNumberBetween(resultText_, 1, std::numeric_limits<long long>::max());
                if (!number) {
                    Usage("--result には抽出の記録番号（1 以上の整数）を指定してください",
                          "--result takes the RECORD number of a draw");
                    return false;
                }
                request_.number = *number;
                if (nonconforming_->count() + count_->count() != 1) {
                    Usage("--nonconforming か --count のどちらか一つを指定してください",
                          "give --nonconforming or --count, one of them");
                    return false;
                }
                if (nonconforming_->count() != 0) request_.nonconforming = nonconformingText_;
                if (count_->count() != 0) {
                    const auto count = PlainNumberBetween(countText_, 0, core::kMaxLotSize);
                    if (!count) {
                        Usage("--count は 0 以上の整数です", "--count takes a whole number from 0");
                        return false;
                    }
                    request_.count = static_cast<int>(*count);
                }
                if (verdict_->count() != 0 && request_.verdict != "accept" &&
                    request_.verdict != "reject") {
                    Usage("--verdict は accept か reject です", "--verdict is accept or reject");
                    return false;
                }
                return NoEntries("--result");
            }
        }
        return true;
    }

    // A command that takes no N n: the positionals were meant for something else. `own` are
    // the command's own arguments, which stand among them.
    bool NoEntries(const std::string& command, const std::vector<std::string>& own = {}) {
        if (request_.arguments.size() == own.size()) return true;
        const std::string& extra = request_.arguments.back();
        Usage(command + " に余分な引数があります: " + extra,
              "unexpected argument for " + command + ": " + extra);
        return false;
    }

    CLI::App app_;
    Request request_;
    std::string columnsText_;
    std::string listText_;
    std::string showText_;
    std::string resultText_;
    std::string nonconformingText_;
    std::string countText_;
    std::vector<std::string> planArguments_;
    std::vector<std::string> ocArguments_;
    std::vector<std::string> schemeArguments_;
    CLI::Option* severity_ = nullptr;
    CLI::Option* oc_ = nullptr;
    CLI::Option* scheme_ = nullptr;
    CLI::Option* decide_ = nullptr;
    CLI::Option* resubmitted_ = nullptr;
    CLI::Option* push_ = nullptr;
    CLI::Option* ledgerStatus_ = nullptr;
    CLI::Option* ledgerSchema_ = nullptr;
    CLI::Option* ledger_ = nullptr;
    CLI::Option* columns_ = nullptr;
    CLI::Option* noRecord_ = nullptr;
    CLI::Option* list_ = nullptr;
    CLI::Option* show_ = nullptr;
    CLI::Option* csv_ = nullptr;
    CLI::Option* pdf_ = nullptr;
    CLI::Option* verify_ = nullptr;
    CLI::Option* backup_ = nullptr;
    CLI::Option* plan_ = nullptr;
    CLI::Option* level_ = nullptr;
    CLI::Option* aql_ = nullptr;
    CLI::Option* item_ = nullptr;
    CLI::Option* lot_ = nullptr;
    CLI::Option* inspector_ = nullptr;
    CLI::Option* result_ = nullptr;
    CLI::Option* nonconforming_ = nullptr;
    CLI::Option* count_ = nullptr;
    CLI::Option* verdict_ = nullptr;
    CLI::Option* reason_ = nullptr;
    CLI::Option* remark_ = nullptr;
};

}  // namespace

std::variant<Request, Printout, WrongUsage> ReadCommandLine(int argc, char* argv[]) {
    return CommandLine().Read(argc, argv);
}

}  // namespace tolbek_draw

#include "programs/tolbek-draw/command_line.h"

#include <CLI/CLI.hpp>

#include "programs/tolbek-draw/command_options.h"
#include "programs/tolbek-draw/messages.h"

namespace tolbek_draw {
namespace {

constexpr const char* kWhat =
    "Draws n distinct numbers from 1..N for a sampling inspection and records the draw.";
constexpr const char* kWhatInJapanese =
    "抜き取り検査の番号を 1〜N から重複なく n 個選び、記録します。";
constexpr const char* kExitStatus =
    "Exit status / 終了状態: 0 done / 完了, 1 refused / 拒否, 2 usage / 使い方の誤り, "
    "3 not recorded / 記録されず,\n4 standard output not written / 標準出力に書けず.";

// What the parser found wrong, said first in Japanese; its own English follows. CLI11 names the
// option before a colon.
std::string InJapanese(const CLI::ParseError& error) {
    const std::string what = error.what();
    const std::size_t colon = what.find(':');
    const std::string option = what.starts_with("--") && colon != std::string::npos
                                   ? what.substr(0, colon)
                                   : std::string();
    if (option.empty()) return "コマンドラインの書き方が違います";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr)
        return option + " に渡す値の数が違います";
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr)
        return option + " の値が使えません";
    return option + " の書き方が違います";
}

class CommandLine final {
public:
    CommandLine()
        : app_(Both(kWhat, kWhatInJapanese), "tolbek-draw"), shared_(Prepared(), request_) {
        for (const auto add :
             {AddDrawOptions, AddPlanOptions, AddRecordOptions, AddResultOptions, AddSchemeOptions,
              AddLedgerOptions, AddItemOptions, AddSignOptions}) {
            add(app_, request_, commands_);
        }
    }

    std::variant<Request, Printout, WrongUsage> Read(int argc, char* argv[]) {
        try {
            app_.parse(argc, argv);
        } catch (const CLI::CallForHelp&) {
            return Printout{app_.help()};
        } catch (const CLI::CallForVersion& version) {
            return Printout{version.what() + std::string("\n")};
        } catch (const CLI::ParseError& error) {
            Usage(InJapanese(error), error.what());
            return WrongUsage{};
        }
        CommandOptions* asked = Asked();
        if (asked == nullptr || !Fits(*asked)) return WrongUsage{};
        request_.command = asked->Which();
        if (!asked->Check(request_, shared_)) return WrongUsage{};
        return request_;
    }

private:
    CLI::App& Prepared() {
        app_.allow_extras();  // told in both languages below, not in CLI11's words
        app_.set_version_flag("--version", std::string("tolbek-draw ") + TOLBEK_VERSION,
                              Both("Print the version.", "版を表示します。"));
        app_.set_help_flag("-h,--help", Both("Print this help.", "この説明を表示します。"));
        app_.get_formatter()->column_width(26);
        app_.footer(kExitStatus);
        return app_;
    }

    // The one command the line asks for, a draw where it names none; nothing after saying why,
    // where it has what no command takes or names two.
    CommandOptions* Asked() {
        for (const std::string& extra : app_.remaining()) {
            if (extra == "--") continue;  // CLI11 leaves the separator itself among the extras
            if (extra.starts_with('-')) {
                Usage("知らないオプションです: " + extra, "unknown option: " + extra);
            } else {
                Usage("余分な引数です: " + extra, "unexpected argument: " + extra);
            }
            return nullptr;
        }
        CommandOptions* asked = nullptr;
        for (const auto& command : commands_) {
            if (!command->Asked()) continue;
            if (asked != nullptr) {
                Usage("コマンドは一度に一つです: " + asked->Name() + " と " + command->Name(),
                      "one command at a time: " + asked->Name() + " and " + command->Name());
                return nullptr;
            }
            asked = command.get();
        }
        return asked != nullptr ? asked : commands_.front().get();
    }

    // Each option given goes with the command asked for.
    bool Fits(const CommandOptions& asked) const {
        for (const auto& command : commands_) {
            const CLI::Option* stray = command.get() == &asked ? nullptr : command->Stray();
            if (stray == nullptr) continue;
            const std::string name = stray->get_name();
            Usage(name + " は " + command->Name() + " と使います",
                  name + " goes with " + command->Name());
            return false;
        }
        return shared_.Fit(asked.Which()) && shared_.OneClassName(asked.Which(), request_);
    }

    CLI::App app_;
    Request request_;
    SharedOptions shared_;
    Commands commands_;  // the draw first
};

}  // namespace

std::variant<Request, Printout, WrongUsage> ReadCommandLine(int argc, char* argv[]) {
    return CommandLine().Read(argc, argv);
}

}  // namespace tolbek_draw

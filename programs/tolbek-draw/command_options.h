#pragma once

// What each command of tolbek-draw reads from the command line: its own options, added to the
// one parser, and their values checked once the line is parsed. The options several commands
// take (a lot's texts, a plan's level and AQL) are SharedOptions; command_line.cpp keeps the
// dispatch and one command at a time.

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/tolbek-draw/request.h"

namespace tolbek_draw {

// Each option's words in English, then in Japanese on a line of its own.
std::string Both(std::string_view english, std::string_view japanese);

// A whole number from `least` to `most`, in plain digits, or nothing.
std::optional<long long> PlainNumberBetween(std::string_view text, long long least, long long most);
// The record number of a draw `option` names, into `request`; false after saying it is none.
bool DrawNumberOf(const std::string& text, const std::string& option, Request& request);
// The same of a record of any kind.
bool RecordNumberOf(const std::string& text, const std::string& option, Request& request);

// The options more than one command takes, each with the commands it goes with.
struct SharedOptions {
    explicit SharedOptions(CLI::App& app, Request& request);
    // Each given one goes with `command`; false after saying which does not.
    bool Fit(Command command) const;
    // --scheme and --decide name one class at most; false after saying so.
    bool OneClassName(Command command, const Request& request) const;

    CLI::Option* level;
    CLI::Option* aql;
    CLI::Option* severity;
    CLI::Option* measure;
    CLI::Option* doubleSampling;
    CLI::Option* classes;
    CLI::Option* item;
    CLI::Option* lot;
    CLI::Option* inspector;
    CLI::Option* reason;
    CLI::Option* csv;
    CLI::Option* key;
};

class CommandOptions {
public:
    CommandOptions(CLI::App& app, Command command, std::string name)
        : app_(app), command_(command), name_(std::move(name)) {}
    virtual ~CommandOptions() = default;
    CommandOptions(const CommandOptions&) = delete;
    CommandOptions& operator=(const CommandOptions&) = delete;

    Command Which() const { return command_; }
    // Whether the line asks for this command.
    virtual bool Asked() const { return asking_ != nullptr && asking_->count() != 0; }
    const std::string& Name() const { return name_; }
    // The first option of this command's own that is given, where another command is asked for.
    const CLI::Option* Stray() const;
    // The request completed from this command's options, and checked; false after saying why not.
    virtual bool Check(Request& request, const SharedOptions& shared) = 0;

protected:
    // The option that asks for the command, and one more of its own.
    CLI::Option* Asking(CLI::Option* option) { return asking_ = option; }
    CLI::Option* Own(CLI::Option* option);
    CLI::Option* Flag(const std::string& name, const std::string& description);
    // A command that takes no N n: the positionals were meant for something else. `own` are the
    // command's own arguments, which stand among them.
    bool NoEntries(Request& request, const std::vector<std::string>& own = {}) const;
    CLI::App& app_;

private:
    Command command_;
    std::string name_;  // as a person names it: "--list", "a draw (N n)"
    CLI::Option* asking_ = nullptr;
    std::vector<CLI::Option*> own_;
};

// A command asked for by an option of its own arguments (--plan N LEVEL [AQL]), which go first
// among the positionals.
class ArgumentsCommand final : public CommandOptions {
public:
    ArgumentsCommand(CLI::App& app, Command command, const std::string& name,
                     const std::string& description, int least, int most, const std::string& form);
    bool Check(Request& request, const SharedOptions& shared) override;

private:
    std::vector<std::string> arguments_;
};

// A command asked for by a flag, with no options of its own.
class FlagCommand final : public CommandOptions {
public:
    FlagCommand(CLI::App& app, Command command, const std::string& name,
                const std::string& description)
        : CommandOptions(app, command, name) {
        Asking(Flag(name, description));
    }

    bool Check(Request& request, const SharedOptions&) override { return NoEntries(request); }
};

// A command asked for by an option of one value: a FILE, or the number of a record or a draw.
class ValueCommand final : public CommandOptions {
public:
    enum class Value { kFile, kRecord, kDraw };
    ValueCommand(CLI::App& app, Command command, const std::string& name,
                 const std::string& description, Value value);
    bool Check(Request& request, const SharedOptions& shared) override;

private:
    Value value_;
    std::string text_;
};

using Commands = std::vector<std::unique_ptr<CommandOptions>>;

// Each command family adds its commands' options to `app`, reading into `request`.
void AddDrawOptions(CLI::App& app, Request& request, Commands& commands);
void AddPlanOptions(CLI::App& app, Request& request, Commands& commands);
void AddRecordOptions(CLI::App& app, Request& request, Commands& commands);
void AddResultOptions(CLI::App& app, Request& request, Commands& commands);
void AddSchemeOptions(CLI::App& app, Request& request, Commands& commands);
void AddLedgerOptions(CLI::App& app, Request& request, Commands& commands);
void AddItemOptions(CLI::App& app, Request& request, Commands& commands);
void AddSignOptions(CLI::App& app, Request& request, Commands& commands);

}  // namespace tolbek_draw

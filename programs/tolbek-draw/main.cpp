// tolbek-draw: draws, records and lists from the command line with the input window's rules.
//
// A draw and a sampling plan need only the core; Qt and the record store come in a module loaded
// when the draw is recorded or the records are read, so that a draw starts as fast as a shell's
// own tools. Exit statuses: messages.h.

#include <cstdio>
#include <string>
#include <vector>

#include "programs/tolbek-draw/command_line.h"
#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/modules.h"
#include "programs/tolbek-draw/platform.h"

using namespace tolbek_draw;

int main(int argc, char* argv[]) {
    // A draw printed to a closed standard output would be lost: nothing is drawn.
    if (!platform::PrepareStreams()) {
        Tell("標準出力が閉じているため、何もしません");
        return kNotPrinted;
    }
    std::vector<std::string> arguments = platform::Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const auto read = ReadCommandLine(static_cast<int>(arguments.size()), pointers.data());
    if (std::holds_alternative<WrongUsage>(read)) return kUsage;
    if (const auto* printout = std::get_if<Printout>(&read)) {
        std::fputs(printout->text.c_str(), stdout);
        return Flushed() ? kDone : kNotPrinted;
    }
    const Request& request = std::get<Request>(read);
    switch (request.command) {
        case Command::kDraw:
            return DrawCommand(request);
        case Command::kPlan:
            return PlanCommand(request);
        case Command::kOc:
            return OcCommand(request);
        default: {
            const TolbekRecordsRun run = RecordsEntry(
                request.file.empty() || request.command != Command::kShow ? Module::kRecords
                                                                          : Module::kPdf);
            return run == nullptr ? kRefused : run(&request, nullptr, false);
        }
    }
}

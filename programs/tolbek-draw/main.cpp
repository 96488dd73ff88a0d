// tolbek-draw: draws, records and lists from the command line with the input window's rules.
//
// A draw and a sampling plan need only the core; Qt and the record store come in a module loaded
// when the draw is recorded or the records are read, so that a draw starts as fast as a shell's
// own tools. Exit statuses: messages.h.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "programs/tolbek-draw/command_line.h"
#include "programs/tolbek-draw/commands.h"
#include "programs/tolbek-draw/messages.h"
#include "programs/tolbek-draw/modules.h"

using namespace tolbek_draw;

int main(int argc, char* argv[]) {
    // A closed standard output would hand its descriptor to the next file opened, and a draw
    // printed there would be lost: nothing is drawn.
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        Tell("標準出力が閉じているため、何もしません");
        return kNotPrinted;
    }
    const auto read = ReadCommandLine(argc, argv);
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

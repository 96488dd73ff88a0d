#pragma once

// tolbek-draw's command line: every command and option, read by one parser.

#include <string>
#include <variant>

#include "programs/tolbek-draw/request.h"

namespace tolbek_draw {

// Help or the version for standard output; nothing to do beyond printing it.
struct Printout {
    std::string text;
};
// A usage error, already told on standard error.
struct WrongUsage {};

std::variant<Request, Printout, WrongUsage> ReadCommandLine(int argc, char* argv[]);

}  // namespace tolbek_draw

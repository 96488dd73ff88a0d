#pragma once

// A command of tolbek-draw as its command line asks for it, read once by the program and handed
// as it is to the module that carries it out.

#include <optional>
#include <string>
#include <vector>

namespace tolbek_draw {

enum class Command { kDraw, kPlan, kList, kShow, kVerify, kBackup };

struct Request {
    Command command = Command::kDraw;
    std::vector<std::string> arguments;  // N n of a draw; N LEVEL [AQL] of --plan
    int columns = 1;
    bool record = true;
    long long number = 0;            // --show
    std::optional<long long> count;  // --list: the newest COUNT, or all
    bool csv = false;
    std::string file;  // --pdf, --backup
};

}  // namespace tolbek_draw

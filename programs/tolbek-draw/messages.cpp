#include "programs/tolbek-draw/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace tolbek_draw {

void Tell(std::string_view message) {
    std::string line = "tolbek-draw: ";
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int Usage(std::string_view japanese, std::string_view english) {
    Tell(japanese);
    Tell(english);
    Tell("使い方は 'tolbek-draw --help' で見られます。Try 'tolbek-draw --help'.");
    return kUsage;
}

bool Flushed() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    TellNotWritten();
    return false;
}

void TellNotWritten() {
    Tell(std::string("標準出力に書き込めません: ") + std::strerror(errno));
}

}  // namespace tolbek_draw

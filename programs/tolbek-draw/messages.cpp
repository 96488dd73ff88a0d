#include "programs/tolbek-draw/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "programs/tolbek-draw/platform.h"

namespace tolbek_draw {

void Tell(std::string_view message) {
    std::string line = "tolbek-draw: ";
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Progress(std::string_view message) {
    if (!platform::IsTerminal(stderr)) return;
    std::string line = "\rtolbek-draw: ";
    line.append(message).append("\x1b[K");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void ProgressDone() {
    if (platform::IsTerminal(stderr)) std::fputs("\r\x1b[K", stderr);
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

int DrawRecorded(bool printed, long long number) {
    if (printed) return kDone;
    const std::string shown = std::to_string(number);
    Tell("番号は出力できませんでしたが、記録番号 " + shown +
         " に記録しました。tolbek-draw --show " + shown + " で見られます");
    return kNotPrinted;
}

int DrawNotRecorded(bool printed, std::string_view why, bool refused) {
    Tell(std::string("この抽出は記録されませんでした: ").append(why));
    if (refused) return kRefused;
    if (!printed) Tell("番号も出力できなかったため、どこにも残っていません");
    return printed ? kNotRecorded : kNotPrinted;
}

}  // namespace tolbek_draw

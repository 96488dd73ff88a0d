#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "programs/tolbek-draw/platform.h"

namespace tolbek_draw::platform {

std::vector<std::string> Arguments(int argc, char* argv[]) {
    return {argv, argv + argc};
}

bool PrepareStreams() {
    return ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream));
}

std::optional<std::string> SecretLine(const std::string& prompt) {
    termios shown{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &shown) == 0;
    if (terminal) {
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        termios hidden = shown;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

core::Expected<std::string> ProgramFolder() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return core::Unexpected{std::string("/proc/self/exe: ") + std::strerror(errno)};
    std::string folder(self, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder;
}

std::string ModuleFile(const std::string& name) {
    return name + ".so";
}

core::Expected<void> Present(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) return core::Unexpected{std::string(std::strerror(errno))};
    return {};
}

core::Expected<void*> ModuleEntry(const std::string& path, const char* symbol) {
    void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) return core::Unexpected{std::string(dlerror())};
    return dlsym(loaded, symbol);
}

}  // namespace tolbek_draw::platform

#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "programs/tolbek-draw/platform.h"

namespace tolbek_draw::platform {

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    return wide;
}

std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? Utf8(text) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
}

// A console's output code page turned to UTF-8 while the program runs.
class Utf8Console final {
public:
    Utf8Console() : saved_(GetConsoleOutputCP()) {
        if (saved_ != 0 && saved_ != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console() {
        if (saved_ != 0 && saved_ != CP_UTF8) SetConsoleOutputCP(saved_);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    const UINT saved_;
};

}  // namespace

std::vector<std::string> Arguments(int argc, char* argv[]) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool PrepareStreams() {
    if (_get_osfhandle(_fileno(stdout)) < 0) return false;
    // The same bytes as on Linux: a PDF or CSV on standard output takes no carriage returns.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        DWORD mode = 0;
        if (GetConsoleMode(handle, &mode))
            SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    // The console's own code page (932 on a Japanese PC) comes back when the program ends.
    static const Utf8Console console;
    return true;
}

bool IsTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode);
}

std::optional<std::string> SecretLine(const std::string& prompt) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD shown = 0;
    if (!GetConsoleMode(input, &shown)) {
        std::string line;
        int c = 0;
        while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        if (c == EOF && line.empty()) return std::nullopt;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    SetConsoleMode(input, shown & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::wstring typed;
    wchar_t c = 0;
    DWORD read = 0;
    while (ReadConsoleW(input, &c, 1, &read, nullptr) && read == 1 && c != L'\n') {
        if (c != L'\r') typed.push_back(c);
    }
    SetConsoleMode(input, shown);
    std::fputs("\n", stderr);
    std::string line = Utf8(typed.c_str());
    SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
    return line;
}

core::Expected<std::string> ProgramFolder() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) return core::Unexpected{"GetModuleFileName: " + Reason(GetLastError())};
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    std::string folder = Utf8(self.c_str());
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder;
}

std::string ModuleFile(const std::string& name) {
    return name + ".dll";
}

core::Expected<void> Present(const std::string& path) {
    if (GetFileAttributesW(Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        return core::Unexpected{Reason(GetLastError())};
    return {};
}

core::Expected<void*> ModuleEntry(const std::string& path, const char* symbol) {
    // The libraries a module needs are looked for beside it first, as beside the program.
    HMODULE loaded = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loaded == nullptr) return core::Unexpected{Reason(GetLastError())};
    return reinterpret_cast<void*>(GetProcAddress(loaded, symbol));
}

}  // namespace tolbek_draw::platform

#pragma once

// What tolbek-draw needs of its operating system: its command line and console in UTF-8, its
// standard streams, its own folder and its modules. One source for POSIX, one for Windows.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"

namespace tolbek_draw::platform {

// The arguments in UTF-8. Windows hands `argv` over in the ANSI code page, which cannot hold
// every name an inspector types, so there they are read from the wide command line.
std::vector<std::string> Arguments(int argc, char* argv[]);

// Standard output is open and writes bytes as they are; a console shows UTF-8 and the
// terminal's control sequences until the program ends. False where standard output is closed:
// its descriptor would go to the next file opened, and what is printed would be lost.
bool PrepareStreams();

bool IsTerminal(std::FILE* stream);

// A line typed at the terminal after `prompt` without showing it, or read from standard input
// where that is no terminal; nothing at the end of the input.
std::optional<std::string> SecretLine(const std::string& prompt);

// The folder this program was started from, ending in a separator.
core::Expected<std::string> ProgramFolder();

// The module's file name: "name.so", "name.dll".
std::string ModuleFile(const std::string& name);

// Whether a file is at `path`; else why not.
core::Expected<void> Present(const std::string& path);

// The entry `symbol` of the module at `path`, loaded for good; fails saying why.
core::Expected<void*> ModuleEntry(const std::string& path, const char* symbol);

}  // namespace tolbek_draw::platform

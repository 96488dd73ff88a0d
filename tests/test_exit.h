#pragma once

// How a test program ends once GoogleTest has given its verdict.

#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#endif

namespace tests {

// Under Wine a process whose other threads have ended at times never finishes its exit (seen in
// one run in three of the suites that start threads, the DLLs' teardown waiting): there the
// verdict given ends the process at once.
inline int Finished(int status) {
#ifdef _WIN32
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    return status;
}

}  // namespace tests

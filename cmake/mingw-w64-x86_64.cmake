# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix-thread compilers, for
# std::thread), its programs run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TOLBEK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Wine's 64-bit loader itself (the wrapper asks for a 32-bit Wine this machine lacks); the DLLs
# of the MinGW runtime and the cross-built libraries are found through WINEPATH, which
# scripts/windows.sh sets.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# The C++ runtime stays one DLL that Qt's DLLs and the programs share (libstdc++-6.dll and its
# two companions), installed beside them.

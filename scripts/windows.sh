#!/usr/bin/env bash
# Builds Tolbek for 64-bit Windows on this Debian machine and runs its tests under Wine.
#   scripts/windows.sh
# Every library comes from Debian: the MinGW-w64 toolchain and Wine as packages, SQLite, Qt and
# GoogleTest built from Debian's sources. The libraries are built once into a cache outside the
# repository, keyed by their versions and the toolchain file, and reused on the next run:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tolbek-windows/KEY/
# So far the core and its tests build and run; the rest of the tool follows.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$(pwd)
scripts/setup.sh windows

# Debian's source packages, from the mirrors the machine already uses for its packages.
source_entries() {
    grep -rlsE '^(Types: .*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ >/dev/null
}
if ! source_entries; then
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo[@]}" tee /etc/apt/sources.list.d/tolbek-deb-src.sources >/dev/null
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/tolbek-deb-src.list >/dev/null
    fi
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q
fi

# Raised whenever build_libraries below changes what it builds.
recipe=1
version_of() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1; }
qt_version=$(version_of qt6-base)
sqlite_version=$(version_of sqlite3)
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
toolchain="$repository/cmake/mingw-w64-x86_64.cmake"
key=$(printf '%s\n' "$recipe" "$qt_version" "$sqlite_version" "$gtest_version" \
    "$compiler_version" "$(sha256sum "$toolchain" | cut -c1-64)" | sha256sum | cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tolbek-windows/$key"
prefix="$cache/prefix"
jobs=$(nproc)

export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
runtime="/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-gcc-posix -dumpversion)"
export WINEPATH="$runtime;/usr/x86_64-w64-mingw32/lib;$prefix/bin"
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTOLBEK_WINDOWS_PREFIX="$prefix")

build_libraries() {
    local work="$cache/work"
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix/bin" "$prefix/lib" "$prefix/include"
    (cd "$work" && apt-get source --download-only -q qt6-base sqlite3 >/dev/null)

    echo "SQLite $sqlite_version: one DLL, which Qt's driver and the record store share"
    tar -xf "$work"/sqlite3_*.orig.tar.xz -C "$work"
    mkdir "$work/sqlite-build"
    (cd "$work/sqlite-build" && ../sqlite3-*/configure --disable-tcl >/dev/null && make -s sqlite3.c)
    x86_64-w64-mingw32-gcc-posix -O2 -shared -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
        -o "$prefix/bin/sqlite3.dll" "$work/sqlite-build/sqlite3.c" \
        -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
    cp "$work"/sqlite-build/sqlite3.h "$work"/sqlite-build/sqlite3ext.h "$prefix/include/"

    echo "GoogleTest $gtest_version"
    cmake -S /usr/src/googletest -B "$work/gtest" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$work/gtest" -j "$jobs" >/dev/null
    cmake --install "$work/gtest" >/dev/null

    echo "Qt $qt_version: qtbase, with the host's own tools"
    tar -xf "$work"/qt6-base_*.orig.tar.xz -C "$work"
    # Debian's source leaves out the bundled SQLite (the one above serves) and the tablet header.
    cmake -S "$work"/qtbase-everywhere-src-* -B "$work/qtbase" "${cross[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_sqlite=ON -DSQLite3_INCLUDE_DIR="$prefix/include" \
        -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" -DFEATURE_sql_psql=OFF \
        -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_dbus=OFF -DFEATURE_openssl=OFF \
        >"$work/qtbase-configure.log"
    cmake --build "$work/qtbase" -j "$jobs" >"$work/qtbase-build.log"
    cmake --install "$work/qtbase" >/dev/null

    rm -rf "$work"
    touch "$cache/complete"
}

if [[ ! -f "$cache/complete" ]]; then
    echo "Building the Windows libraries once into $cache (some minutes)"
    build_libraries
fi
wineboot -i >/dev/null 2>&1 || true

build="$repository/build/windows"
cmake -S . -B "$build" "${cross[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLBEK_CORE_ONLY=ON \
    >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

#!/usr/bin/env bash
# Builds Tolbek for 64-bit Windows on this Debian machine and runs its tests under Wine.
#   scripts/windows.sh
# Every library comes from Debian: the MinGW-w64 toolchain and Wine as packages; SQLite, nettle,
# GoogleTest and Qt built from Debian's sources. The libraries are built once into a cache outside
# the repository, each stamped with its version, and reused on the next run:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tolbek-windows/KEY/   (KEY: the toolchain's)
# So far: the core and the store's ground floor, with their tests under Wine, and the tool
# itself (tolbek.exe); tolbek-draw and the installer follow.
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

version_of() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1; }
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
toolchain="$repository/cmake/mingw-w64-x86_64.cmake"
# One prefix per toolchain; each library in it has a stamp of its own version and recipe, so
# that a library added or updated is built without building the others again.
key=$(printf '%s\n' "$compiler_version" "$(sha256sum "$toolchain" | cut -c1-64)" | sha256sum |
    cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tolbek-windows/$key"
prefix="$cache/prefix"
jobs=$(nproc)
mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include" "$cache/stamps"

export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
export WINEPATH="/usr/lib/gcc/x86_64-w64-mingw32/$compiler_version;/usr/x86_64-w64-mingw32/lib;$prefix/bin"
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTOLBEK_WINDOWS_PREFIX="$prefix")

# Builds library NAME at VERSION with the function build_NAME, in a scratch folder of the cache,
# unless its stamp says it is there. RECIPE is raised whenever the function changes.
library() {
    local name=$1 version=$2 recipe=$3
    local stamp="$cache/stamps/$name-$version-$recipe"
    [[ -f "$stamp" ]] && return 0
    echo "Building $name $version for Windows, once, into $prefix"
    work="$cache/work-$name"
    rm -rf "$work"
    mkdir -p "$work"
    "build_$name" "$version"
    rm -rf "$work"
    touch "$stamp"
}

# The sources of a Debian source package, unpacked in $work.
unpacked() {
    (cd "$work" && apt-get source --download-only -q "$1" >/dev/null 2>&1)
    local tarball
    for tarball in "$work/$1"_*.orig.tar.*; do
        [[ "$tarball" == *.asc ]] || tar -xf "$tarball" -C "$work"
    done
}

# One DLL, which Qt's SQL driver and the record store share.
build_sqlite3() {
    unpacked sqlite3
    mkdir "$work/build"
    (cd "$work/build" && ../sqlite3-*/configure --disable-tcl && make sqlite3.c) \
        >"$cache/sqlite3-build.log" 2>&1
    x86_64-w64-mingw32-gcc-posix -O2 -shared -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
        -o "$prefix/bin/sqlite3.dll" "$work/build/sqlite3.c" \
        -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
    cp "$work"/build/sqlite3.h "$work"/build/sqlite3ext.h "$prefix/include/"
}

# SHA-256 of the chain, without the public-key half (which needs GMP).
build_nettle() {
    unpacked nettle
    (cd "$work"/nettle-*/ && ./configure -q --host=x86_64-w64-mingw32 \
        CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" --disable-public-key \
        --disable-documentation --disable-openssl && make -j "$jobs" && make install) \
        >"$cache/nettle-build.log" 2>&1
}

build_googletest() {
    cmake -S /usr/src/googletest -B "$work/build" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$work/build" -j "$jobs" >/dev/null
    cmake --install "$work/build" >/dev/null
}

# qtbase with the host's own tools. Debian's source leaves out the bundled SQLite (the one above
# serves) and the tablet header.
build_qtbase() {
    unpacked qt6-base
    cmake -S "$work"/qtbase-everywhere-src-* -B "$work/build" "${cross[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_sqlite=ON -DSQLite3_INCLUDE_DIR="$prefix/include" \
        -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" -DFEATURE_sql_psql=OFF \
        -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_dbus=OFF -DFEATURE_openssl=OFF \
        >"$cache/qtbase-configure.log" 2>&1
    cmake --build "$work/build" -j "$jobs" >"$cache/qtbase-build.log" 2>&1
    cmake --install "$work/build" >/dev/null
}

# The OC chart's plotting widget, as Debian builds it: its patches (a CMake build, the Qt 6 fix of
# its namespace's meta-object) applied, for Qt 6, as a DLL.
build_qcustomplot() {
    (cd "$work" && apt-get source --download-only -q qcustomplot >/dev/null 2>&1 &&
        dpkg-source -x qcustomplot_*.dsc source >/dev/null)
    cmake -S "$work/source" -B "$work/build" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DUSE_QT_VERSION=6 \
        -DBUILD_SHARED_LIBS=ON >"$cache/qcustomplot-build.log" 2>&1
    cmake --build "$work/build" -j "$jobs" >>"$cache/qcustomplot-build.log" 2>&1
    cmake --install "$work/build" >>"$cache/qcustomplot-build.log" 2>&1
}

# Header-only: Debian's own headers serve.
build_cli11() {
    cp -r /usr/include/CLI "$prefix/include/"
}

library sqlite3 "$(version_of sqlite3)" 1
library cli11 "$(dpkg-query -W -f='${Version}' libcli11-dev)" 1
library nettle "$(version_of nettle)" 1
library googletest "$(dpkg-query -W -f='${Version}' googletest)" 1
library qtbase "$(version_of qt6-base)" 1  # after SQLite, which it links
library qcustomplot "$(version_of qcustomplot)" 1  # after Qt

# Wine renders a file's access list from its Unix mode, and an access list set through it opens
# the mode up rather than closing it: under Wine the files are made private by the umask of the
# Wine server, which creates them, as a private Windows folder would make them.
umask 077
wineserver -k >/dev/null 2>&1 || true
wineboot -i >/dev/null 2>&1 || true

build="$repository/build/windows"
cmake -S . -B "$build" "${cross[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLBEK_WITHOUT_QT=ON \
    >/dev/null
cmake --build "$build" -j "$jobs"
# The tool itself, which the installer will carry; tolbek-draw follows.
tool="$repository/build/windows-tool"
cmake -S . -B "$tool" "${cross[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLBEK_TESTS=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build "$tool" -j "$jobs" --target tolbek
ctest --test-dir "$build" --output-on-failure -j "$jobs"

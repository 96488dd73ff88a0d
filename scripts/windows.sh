#!/usr/bin/env bash
# Builds Tolbek for 64-bit Windows on this Debian machine and runs its tests under Wine.
#   scripts/windows.sh
# Every library comes from Debian: the MinGW-w64 toolchain, Wine and NSIS as packages; SQLite,
# nettle, GoogleTest, Qt, QCustomPlot, OpenSSL, libpq and libqrencode built from Debian's
# sources. The libraries are built once into a cache outside the repository, each stamped with
# its version, and reused on the next run:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tolbek-windows/KEY/   (KEY: the toolchain's)
# It builds the tool and tolbek-draw, runs the test suite under Wine, makes the installer
#   build/windows/tolbek-setup-VERSION.exe
# and installs, starts and uninstalls it under Wine in an X server of its own.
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
mkdir -p "$WINEPREFIX"  # the Wine server starts in it, before wineboot fills it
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

# The newest version of a Debian source package that the mirror serves, its files kept in the
# cache: a version the index lists may be missing from the mirror (an update not copied yet).
# Where only Debian's own changes are missing, the upstream tarball serves, once it matches the
# checksum the package's .dsc gives for it.
sources="$cache/sources"
orig_matches_dsc() {
    local dsc tarball
    dsc=$(ls ./*.dsc 2>/dev/null | head -n 1)
    tarball=$(ls ./*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1)
    [[ -n "$dsc" && -n "$tarball" ]] &&
        grep -q "^ $(sha256sum "$tarball" | cut -d' ' -f1) [0-9]* $(basename "$tarball")$" "$dsc"
}
source_version() {
    local name=$1 version
    for version in $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -Vru); do
        mkdir -p "$sources/$name/$version"
        if [[ -n "$(ls "$sources/$name/$version")" ]] ||
            (cd "$sources/$name/$version" &&
                { apt-get source --download-only -q "$name=$version" >/dev/null 2>&1 ||
                    orig_matches_dsc; }); then
            echo "$version"
            return 0
        fi
        rm -rf "$sources/$name/$version"
    done
    echo "no version of the source package $name can be fetched" >&2
    return 1
}

# The sources of a Debian source package at its version, unpacked in $work.
unpacked() {
    local tarball
    for tarball in "$sources/$1/$2/$1"_*.orig.tar.*; do
        [[ "$tarball" == *.asc ]] || tar -xf "$tarball" -C "$work"
    done
}

# One DLL, which Qt's SQL driver and the record store share, and the sqlite3 shell that the
# tests tamper with stores through.
build_sqlite3() {
    unpacked sqlite3 "$1"
    mkdir "$work/build"
    (cd "$work/build" && ../sqlite3-*/configure --disable-tcl && make sqlite3.c shell.c) \
        >"$cache/sqlite3-build.log" 2>&1
    x86_64-w64-mingw32-gcc-posix -O2 -shared -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
        -o "$prefix/bin/sqlite3.dll" "$work/build/sqlite3.c" \
        -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
    cp "$work"/build/sqlite3.h "$work"/build/sqlite3ext.h "$prefix/include/"
    x86_64-w64-mingw32-gcc-posix -O2 -o "$prefix/bin/sqlite3.exe" "$work/build/shell.c" \
        -I"$work/build" "$prefix/lib/libsqlite3.dll.a"
}

# SHA-256 of the chain, and Ed25519 for its checkpoints, on nettle's own small GMP.
build_nettle() {
    unpacked nettle "$1"
    (cd "$work"/nettle-*/ && ./configure -q --host=x86_64-w64-mingw32 \
        CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" --enable-mini-gmp \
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
    unpacked qt6-base "$1"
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
    dpkg-source -x "$sources"/qcustomplot/"$1"/qcustomplot_*.dsc "$work/source" >/dev/null
    cmake -S "$work/source" -B "$work/build" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DUSE_QT_VERSION=6 \
        -DBUILD_SHARED_LIBS=ON >"$cache/qcustomplot-build.log" 2>&1
    cmake --build "$work/build" -j "$jobs" >>"$cache/qcustomplot-build.log" 2>&1
    cmake --install "$work/build" >>"$cache/qcustomplot-build.log" 2>&1
}

# TLS for the ledger's connections, as libpq uses it.
build_openssl() {
    unpacked openssl "$1"
    (cd "$work"/openssl-*/ && ./Configure mingw64 shared no-tests --prefix="$prefix" --libdir=lib \
        CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
        RANLIB=x86_64-w64-mingw32-ranlib RC=x86_64-w64-mingw32-windres &&
        make -j "$jobs" build_sw && make install_sw) >"$cache/openssl-build.log" 2>&1
}

# PostgreSQL's client library alone, with TLS.
build_libpq() {
    unpacked postgresql-15 "$1"
    (cd "$work"/postgresql-*/ && ./configure --host=x86_64-w64-mingw32 \
        CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" --with-openssl \
        --with-includes="$prefix/include" --with-libraries="$prefix/lib" --without-readline \
        --without-zlib --without-icu &&
        for part in src/include src/common src/port src/interfaces/libpq; do
            make -C "$part" -j "$jobs" || exit
        done && make -C src/interfaces/libpq install && make -C src/include install) \
        >"$cache/libpq-build.log" 2>&1
}

# Qt's PostgreSQL driver, built on its own against the Qt above and libpq.
build_qsqlpsql() {
    unpacked qt6-base "$1"
    cmake -S "$work"/qtbase-everywhere-src-*/src/plugins/sqldrivers -B "$work/build" "${cross[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DFEATURE_sql_psql=ON -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_odbc=OFF \
        -DFEATURE_sql_mysql=OFF -DPostgreSQL_INCLUDE_DIR="$prefix/include" \
        -DPostgreSQL_LIBRARY="$prefix/lib/libpq.a" >"$cache/qsqlpsql-build.log" 2>&1
    cmake --build "$work/build" -j "$jobs" >>"$cache/qsqlpsql-build.log" 2>&1
    cmake --install "$work/build" >>"$cache/qsqlpsql-build.log" 2>&1
}

# The QR code of the sheet's checkpoint: the library alone, as a DLL.
build_qrencode() {
    unpacked qrencode "$1"
    cmake -S "$work"/qrencode-*/ -B "$work/build" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=NO -DWITHOUT_PNG=ON \
        >"$cache/qrencode-build.log" 2>&1
    cmake --build "$work/build" -j "$jobs" >>"$cache/qrencode-build.log" 2>&1
    cmake --install "$work/build" >>"$cache/qrencode-build.log" 2>&1
    mv "$prefix/lib/libqrencode.dll" "$prefix/bin/"  # installed beside its import library
}

# Header-only: Debian's own headers serve.
build_cli11() {
    cp -r /usr/include/CLI "$prefix/include/"
}

# As library, at the newest version of the source package PACKAGE that the mirror serves.
from_source() {
    local name=$1 package=$2 recipe=$3 version
    version=$(source_version "$package")
    library "$name" "$version" "$recipe"
}

from_source sqlite3 sqlite3 2
library cli11 "$(dpkg-query -W -f='${Version}' libcli11-dev)" 1
from_source nettle nettle 2  # with its public-key half (Ed25519) on its own small GMP
library googletest "$(dpkg-query -W -f='${Version}' googletest)" 1
from_source qtbase qt6-base 1  # after SQLite, which it links
from_source qcustomplot qcustomplot 1  # after Qt
from_source openssl openssl 1
from_source libpq postgresql-15 1  # after OpenSSL
from_source qsqlpsql qt6-base 1  # after Qt and libpq
from_source qrencode qrencode 2

# Wine renders a file's access list from its Unix mode, and an access list set through it opens
# the mode up rather than closing it: under Wine the files are made private by the umask of the
# Wine server, which creates them, as a private Windows folder would make them.
umask 077
wineserver -k >/dev/null 2>&1 || true
# One Wine server for every program of the run, instead of one started and stopped for each.
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i >/dev/null 2>&1 || true

build="$repository/build/windows"
cmake -S . -B "$build" "${cross[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build "$build" -j "$jobs"
# One at a time: the programs share one Wine server and the user's folders, as on one PC. Two
# kinds are Linux's alone, for what Wine does not give as Windows does: the runs of the input
# window wait on the offscreen platform's paints, which Wine's timers at times never bring (a
# real draw in a real window is the installer's test below); and eight writers in one process
# at times lose a commit to Wine's file locks, which the store's read-back then reports.
QT_PLUGIN_PATH="$prefix/plugins" ctest --test-dir "$build" --output-on-failure --timeout 300 \
    -E '^(RunTest|RunWithBadStoreTest)\.|AppendsFromManyConnectionsAtOnce'

# The installed tree: the programs, every DLL they and their plugins import (Windows' own
# excepted, which are in Wine's system folder), Qt's plugins and Japanese texts.
stage="$build/stage"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
for plugin in platforms/qwindows styles/qwindowsvistastyle sqldrivers/qsqlite sqldrivers/qsqlpsql \
    imageformats/qico; do
    mkdir -p "$stage/plugins/$(dirname "$plugin")"
    cp "$prefix/plugins/$plugin.dll" "$stage/plugins/$plugin.dll"
done
mkdir -p "$stage/translations"
cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' >"$stage/qt.conf"
libraries=("$prefix/bin" "/usr/lib/gcc/x86_64-w64-mingw32/$compiler_version" /usr/x86_64-w64-mingw32/lib)
system="$WINEPREFIX/drive_c/windows/system32"
mapfile -t pending < <(find "$stage" -iname '*.exe' -o -iname '*.dll')
while ((${#pending[@]})); do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p'); do
        [[ -n "$(find "$stage" -maxdepth 1 -iname "$dll")" ]] && continue
        found=$(find "${libraries[@]}" -maxdepth 1 -iname "$dll" -print -quit)
        if [[ -n "$found" ]]; then
            cp "$found" "$stage/"
            pending+=("$stage/$(basename "$found")")
        elif [[ ! "$dll" =~ ^(api|ext)-ms- ]] &&  # the API sets of Windows' loader
            [[ -z "$(find "$system" -maxdepth 1 -iname "$dll" -print -quit)" ]]; then
            echo "$file imports $dll, which is neither built here nor Windows' own" >&2
            exit 1
        fi
    done
done

# Shipped without the debugging information: less than a third of the size.
find "$stage" \( -iname '*.exe' -o -iname '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-debug {} +

# The installer, whose uninstaller removes exactly the files it put there.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|' &&
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|') \
    >"$build/installed_files.nsh"
installer="$build/tolbek-setup-$version.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$build/installed_files.nsh" \
    -DICON="$repository/programs/tolbek/fish.ico" -DOUTFILE="$installer" installer/tolbek.nsi
# Installed, started, used and uninstalled as a user would, in an X server of its own.
tests/windows/installer_test.sh "$installer" "$version"
echo "Windows installer: ${installer#"$repository/"}"

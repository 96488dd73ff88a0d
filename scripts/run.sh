#!/usr/bin/env bash
# Sets up, builds and starts the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run

# Quiet where nothing changed; the build's own words where it fails.
log=build/run-build.log
mkdir -p build
# The test command's build folder, so that each reuses what the other built; the tests are
# configured only where that command has set them up.
tests=()
[[ -f build/gcc/CMakeCache.txt ]] || tests=(-DTOLBEK_TESTS=OFF)
if ! { cmake -S . -B build/gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" &&
    cmake --build build/gcc -j "$(nproc)" --target tolbek tolbek-draw; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; its output is above and in $log." >&2
    exit 1
fi
if grep -qE 'Building|Linking' "$log"; then echo "Built the tool in build/gcc."; fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<'MESSAGE'
No graphical display is available (neither DISPLAY nor WAYLAND_DISPLAY is set).
Start the tool from a terminal inside a desktop session, or connect with "ssh -X",
or point DISPLAY at a running X server (for example DISPLAY=:0).
MESSAGE
    exit 1
fi
# The help command looks for Help.txt in the current folder; the build puts it beside the program.
cd build/gcc/programs/tolbek
exec ./tolbek

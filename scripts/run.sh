#!/usr/bin/env bash
# Sets up, builds and starts the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run

# Quiet where nothing changed; the build's own words where it fails.
log=build/app-build.log
mkdir -p build
if ! { cmake -S . -B build/app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLBEK_TESTS=OFF &&
    cmake --build build/app -j "$(nproc)" --target tolbek tolbek-draw; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; its output is above and in $log." >&2
    exit 1
fi
if grep -qE 'Building|Linking' "$log"; then echo "Built the tool in build/app."; fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<'MESSAGE'
No graphical display is available (neither DISPLAY nor WAYLAND_DISPLAY is set).
Start the tool from a terminal inside a desktop session, or connect with "ssh -X",
or point DISPLAY at a running X server (for example DISPLAY=:0).
MESSAGE
    exit 1
fi
# The help command looks for Help.txt in the current folder; the build puts it beside the program.
cd build/app/programs/tolbek
exec ./tolbek

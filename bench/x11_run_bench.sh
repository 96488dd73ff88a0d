#!/usr/bin/env bash
# Runs x11_run_bench in a private X server without a window manager.
#   x11_run_bench.sh BUILD_DIR [ROUNDS]
source "$(dirname "$0")/../tests/x11/x11_session.sh"
start_x_server
"$1/bench/x11_run_bench" "${2:-100}"

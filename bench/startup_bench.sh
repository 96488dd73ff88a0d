#!/usr/bin/env bash
# Runs startup_bench in a private X server.
#   startup_bench.sh BUILD_DIR [ROUNDS]
source "$(dirname "$0")/../tests/x11/x11_session.sh"
build=$1
start_x_server
"$build/bench/startup_bench" "${2:-20}" "$build/programs/tolbek/tolbek" "$build/bench/bare_window"

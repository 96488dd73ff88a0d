#!/usr/bin/env bash
# Runs startup_bench in a private X server, then measures the idle CPU of the tool beside the
# bare window over a minute (or IDLE_SECONDS), and the peak resident set of each.
#   startup_bench.sh BUILD_DIR [ROUNDS] [IDLE_SECONDS]
source "$(dirname "$0")/../tests/x11/x11_session.sh"
build=$1
start_x_server
# The runtime folder, where the tool keeps its lock, once on disk and once on a tmpfs, as in a
# desktop session (logind's /run/user/UID).
export XDG_RUNTIME_DIR="$work_dir/runtime"
"$build/bench/startup_bench" "${2:-20}" "$build/programs/tolbek/tolbek" "$build/bench/bare_window" \
    "runtime folder on disk ($(stat -f -c %T "$XDG_RUNTIME_DIR"))"
if [[ -d /dev/shm && -w /dev/shm ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d -p /dev/shm tolbek-bench.XXXXXX)
    trap 'rm -rf "$XDG_RUNTIME_DIR"; cleanup' EXIT
    "$build/bench/startup_bench" "${2:-20}" "$build/programs/tolbek/tolbek" \
        "$build/bench/bare_window" "runtime folder on a tmpfs"
fi

(cd "$build/programs/tolbek" && exec ./tolbek) &
tool=$!
"$build/bench/bare_window" &
bare=$!
started_pids+=("$tool" "$bare")
sleep 3  # past their start
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user and system time
tool_start=$(ticks "$tool")
bare_start=$(ticks "$bare")
sleep "${3:-60}"
tool_ticks=$(($(ticks "$tool") - tool_start))
bare_ticks=$(($(ticks "$bare") - bare_start))
echo "idle CPU over ${3:-60} s: tool $((tool_ticks * 10)) ms, bare Qt window $((bare_ticks * 10)) ms"
peak() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }  # kB
echo "peak resident set: tool $(peak "$tool") kB, bare Qt window $(peak "$bare") kB"

#!/usr/bin/env bash
# A second copy, even one with a runtime folder of its own, shows the refusal box and ends once
# it is acknowledged, never mapping its input window; the first copy goes on; after the first is killed outright a new start succeeds.
#   second_copy_test.sh PROGRAM
source "$(dirname "$0")/x11_session.sh"
program=$1
start_x_server

"$program" >"$work_dir/first.log" 2>&1 &
first=$!
started_pids+=("$first")
wait_for_window "$first" "Kivomar Ver1.8" >/dev/null

# Started with a runtime folder of its own: the copies share the records, so one is refused.
mkdir -m 700 "$work_dir/other-runtime"
XDG_RUNTIME_DIR="$work_dir/other-runtime" "$program" >"$work_dir/second.log" 2>&1 &
second=$!
started_pids+=("$second")
box=$(wait_for_window "$second" "Tolbek")
# Qt makes a window's X window only when it is first shown: none at all means never mapped.
if xdotool search --all --pid "$second" --name "Kivomar" >/dev/null 2>&1; then
    fail "the second copy made its input window"
fi
xdotool windowfocus --sync "$box" key Return
wait_for_exit "$second"
[[ "$exit_status" == 0 ]] || fail "the second copy ended with status $exit_status: $(cat "$work_dir/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

kill -9 "$first"
wait "$first" 2>/dev/null || true
"$program" >"$work_dir/third.log" 2>&1 &
third=$!
started_pids+=("$third")
wait_for_window "$third" "Kivomar Ver1.8" >/dev/null
echo "second copy refused, killed copy's lock taken over"

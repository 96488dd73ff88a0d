#!/usr/bin/env bash
# Keys typed with the Enter that starts a run, at several paces, reach the result window in order
# whichever moment they arrive: while the run keeps the thread, while its window is on its way to
# the screen, or once it has the focus. Three Rights always end on the fourth sample, and an
# Escape typed with the Enter closes the window.
#   typed_ahead_test.sh PROGRAM
source "$(dirname "$0")/x11_session.sh"
program=$1
start_x_server
start_window_manager

"$program" >"$work_dir/program.log" 2>&1 &
pid=$!
started_pids+=("$pid")
main=$(wait_for_window "$pid" "Kivomar Ver1.8")
result_title() { xdotool search --all --onlyvisible --pid "$pid" --name "^結果表示" getwindowname 2>/dev/null || true; }
enter_entries() { xdotool windowfocus --sync "$main" type "100" && xdotool key Return type "10"; }

for delay in 0 1 2 5 10 20 40; do
    enter_entries
    xdotool key --delay "$delay" Return Right Right Right
    wait_for_window "$pid" "結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 4 個目" >/dev/null
    sleep 0.3  # a key given twice would move on
    title=$(result_title)
    [[ "$title" == *"抜き取り 4 個目" ]] || fail "keys typed $delay ms apart ended at: $title"
    xdotool key Escape
    for _ in $(seq 300); do [[ -z "$(result_title)" ]] && break; sleep 0.1; done
done

enter_entries
xdotool key --delay 0 Return Escape
sleep 1
[[ -z "$(result_title)" ]] || fail "an Escape typed with the Enter left the result window open"
enter_entries  # into cleared fields only if that run took place
xdotool key Return
wait_for_window "$pid" "結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 1 個目" >/dev/null

# Keys typed with the Enter while the program cannot read them (stopped here) reach the result
# window once it has the focus, in order.
xdotool key Escape
for _ in $(seq 300); do [[ -z "$(result_title)" ]] && break; sleep 0.1; done
enter_entries
sleep 0.3
kill -STOP "$pid"
xdotool key --delay 0 Return Right Right Right
kill -CONT "$pid"
wait_for_window "$pid" "結果表示　最大数 ＝ 100　抜き取り数 ＝ 10　抜き取り 4 個目" >/dev/null ||
    fail "keys typed with the Enter while stopped ended at: $(result_title)"

# Keys typed after the Escape that closes the result window, while the program is too busy to
# read them (stopped here), reach the input window in order: 最大数 200, then 抜き取り数 20.
kill -STOP "$pid"
xdotool key --delay 0 Escape 2 0 0 Return 2 0
kill -CONT "$pid"
for _ in $(seq 300); do [[ -z "$(result_title)" ]] && break; sleep 0.1; done
[[ -z "$(result_title)" ]] || fail "the Escape typed while the program was stopped did not close it"
# The Enter that starts the next draw goes to the input window once X has given it the focus.
for _ in $(seq 300); do [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$main" ]] && break; sleep 0.1; done
[[ "$(xdotool getwindowfocus 2>/dev/null)" == "$main" ]] || fail "the input window never had the focus back"
xdotool key Return
wait_for_window "$pid" "結果表示　最大数 ＝ 200　抜き取り数 ＝ 20　抜き取り 1 個目" >/dev/null ||
    fail "keys typed after the close did not reach the input window: $(result_title)"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work_dir/program.log")"
echo "keys typed with the run reached its result window in order, and those after its close the input window"

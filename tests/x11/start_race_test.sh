#!/usr/bin/env bash
# Twenty copies started at the same moment leave exactly one running, every round; each round
# after the first races for the lock that a copy killed outright left behind.
#   start_race_test.sh PROGRAM [ROUNDS]
source "$(dirname "$0")/x11_session.sh"
program=$1
rounds=${2:-5}
copies=20
start_x_server

count_windows() {  # mapped windows with this exact title, of any process; 0 for none
    { xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null || true; } | wc -l
}

for round in $(seq "$rounds"); do
    gate="$work_dir/gate.$round"
    pids=()
    for copy in $(seq "$copies"); do
        # Every copy waits for the gate to open; then they start within a few milliseconds.
        (while [[ ! -e "$gate" ]]; do sleep 0.005; done; exec "$program") >"$work_dir/copy.$round.$copy.log" 2>&1 &
        pids+=($!)
        started_pids+=($!)
    done
    sleep 0.5
    touch "$gate"

    # A copy that the X server did not let connect (it happens to one of twenty on a loaded
    # machine) never raced for the lock: it is started again, into the same race. Waited for by
    # the clock: twenty starts at once on two busy cores take a while.
    relaunched=0
    deadline=$((SECONDS + 120))
    while ((SECONDS < deadline)); do
        [[ $(count_windows "Kivomar Ver1.8") -ge 1 && $(count_windows "Tolbek") -ge $((copies - 1)) ]] && break
        for copy in $(seq "$copies"); do
            log="$work_dir/copy.$round.$copy.log"
            pid=${pids[$((copy - 1))]}
            if ! kill -0 "$pid" 2>/dev/null && grep -q "could not connect to display" "$log"; then
                wait "$pid" 2>/dev/null || true
                mv "$log" "$log.unconnected"
                (exec "$program") >"$log" 2>&1 &
                pids[$((copy - 1))]=$!
                started_pids+=($!)
                relaunched=$((relaunched + 1))
            fi
        done
        sleep 0.1
    done
    running=$(count_windows "Kivomar Ver1.8")
    refused=$(count_windows "Tolbek")
    [[ "$running" == 1 ]] || fail "round $round: $running input windows"
    [[ "$refused" == $((copies - 1)) ]] ||
        fail "round $round: $refused refusal boxes: $(cat "$work_dir"/copy.$round.*.log)"

    for box in $(xdotool search --all --onlyvisible --name "^Tolbek\$"); do
        xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    done
    # The refused copies end once their box is acknowledged.
    deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        running=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)); done
        [[ $running -le 1 ]] && break
        sleep 0.1
    done
    alive=()
    for copy in $(seq "$copies"); do
        pid=${pids[$((copy - 1))]}
        if kill -0 "$pid" 2>/dev/null; then
            alive+=("$pid")
            continue
        fi
        wait_for_exit "$pid"
        [[ "$exit_status" == 0 ]] ||
            fail "round $round: a refused copy ended with $exit_status: $(cat "$work_dir/copy.$round.$copy.log")"
    done
    [[ ${#alive[@]} == 1 ]] || fail "round $round: ${#alive[@]} copies still running"
    survivor=${alive[0]}
    # Leaves its lock behind for the next round.
    kill -9 "$survivor" 2>/dev/null || fail "round $round: the running copy ended by itself"
    wait "$survivor" 2>/dev/null || true
    echo "round $round: one of $copies running, $((copies - 1)) refused ($relaunched started again, not let connect)"
done

# Sourced by the X11 tests: a private X server (and window manager when asked), private runtime
# and data folders, and clean-up of everything started, whatever way the test ends.
set -euo pipefail

started_pids=()
work_dir=$(mktemp -d)
cleanup() {
    for pid in "${started_pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work_dir"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display number and exports DISPLAY.
start_x_server() {
    exec 3<> <(:)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work_dir/xvfb.log" 2>&1 3>"$work_dir/display" &
    started_pids+=($!)
    for _ in $(seq 100); do
        [[ -s "$work_dir/display" ]] && break
        sleep 0.05
    done
    [[ -s "$work_dir/display" ]] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work_dir/display")"
    export XDG_RUNTIME_DIR="$work_dir/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_DATA_HOME="$work_dir/data"  # the records and settings of these runs, not the user's
    export XDG_CONFIG_HOME="$work_dir/config"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

start_window_manager() {
    openbox --sm-disable >"$work_dir/openbox.log" 2>&1 &
    started_pids+=($!)
    sleep 0.5
}

# Prints the id of a mapped window of the given process and exact title, waiting up to half a
# minute.
wait_for_window() {
    local pid=$1 title=$2
    for _ in $(seq 300); do  # half a minute or more: CI may be two busy cores
        local id
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null | head -n1 || true)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "process $pid ended while waiting for '$title'"
        sleep 0.1
    done
    fail "no window '$title' of process $pid"
}

# Waits up to half a minute (CI may be two busy cores) for a child process to end and sets
# exit_status. Not for a command substitution: only this shell can collect its children's status.
wait_for_exit() {
    local pid=$1
    for _ in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            exit_status=0
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    fail "process $pid did not end"
}

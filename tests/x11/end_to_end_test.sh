#!/usr/bin/env bash
# The whole tool as a person uses it: real key events through xdotool in an X server with a
# window manager, and what the windows show read back through the accessibility bus.
#   end_to_end_test.sh PROGRAM COMMAND_LINE_DRAW
source "$(dirname "$0")/x11_session.sh"
start_x_server
start_window_manager
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/end_to_end.py" "$1" "$2" 2>"$work_dir/bus.log" || status=$?
if [[ $status -ne 0 ]]; then cat "$work_dir/bus.log" >&2; fi
exit "$status"

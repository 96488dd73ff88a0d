#!/usr/bin/env bash
# tolbek-draw takes only modules of its own build: without the quick module a draw is recorded
# by the records module and nothing is said; a records module of another build, or one without
# the entry, is named and refused, and nothing is recorded.
#   modules_test.sh PROGRAM FOREIGN_MODULE ENTRYLESS_MODULE
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }
built=$(dirname "$program")
with() { # MODULES...: a copy of the program beside these modules alone
    rm -rf "$work/bin"
    mkdir "$work/bin"
    cp "$program" "$work/bin/"
    for module in "$@"; do cp "$module" "$work/bin/$(basename "$module")"; done
}

with "$built/tolbek-draw-records.so"
"$work/bin/tolbek-draw" 100 3 >/dev/null 2>"$work/err" || fail "a draw without the quick module: $(cat "$work/err")"
[[ ! -s "$work/err" ]] || fail "a draw without the quick module says $(cat "$work/err")"
[[ $("$work/bin/tolbek-draw" --list 2>/dev/null | wc -l) -eq 1 ]] || fail "the draw was not recorded"

for module in "$2" "$3"; do
    with "$module"
    status=0
    "$work/bin/tolbek-draw" --list >/dev/null 2>"$work/err" || status=$?
    [[ $status -ne 0 ]] || fail "a records module $(basename "$(dirname "$module")") was taken"
    grep -q "tolbek-draw-records.so" "$work/err" || fail "the refused module is not named: $(cat "$work/err")"
done
grep -q "入口がありません" "$work/err" || fail "the module without an entry: $(cat "$work/err")"
echo "modules: the quick module's absence unsaid, another build's module and one without the entry refused"

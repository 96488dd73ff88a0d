#!/usr/bin/env bash
# The README's worked session, run as it stands there in a scratch store: each command after a
# "$", and what it printed compared with the lines under it (blanks at a line's end and the width
# of a gap aside, as a page shows them).
set -euo pipefail
readme=$1
draw=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" HOME="$work"
mkdir -p "$work/bin"
ln -s "$draw" "$work/bin/tolbek-draw"
export PATH="$work/bin:$PATH"

normal() { sed -E 's/[[:space:]]+/ /g; s/ $//'; }
# The block after the session's mark, to its closing fence.
session=$(awk '/^<!-- session -->$/ { mark = 1; next }
               mark && /^```console$/ { inside = 1; next }
               inside && /^```$/ { exit }
               inside' "$readme")
[[ -n "$session" ]] || fail "the README has no worked session"
commands=0
command=
expected=
check() {
    [[ -n "$command" ]] || return 0
    local printed
    printed=$(bash -o pipefail -c "$command" 2>"$work/err") ||
        fail "'$command' failed: $(cat "$work/err")"
    [[ "$(normal <<<"$printed")" == "$(normal <<<"$expected")" ]] ||
        fail "'$command' printed '$printed', the README says '$expected'"
    commands=$((commands + 1))
}
while IFS= read -r line; do
    if [[ "$line" == '$ '* ]]; then
        check
        command=${line#\$ }
        expected=
    else
        expected+="${expected:+$'\n'}$line"
    fi
done <<<"$session"
check
echo "the README's session: $commands commands run as typed, each printing what it shows"

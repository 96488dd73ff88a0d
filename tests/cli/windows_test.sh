#!/usr/bin/env bash
# tolbek-draw.exe as a Windows user runs it, under Wine: the numbers on a pipe byte for byte as on
# Linux, Japanese messages in UTF-8, names typed in Japanese kept as typed (Windows hands them to
# a program in its ANSI code page), both modules loaded, and every exit status.
#   windows_test.sh EMULATOR PROGRAM
set -euo pipefail
wine=$1
draw=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Runs tolbek-draw with the arguments; its status in $status, its streams in out and err.
run() {
    status=0
    "$wine" "$draw" "$@" >"$work/out" 2>"$work/err" || status=$?
}

run 100 10 --item "部品Ａ" --lot "ロット　1" --inspector "山田　太郎"
((status == 0)) || fail "a draw ended with $status: $(cat "$work/err")"
[[ $(grep -cxE '[0-9]+' "$work/out") -eq 10 && $(wc -l <"$work/out") -eq 10 ]] ||
    fail "a draw printed: $(cat "$work/out")"
! grep -q $'\r' "$work/out" || fail "the numbers came with carriage returns"
sort -n -c "$work/out" || fail "the numbers are not in order"

# Read back through the records module (Qt): the numbers printed, the names as they were typed.
cp "$work/out" "$work/drawn"
run --list 1
((status == 0)) || fail "--list ended with $status: $(cat "$work/err")"
IFS=$'\t' read -r number _ lot_size count _ <"$work/out"
[[ "$lot_size $count" == "100 10" ]] || fail "the newest record is not the draw: $(cat "$work/out")"
run --show "$number" --csv
((status == 0)) || fail "--show ended with $status: $(cat "$work/err")"
tr -d '\r' <"$work/out" | sed 1d >"$work/rows"
grep -q "^$number,.*,\"部品Ａ\",\"ロット　1\",0,\"山田　太郎\",100,10," "$work/rows" ||
    fail "the names came back as: $(sed -n 1p "$work/rows")"
cut -d, -f16 "$work/rows" | diff - "$work/drawn" >/dev/null ||
    fail "the record holds other numbers than were printed: $(cut -d, -f16 "$work/rows" | tr '\n' ' ')"

run --verify
((status == 0)) || fail "--verify ended with $status: $(cat "$work/err")"

# Refused, in Japanese that reads as it should.
run 10 100
((status == 1)) || fail "more items than the lot holds ended with $status"
grep -q "検査数以上の抜き取り数を指定することは出来ません" "$work/err" ||
    fail "the refusal reads: $(cat "$work/err")"
run --no-such-option
((status == 2)) || fail "an unknown option ended with $status"
grep -q "使い方は 'tolbek-draw --help' で見られます" "$work/err" ||
    fail "the usage error reads: $(cat "$work/err")"

# A closed standard output: nothing is drawn.
status=0
"$wine" "$draw" 100 10 >&- 2>"$work/err" || status=$?
((status == 4)) || fail "a closed standard output ended with $status"
echo "tolbek-draw.exe: drew, recorded, read back, refused and reported as on Linux"

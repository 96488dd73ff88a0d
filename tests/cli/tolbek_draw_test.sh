#!/usr/bin/env bash
# The command-line draw end to end: draws and their checks, exit statuses, the store it writes,
# listing, showing, CSV and PDF, the chain found broken after a change made with sqlite3, damaged
# and unusable stores, and twenty draws at once.
#   tolbek_draw_test.sh PROGRAM
set -euo pipefail
draw=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
store="$XDG_DATA_HOME/tolbek/records.sqlite3"
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs the program, keeping its output, error text and status.
run() {
    status=0
    "$draw" "$@" >"$work/out" 2>"$work/err" || status=$?
}
expect_status() { [[ $status -eq $1 ]] || fail "$2: status $status, not $1: $(cat "$work/err")"; }

# A draw: n distinct numbers in 1..N, ascending, one per line; recorded.
run 100 10
expect_status 0 "a draw"
[[ $(wc -l <"$work/out") -eq 10 ]] || fail "not ten lines: $(cat "$work/out")"
sort -n -u -c "$work/out" || fail "not ascending and distinct"
awk '$1 < 1 || $1 > 100 { exit 1 }' "$work/out" || fail "a number outside 1..100"
[[ -f "$store" ]] || fail "the draw was not recorded"
[[ $(stat -c %a "$store") == 600 && $(stat -c %a "$(dirname "$store")") == 700 ]] ||
    fail "the store is not the user's alone"
first=$(cat "$work/out")

# The input window's rules, and ten to a line.
run ３２７３６ 1,000 --columns 10
expect_status 0 "the largest pair in full-width digits"
[[ $(wc -l <"$work/out") -eq 100 ]] || fail "1000 numbers are not 100 lines of ten"
[[ $(head -n1 "$work/out" | awk -F'\t' '{ print NF }') -eq 10 ]] || fail "not ten to a line"
# A last line that is not full ends as every line does: a number, then a line break.
run --no-record --columns 3 100 10
[[ $(wc -l <"$work/out") -eq 4 && $(tail -c 1 "$work/out" | od -An -c | tr -d ' ') == '\n' ]] ||
    fail "ten numbers three to a line are not four lines ending in a line break"
! grep -q $'\t$' "$work/out" || fail "a line ends in a tab"
for entries in "10 10:検査数以上の抜き取り数を指定することは出来ません:エラー" \
    "12a 5:不正な値を入力しました。すべての項目に数字（正の整数）を入力してください:エラー" \
    "32737 10:検査数は32737以上、抜き取り数は1001以上の数字は入力できません。:処理遅延対策"; do
    IFS=: read -r pair message title <<<"$entries"
    # shellcheck disable=SC2086
    run $pair
    expect_status 1 "rejected $pair"
    grep -qF "$message" "$work/err" && grep -qF "$title" "$work/err" ||
        fail "$pair: the rejection does not say '$title' '$message': $(cat "$work/err")"
done
# Usage errors: status 2, every line naming the program, in Japanese and in English, and the way
# to --help; an option given to a command it does not belong to is one too.
for usage in "" "100" "100 10 5" "--columns 0 100 10" "--show x" "--csv" "--bogus" \
    "--list --verify" "--verify 3" "--no-record --list" "--show 1 --csv --pdf x.pdf" "--show" \
    "--plan 500" "--result 1 --count 0 --verdict maybe"; do
    # shellcheck disable=SC2086
    run $usage
    expect_status 2 "usage '$usage'"
    [[ $(wc -l <"$work/err") -eq 3 ]] && ! grep -v '^tolbek-draw: ' "$work/err" &&
        grep -q "Try 'tolbek-draw --help'" "$work/err" ||
        fail "usage '$usage' is not told in three named lines: $(cat "$work/err")"
    LC_ALL=C grep -q '[^ -~]' <(head -n1 "$work/err") && ! LC_ALL=C grep -q '[^ -~]' <(sed -n 2p "$work/err") ||
        fail "usage '$usage' is not told in Japanese, then in English: $(cat "$work/err")"
done
run --bogus
grep -qx "tolbek-draw: unknown option: --bogus" "$work/err" || fail "--bogus: $(cat "$work/err")"
# The parser's own complaints are said in Japanese too, naming the option.
run --show
grep -qx "tolbek-draw: --show に渡す値の数が違います" "$work/err" || fail "--show alone: $(cat "$work/err")"
run 10 10
grep -q '^tolbek-draw: エラー: ' "$work/err" || fail "a rejection does not name the program"
run --help
expect_status 0 "--help"
grep -q -- "--verify" "$work/out" || fail "--help does not list --verify"
grep -q -- "--list \[COUNT\]" "$work/out" || fail "--help does not show --list [COUNT]"
grep -q "^Usage: tolbek-draw " "$work/out" || fail "--help does not name the program: $(head -3 "$work/out")"
run --version
grep -qx "tolbek-draw 1.8" "$work/out" || fail "--version says $(cat "$work/out")"

run --no-record 50 5
expect_status 0 "a draw without recording"

# Listing and showing: two records, the newest first.
run --list
expect_status 0 "--list"
[[ $(wc -l <"$work/out") -eq 2 ]] || fail "not two records: $(cat "$work/out")"
[[ $(cut -f1,3,4,5 "$work/out" | head -n1) == $'2\t32736\t1000\tコマンドライン' ]] ||
    fail "the newest record is listed as $(head -n1 "$work/out")"
run --list 1
[[ $(wc -l <"$work/out") -eq 1 ]] || fail "--list 1 lists $(wc -l <"$work/out")"
run --show 1
expect_status 0 "--show 1"
# After the lot's line, its account and its hash, the numbers ten to a line.
[[ $(sed -n 2p "$work/out" | cut -f1) == account && $(sed -n 3p "$work/out" | cut -f1) == hash ]] ||
    fail "--show 1 does not give the account and hash: $(head -n 3 "$work/out")"
[[ $(tail -n +4 "$work/out" | tr '\t' '\n') == "$first" ]] || fail "record 1 holds other numbers"
run --show 9
expect_status 1 "--show of a record that is not there"
run --show 1 --csv
[[ $(head -c3 "$work/out" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "the CSV has no byte order mark"
[[ $(tail -n +2 "$work/out" | tr -d '\r' | cut -d, -f16) == "$first" ]] || fail "the CSV holds other numbers"

# The PDF: its text read back holds the heading, the record and every number, on four pages.
run --show 2 --pdf "$work/record2.pdf"
expect_status 0 "--pdf"
pdftotext "$work/record2.pdf" "$work/record2.txt"
grep -q "抜き取り検査" "$work/record2.txt" && grep -q "記録番号 2" "$work/record2.txt" ||
    fail "the PDF has no heading"
"$draw" --show 2 | tail -n +4 | tr '\t' '\n' >"$work/numbers2"
missing=$(grep -o -w -E '[0-9]+' "$work/record2.txt" | sort -u | comm -13 - <(sort -u "$work/numbers2") | head -n3)
[[ -z "$missing" ]] || fail "the PDF lacks numbers: $missing"
[[ $(pdfinfo "$work/record2.pdf" | awk '/^Pages:/ { print $2 }') -eq 4 ]] || fail "1000 numbers are not on four pages"
grep -q " yes " <(pdffonts "$work/record2.pdf") || fail "the PDF's faces are not embedded"
# Its last page carries the chain's signed checkpoint as it stood, in words and as a QR code that
# reads back as the very note --checkpoint prints, which the station's key then checks.
run --checkpoint
cp "$work/out" "$work/printed-checkpoint"
pdftoppm -r 300 -png -f 4 -l 4 "$work/record2.pdf" "$work/page"
zbarimg -q --raw "$work"/page*.png 2>/dev/null | head -c -1 >"$work/scanned"
cmp -s "$work/scanned" "$work/printed-checkpoint" ||
    fail "the sheet's QR code is not the checkpoint: $(cat "$work/scanned")"
run --verify-checkpoint "$work/scanned"
expect_status 0 "the scanned checkpoint"
root=$(cut -f2 "$work/out")
tr -s ' \n' ' ' <"$work/record2.txt" | grep -q "記録 $(sed -n 2p "$work/printed-checkpoint") 件 マークル木の根 SHA-256 $root" ||
    fail "the sheet does not say the checkpoint's size and root $root"

# What is not a regular file is written into and stays what it is: standard output, a pipe, a
# device.
pdf_says_record2() {
    pdftotext "$1" "$work/pages.txt" && grep -q "記録番号 2" "$work/pages.txt" || fail "$2 holds no record 2's pages"
}
run --show 2 --pdf /dev/stdout
expect_status 0 "--pdf /dev/stdout"
pdf_says_record2 "$work/out" "/dev/stdout"
mkfifo "$work/pipe"
cat "$work/pipe" >"$work/from_pipe.pdf" &
run --show 2 --pdf "$work/pipe"
wait
expect_status 0 "--pdf into a pipe"
[[ -p "$work/pipe" ]] || fail "the pipe was replaced"
pdf_says_record2 "$work/from_pipe.pdf" "the pipe"
if [[ $(id -u) -eq 0 ]]; then
    mknod "$work/null" c 1 3
    run --show 2 --pdf "$work/null"
    expect_status 0 "--pdf into a device"
    [[ -c "$work/null" ]] || fail "the device was replaced by a file"
fi

# Standard output that cannot be written: status 4 and a word, never 0.
for command in "--no-record 500 3" "--list" "--verify" "--plan 500 II 1.0" "--show 1" \
    "--show 1 --csv" "--help"; do
    status=0
    # shellcheck disable=SC2086
    "$draw" $command >/dev/full 2>"$work/err" || status=$?
    expect_status 4 "$command >/dev/full"
    grep -q "標準出力" "$work/err" || fail "$command >/dev/full says $(cat "$work/err")"
done
# A recorded draw whose numbers were not printed says where to find them.
status=0
"$draw" 500 3 >/dev/full 2>"$work/err" || status=$?
expect_status 4 "a recorded draw >/dev/full"
number=$(grep -o -E 'tolbek-draw --show [0-9]+' "$work/err" | awk '{ print $3 }')
[[ -n "$number" ]] || fail "no record number for the unprinted draw: $(cat "$work/err")"
[[ $("$draw" --show "$number" | tail -n +4 | wc -w) -eq 3 ]] || fail "record $number lacks its numbers"
# A closed standard output: nothing is drawn or recorded.
records_before=$("$draw" --list | wc -l)
status=0
"$draw" 500 3 >&- 2>"$work/err" || status=$?
expect_status 4 "a draw with standard output closed"
[[ $("$draw" --list | wc -l) -eq $records_before ]] || fail "a draw with nowhere to print was recorded"

# Each commit is synced: the journal twice and its folder, the file, and the folder once the
# journal is gone. A weaker setting syncs less. (LeakSanitizer cannot run under strace.)
ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=fsync,fdatasync -o "$work/syncs" "$draw" 500 3 >/dev/null
[[ $(wc -l <"$work/syncs") -eq 5 ]] || fail "a recorded draw synced $(wc -l <"$work/syncs") times, not 5"
# The record store's own commits alike, in a store of their own: a draw of an item, a result.
XDG_DATA_HOME="$work/synced" "$draw" 500 3 >/dev/null
for writer in "--level II --aql 1.0 --item S-1 500" "--result 1 --count 0 --verdict accept"; do
    # shellcheck disable=SC2086
    XDG_DATA_HOME="$work/synced" ASAN_OPTIONS=detect_leaks=0 \
        strace -f -qq -e trace=fsync,fdatasync -o "$work/syncs" "$draw" $writer >/dev/null 2>&1
    [[ $(wc -l <"$work/syncs") -eq 5 ]] || fail "'$writer' synced $(wc -l <"$work/syncs") times, not 5"
done
[[ $(XDG_DATA_HOME="$work/synced" "$draw" --verify) == 3 ]] || fail "the synced entries are not all there"
[[ ! -e "$store-journal" && ! -e "$store-wal" ]] || fail "a side file outlived the commit"

# Dates far ahead, and an offset with seconds, are kept as they were.
# (faketime preloads its library, which AddressSanitizer would refuse to come after.)
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 faketime '2300-01-01 12:00:00' "$draw" 500 3 >/dev/null
[[ $("$draw" --list 1 | cut -f2) == 2300-01-01T12:0?:??+00:00 ]] || fail "2300 recorded as $("$draw" --list 1 | cut -f2)"
TZ='<+091559>-09:15:59' "$draw" 500 3 >/dev/null
[[ $("$draw" --list 1 | cut -f2) == *+09:15:59 ]] || fail "an offset with seconds recorded as $("$draw" --list 1 | cut -f2)"

# A backup: a store of its own that holds every record, and the newest record's number and hash.
run --backup "$work/backup.sqlite3"
expect_status 0 "--backup"
count=$("$draw" --list | wc -l)
[[ $(cut -f1 "$work/out") -eq $count ]] || fail "the backup names record $(cut -f1 "$work/out"), not $count"
[[ $(sqlite3 "$work/backup.sqlite3" "SELECT count(*) FROM draws") -eq $count ]] || fail "the backup lacks records"
[[ $(stat -c %a "$work/backup.sqlite3") == 600 ]] || fail "the backup is open to others"

# The chain: intact, then broken by a change made behind the store's back.
run --verify
expect_status 0 "--verify"
[[ $(cat "$work/out") == "$count" ]] || fail "--verify counts $(cat "$work/out")"
sqlite3 "$store" "UPDATE draws SET lot_size = 101 WHERE number = 1"
run --verify
expect_status 1 "--verify after a change"
[[ $(cat "$work/out") == 1 ]] || fail "--verify names $(cat "$work/out"), not record 1"
sqlite3 "$store" "UPDATE draws SET lot_size = 100 WHERE number = 1; DELETE FROM draws WHERE number = $count"
run --verify
expect_status 1 "--verify after the newest record was deleted"
[[ $(cat "$work/out") == "$((count - 1))-$count" ]] || fail "--verify names $(cat "$work/out") for the deleted tail"

# A damaged store: readers say so and leave it where it is; a draw moves it aside and says where,
# and so does a later read.
printf 'not a database%.0s' {1..100} >"$store"
for command in --verify --list "--show 1"; do
    # shellcheck disable=SC2086
    run $command
    expect_status 1 "$command of a damaged store"
    grep -q "$store" "$work/err" || fail "$command does not name the damaged store: $(cat "$work/err")"
done
# (the station's key was made by the checkpoint above)
[[ $(ls "$(dirname "$store")") == "records.sqlite3"$'\n'"records.sqlite3.head"$'\n'"records.sqlite3.key" ]] ||
    fail "reading moved or made files: $(ls "$(dirname "$store")")"
run 20 3
expect_status 0 "a draw into a damaged store"
grep -q "records.sqlite3.damaged-" "$work/err" || fail "no word of the moved file: $(cat "$work/err")"
ls "$store".damaged-* >/dev/null || fail "the damaged file is gone"
[[ $("$draw" --list | wc -l) -eq 1 ]] || fail "the new store does not hold the one draw"
run --verify
grep -q "records.sqlite3.damaged-" "$work/err" || fail "a later read does not say where the damaged store went"
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME"
touch "$XDG_DATA_HOME/tolbek"  # a file where the store's folder should be
run --verify
expect_status 1 "--verify where the folder is a file"
rm -rf "$XDG_DATA_HOME"
touch "$work/data"  # a file where the data folder should be
run 20 3
expect_status 3 "a draw that cannot be recorded"
[[ $(wc -l <"$work/out") -eq 3 ]] || fail "the unrecorded numbers were not printed"
grep -q "記録されませんでした" "$work/err" || fail "no word of why: $(cat "$work/err")"
rm "$work/data"

# Sampling plans: one line, tab-separated; equal AQLs are one column; bad arguments are usage.
for plan in "500 II 1.0:H	H	50	1	2	" "500 II 1:H	H	50	1	2	" "500 II:H	H	50			" \
    "８ II 0.065:A	L	200	0	1	100%" "600000 III 10:R	K	125	21	22	" "2 III:B	B	3			100%"; do
    IFS=: read -r arguments expected <<<"$plan"
    # shellcheck disable=SC2086
    run --plan $arguments
    expect_status 0 "--plan $arguments"
    [[ $(cat "$work/out") == "$expected" ]] || fail "--plan $arguments gives '$(cat "$work/out")'"
done
# The columns below 0.065 and above 10 (nonconformities per 100 items); double plans with their
# second stage cumulative, the single plan where the double table says "*".
for plan in "2000 II 0.010:K	Q	1250	0	1	" "500 II 25:H	H	50	21	22	" \
    "500 II 1.0 --double:H	H	32	32	0	2	1	2	" "2000 II 10 --double --severity tightened:K	K	80	80	9	14	23	24	" \
    "500 II 0.40 --double:H	G	32		0	1			" "4 III 15 --double:B	B	2	2	0	2	1	2	100%"; do
    IFS=: read -r arguments expected <<<"$plan"
    # shellcheck disable=SC2086
    run --plan $arguments
    expect_status 0 "--plan $arguments"
    [[ $(cat "$work/out") == "$expected" ]] || fail "--plan $arguments gives '$(cat "$work/out")'"
done
run --plan 500 II 2.5 --double
grep -q "写し一つだけ" "$work/err" || fail "a double plan of one copy of the table is not said to be"
for wrong in "1 II" "500 IV" "500 II 0.3" "500" "500 II 1.0 x" "abc II" "500 II 25 --measure items" \
    "500 II --double" "500 II 1.0 --measure percent"; do
    # shellcheck disable=SC2086
    run --plan $wrong
    expect_status 2 "--plan $wrong"
done
# Cells the copies of the table disagree on, and a table not found, give no plan.
for refused in "50 II 15 --severity reduced:確かめられない" "5 II 10 --double --severity tightened:確かめられない" \
    "500 II 1.0 --double --severity reduced:ゆるい検査の二回抜取方式の表はありません"; do
    # shellcheck disable=SC2086
    run --plan ${refused%%:*}
    expect_status 1 "--plan ${refused%%:*}"
    grep -qF -- "${refused##*:}" "$work/err" || fail "--plan ${refused%%:*} says $(cat "$work/err")"
done
# The curves beside the OC: p, Pa, AOQ (%), ATI, Pa of the one lot (hypergeometric), ASN; at
# p = 1 % against their exact sums.
for oc in "500 II 1.0:1	0.910565	0.819508	90.2459	0.919424	50" \
    "500 II 1.0 --double:1	0.894870	0.826725	86.6373	0.903614	39.4988"; do
    # shellcheck disable=SC2086
    run --oc ${oc%%:*}
    expect_status 0 "--oc ${oc%%:*}"
    [[ $(awk -F'\t' '$1 == 1' "$work/out") == "${oc#*:}" ]] ||
        fail "--oc ${oc%%:*} at 1 %: $(awk -F'\t' '$1 == 1' "$work/out")"
    grep -q "AOQL" "$work/err" || fail "--oc ${oc%%:*} does not give the AOQL"
done
# Nonconformities are Poisson, with no curve of one lot: n 50 at 40 per 100 items is λ = 20,
# Pa(Ac 21) = Σ e^-20 20^d / d!.
run --oc 500 II 25
[[ $(awk -F'\t' '$1 == 40 { print $2 "|" $5 }' "$work/out") == "0.643698|" ]] ||
    fail "--oc of nonconformities: $(awk -F'\t' '$1 == 40' "$work/out")"

# A lot drawn by its plan, inspected, judged and corrected; in a store of its own.
XDG_DATA_HOME="$work/lots" run --level ii --aql 1 500 --item " A-100 " --lot L-7 --inspector 佐藤
expect_status 0 "a draw by its plan"
[[ $(wc -l <"$work/out") -eq 50 ]] || fail "the plan's n of 50 was not drawn"
marks=$(head -n 2 "$work/out" | paste -sd,)
lots() { XDG_DATA_HOME="$work/lots" run "$@"; }
lots 100 5 --item B-2
lots --list
[[ $(tail -n 1 "$work/out" | cut -f 6-8) == $'A-100\tL-7\t未判定' ]] ||
    fail "the lot is not listed with its texts: $(cat "$work/out")"
for refused in "--result 9 --count 0:記録番号 9" "--result 1 --count 51:抜き取り数 50" \
    "--result 1 --nonconforming 33000:33000" "--result 1 --count 0 --verdict accept:--verdict" \
    "--result 2 --count 0:--verdict" "--result 1 --nonconforming 4,4:番号 4 が二度"; do
    # shellcheck disable=SC2086
    lots ${refused%%:*}
    expect_status 1 "${refused%%:*}"
    grep -qF -- "${refused##*:}" "$work/err" || fail "${refused%%:*} says $(cat "$work/err")"
done
lots --result 1 --count 0 --remark $'a\tb'
expect_status 1 "a remark with a tab"
grep -q "備考" "$work/err" || fail "a remark with a tab: $(cat "$work/err")"
for usage in "--result 1" "--result 1 --count 1 --nonconforming 3" "--result x --count 1" \
    "--result 1 --count 1 --verdict maybe" "--level II 500 10" "--level II 500" "--count 1 100 5"; do
    # shellcheck disable=SC2086
    lots $usage
    expect_status 2 "usage '$usage'"
done
lots --result 1 --nonconforming "$marks"
expect_status 0 "a result by its marks"
[[ $(cat "$work/out") == $'1\t2\t1\t2\t不合格' ]] || fail "two marked of Ac 1 Re 2: $(cat "$work/out")"
lots --result 1 --count 1
expect_status 1 "a correction without a reason"
lots --result 1 --count 1 --reason 測り直し
[[ $status -eq 0 && $(cat "$work/out") == $'1\t1\t1\t2\t合格' ]] || fail "the correction: $(cat "$work/out")"
lots --result 2 --count 3 --verdict reject --inspector 田中
[[ $status -eq 0 && $(cat "$work/out") == $'2\t3\t\t\t不合格' ]] || fail "the inspector's own verdict: $(cat "$work/out")"
lots --show 1
[[ $(grep -c '^result' "$work/out") -eq 2 ]] || fail "--show does not show the result and its correction"
grep -q $'^result\t3\t.*\t2\t'"${marks/,/ }"$'\t不合格\tII 1.0 H 1 2\t佐藤' "$work/out" ||
    fail "--show does not show the first result as it was: $(cat "$work/out")"
# A pipe planted as the settings file is passed over, said so, and never waited on.
mkdir -p "$work/piped/tolbek"
mkfifo "$work/piped/tolbek/tolbek.conf"
XDG_CONFIG_HOME="$work/piped" XDG_DATA_HOME="$work/lots" timeout 20 "$draw" --list >"$work/out" 2>"$work/err" ||
    fail "a pipe as the settings file: status $?: $(cat "$work/err")"
grep -q "tolbek.conf は通常のファイルではない" "$work/err" || fail "the piped settings file is not named: $(cat "$work/err")"

# Qt's own warnings name the program as every message does.
lots --show 1 --pdf /dev/null
expect_status 0 "--pdf into /dev/null"
! grep -v '^tolbek-draw: ' "$work/err" || fail "a message does not name the program"
lots --list --csv
python3 - "$work/out" <<'PY' || fail "the lot list does not read back as CSV: $(cat "$work/out")"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
assert [r["記録番号"] for r in rows] == ["2", "1"], rows
assert (rows[1]["品目"], rows[1]["ロット番号"], rows[1]["検査者"]) == ("A-100", "L-7", "佐藤"), rows[1]
assert (rows[1]["不適合品数"], rows[1]["判定"], rows[1]["抜取方式"]) == ("1", "合格", "II 1.0 H 1 2"), rows[1]
assert (rows[0]["不適合品数"], rows[0]["判定"], rows[0]["検査者"]) == ("3", "不合格", "田中"), rows[0]
assert rows[0]["UTC との差"][3] in "+-" and len(rows[0]["抽出日時"]) == 19, rows[0]
PY
lots --verify
[[ $status -eq 0 && $(cat "$work/out") == 5 ]] || fail "--verify of two draws and three results: $(cat "$work/out")"
grep -qx "tolbek-draw: 全 5 件の記録（抽出 2 件・検査結果 3 件）はすべて元のままです" "$work/err" ||
    fail "--verify does not say what it counted: $(cat "$work/err")"

# A series through the switching rules, in a store of its own: two lots not accepted in four
# tighten it, five more stop it, and only a recorded resumption lets it go on, tightened.
series() { XDG_DATA_HOME="$work/series" run "$@"; }
lot_judged() { # d of the next lot of A-100 at II 1.0
    series 500 --level II --aql 1.0 --item A-100 "${@:2}"
    expect_status 0 "a lot of the series"
    drawn=$(wc -l <"$work/out")
    series --list 1
    series --result "$(cut -f1 "$work/out")" --count "$1"
    expect_status 0 "its result"
}
for plan in "normal:H	H	50	1	2	" "tightened:H	J	80	1	2	" "reduced:H	J	32	1	2	"; do
    series --plan 500 II 1.0 --severity "${plan%%:*}"
    [[ $(cat "$work/out") == "${plan#*:}" ]] || fail "--plan --severity ${plan%%:*}: $(cat "$work/out")"
done
series --oc 500 II 1.0
awk -F'\t' 'NR == 1 && !($1 == 0 && $2 == 1) { exit 1 } $1 == 1 && $2 != "0.910565" { exit 1 }
    $2 > last && NR > 1 { exit 1 } { last = $2 } END { exit last > 0.01 }' "$work/out" ||
    fail "--oc does not fall from 1 through Pa(1 %) = 0.910565: $(head -n 12 "$work/out")"
lot_judged 2
lot_judged 0 --resubmitted
lot_judged 0
lot_judged 2
[[ $drawn -eq 50 ]] || fail "the fourth lot was not drawn under normal inspection"
series --scheme A-100 II 1.0
[[ $(head -n 1 "$work/out") == $'tightened\t0\t0\t直近 3 ロット中 2 ロットが不合格' ]] ||
    fail "--scheme after two rejected in three counted: $(cat "$work/out")"
[[ $(tail -n +2 "$work/out" | cut -f1 | paste -sd' ') == "1 5 7" ]] ||
    fail "--scheme does not list the lots that decided it: $(cat "$work/out")"
# A lot of a series is drawn under the series' severity, recorded or not; another is refused.
series 500 --level II --aql 1.0 --item A-100 --severity normal
expect_status 1 "a lot of a tightened series under normal inspection"
grep -q "きつい検査" "$work/err" || fail "--severity normal: $(cat "$work/err")"
series --no-record 500 --level II --aql 1.0 --item A-100
[[ $status -eq 0 && $(wc -l <"$work/out") -eq 80 ]] ||
    fail "an unrecorded lot of a tightened series is not drawn by its plan: $(cat "$work/err")"
lot_judged 2 --severity tightened
for i in 2 3 4 5; do lot_judged 2; done
[[ $drawn -eq 80 ]] || fail "tightened lots are not drawn by Table II-B"
for record in "" --no-record; do
    series $record 500 --level II --aql 1.0 --item A-100
    expect_status 1 "a draw ${record:+(unrecorded) }while the series is discontinued"
    grep -q "検査停止" "$work/err" || fail "no word of the discontinuation: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "a stopped series' numbers were printed"
done
series --decide reduce --item A-100 --level II --aql 1.0 --inspector 田中 --reason x
expect_status 1 "reduced inspection from a discontinuation"
series --decide resume --item A-100 --level II --aql 1.0 --inspector 田中
expect_status 2 "--decide without a reason"
series --decide resume --item A-100 --level ii --aql 1 --inspector 田中 --reason 是正処置を確認
expect_status 0 "--decide resume"
decided=$(cat "$work/out")
series --show "$decided"
[[ $status -eq 0 ]] && grep -q $'^decision\t'"$decided"$'\t.*\tA-100\tII\t1.0\t検査再開\t田中\t是正処置を確認$' "$work/out" ||
    fail "--show of a decision: $(cat "$work/out" "$work/err")"
series --list
[[ $(awk -F'\t' '$1 == 3 { print $9 } $1 == 1 { print "[" $9 "]" }' "$work/out" | paste -sd' ') == "再提出 []" ]] ||
    fail "--list does not mark the resubmitted lot: $(cat "$work/out")"
lot_judged 0
[[ $drawn -eq 80 ]] || fail "the series did not resume on tightened inspection"
# The authority starts a series on tightened inspection by a decision, never by --severity.
series --decide tighten --item B-7 --level II --aql 1.0 --inspector 田中 --reason 新しい供給者
expect_status 0 "--decide tighten for a new series"
series --no-record 500 --level II --aql 1.0 --item B-7
[[ $(wc -l <"$work/out") -eq 80 ]] || fail "a series started tightened is not drawn so"
series --decide tighten --item B-7 --level II --aql 1.0 --inspector 田中 --reason x
expect_status 1 "tightening a tightened series"
# A series whose tightened plan inspects every item (II 0.65, a lot of 30: G, n 32) goes on: each
# lot is drawn whole, judged, and counted, until five accepted bring it back to normal.
series --decide tighten --item G-30 --level II --aql 0.65 --inspector 田中 --reason 新しい供給者
for i in 1 2 3 4 5; do
    series 30 --level II --aql 0.65 --item G-30
    [[ $status -eq 0 && $(paste -sd' ' "$work/out") == "$(seq -s ' ' 30)" ]] ||
        fail "a lot on 100 % inspection is not every item, recorded: $(cat "$work/out" "$work/err")"
    series --list 1
    series --result "$(cut -f1 "$work/out")" --count 0
    expect_status 0 "the result of a lot on 100 % inspection"
done
series --scheme G-30 II 0.65
[[ $(head -n 1 "$work/out" | cut -f1) == normal ]] ||
    fail "five accepted lots on 100 % inspection did not bring the series back: $(cat "$work/out")"
# A lot above what the tool draws gets its plan and no draw, and leaves the series as it was.
series --plan 50000 II 0.65
expect_status 0 "the plan of a lot of 50000"
series 50000 --level II --aql 0.65 --item G-30
expect_status 1 "a draw of a lot of 50000"
grep -q "32736" "$work/err" || fail "a lot of 50000 is refused without its reason: $(cat "$work/err")"
series --scheme G-30 II 0.65
[[ $(head -n 1 "$work/out" | cut -f1-3) == $'normal\t0\t0' ]] ||
    fail "a refused lot moved the series: $(head -n 1 "$work/out")"
series --verify
expect_status 0 "--verify of a series with its decisions"

# A lot of three classes of defect, in a store of its own: the largest class's sample drawn, each
# smaller class's part of it said and recorded, each class judged by its own plan and switched
# in a series of its own; the lot accepted only when every class is.
classes() { XDG_DATA_HOME="$work/classes" run "$@"; }
classes 500 --level II --class 致命欠点=0.010 --class 重欠点=0.65 --class 軽欠点=2.5 --item C-1 \
    --lot L-1 --inspector 佐藤
expect_status 0 "a draw of three classes"
[[ $(wc -l <"$work/out") -eq 500 ]] || fail "the largest class's plan (0.010: all of 500) was not drawn"
grep -q "区分 致命欠点（AQL 0.010、n 1250、Ac 0、Re 1）: 抜き取ったすべて" "$work/err" ||
    fail "the critical class's plan is not said: $(cat "$work/err")"
minor=$(grep "区分 軽欠点" "$work/err" | sed 's/.*: //')
[[ $(wc -w <<<"$minor") -eq 50 ]] || fail "the minor class's part is not 50 of the drawn: $minor"
classes --show 1
grep -qx $'class\t軽欠点\tII 2.5 H 3 4\titems\t50\t'"$minor" "$work/out" ||
    fail "--show does not give the minor class with its items: $(grep class "$work/out")"
for refused in "--count 0:--count 致命欠点=D,重欠点=D,軽欠点=D" \
    "--count 致命欠点=0,重欠点=0:区分 軽欠点 の数がありません" \
    "--count 致命欠点=0,重欠点=0,軽欠点=0,外観=1:区分 外観 はありません" \
    "--count 致命欠点=0,重欠点=0,軽欠点=51:その区分の抜き取り数 50" \
    "--count 致命欠点=0,重欠点=0,軽欠点=0 --verdict accept:--verdict"; do
    # shellcheck disable=SC2086
    classes --result 1 ${refused%%:*}
    expect_status 1 "--result 1 ${refused%%:*}"
    grep -qF -- "${refused##*:}" "$work/err" || fail "--result 1 ${refused%%:*} says $(cat "$work/err")"
done
classes --result 1 --count 致命欠点=0,重欠点=1,軽欠点=4
expect_status 0 "the result of three classes"
[[ $(cat "$work/out") == $'1\t5\t\t\t不合格\n致命欠点\t0\t0\t1\t合格\n重欠点\t1\t1\t2\t合格\n軽欠点\t4\t3\t4\t不合格' ]] ||
    fail "the result of three classes prints $(cat "$work/out")"
classes --list
[[ $(cut -f8,10 "$work/out") == $'不合格\t致命欠点 0（合格）、重欠点 1（合格）、軽欠点 4（不合格）' ]] ||
    fail "--list of a lot of classes: $(cat "$work/out")"
classes --scheme C-1 II 2.5 --class 軽欠点
[[ $(head -n 1 "$work/out" | cut -f1-3) == $'normal\t0\t1' ]] || fail "the minor class's series: $(cat "$work/out")"
grep -q "品目 C-1・軽欠点：なみ検査" "$work/err" || fail "the minor class's series is not named: $(cat "$work/err")"
classes --scheme C-1 II 0.65 --class 重欠点
[[ $(head -n 1 "$work/out" | cut -f1-2) == $'normal\t2' ]] || fail "the major class's series: $(cat "$work/out")"
classes --scheme C-1 II 2.5
[[ $(head -n 1 "$work/out" | cut -f3) == 0 ]] || fail "a class counted for the lot's single plan"
classes --decide tighten --item C-1 --level II --aql 2.5 --class 軽欠点 --inspector 田中 --reason 顧客の指定
expect_status 0 "a decision on a class's series"
classes 500 --level II --class 重欠点=0.65 --class 軽欠点=2.5 --item C-1
grep -q "区分 軽欠点（AQL 2.5、n 50、Ac 2、Re 3）" "$work/err" ||
    fail "the tightened class is not drawn by Table II-B: $(cat "$work/err")"
grep -q "区分 重欠点（AQL 0.65、n 80、Ac 1、Re 2）" "$work/err" || fail "the major class moved with the minor"
for usage in "500 --class 重欠点=0.65" "500 --level II --aql 1.0 --class 重欠点=0.65" \
    "500 --level II --class 重欠点" "500 --level II --class 重欠点=0.3" \
    "500 --level II --class A=1.0 --class A=2.5" "--scheme C-1 II 2.5 --class 軽欠点=2.5"; do
    # shellcheck disable=SC2086
    classes $usage
    expect_status 2 "$usage"
done
# The item master: an item defined once, with who and why, changed by a later definition; a draw
# of N alone takes its level and classes.
classes --define-item K-5 --name ブラケット --drawing DWG-1001 --revision B --level II \
    --class 重欠点=0.65 --class 軽欠点=2.5 --inspection "外径|φ12.0±0.1|マイクロメータ" \
    --inspection 外観 --inspector 田中 --reason 新規
expect_status 0 "--define-item"
defined=$(cat "$work/out")
classes --define-item K-5 --name ブラケット --drawing DWG-1001 --revision C --level I \
    --class 重欠点=1.0 --inspector 田中 --reason 図面改訂
classes --items
[[ $(cat "$work/out") == $'K-5\tブラケット\tDWG-1001\tC\tI\t重欠点=1.0\tsingle\t'"$((defined + 1))" ]] ||
    fail "--items gives $(cat "$work/out")"
classes --show "$defined"
[[ $(head -n 1 "$work/out" | cut -f1,4-9) == $'item\tK-5\tブラケット\tDWG-1001\tB\tII\tsingle' &&
   $(grep -c '^class' "$work/out") -eq 2 ]] || fail "--show of a definition: $(cat "$work/out")"
grep -qx $'inspection\t外径\tφ12.0±0.1\tマイクロメータ' "$work/out" || fail "the inspection item is not shown"
classes 500 --item K-5
expect_status 0 "a draw of a defined item"
grep -q "区分 重欠点（AQL 1.0、n 13、Ac 0、Re 1）: 抜き取ったすべて" "$work/err" ||
    fail "the draw does not take the newest definition (level I, 重欠点 1.0): $(cat "$work/err")"
classes 500 --item Q-0
expect_status 1 "a draw of an item not defined"
grep -q "品目マスターにありません" "$work/err" || fail "no word of the missing item: $(cat "$work/err")"
for usage in "--define-item K-6 --level II --inspector a --reason b" \
    "--define-item K-6 --level II --class 重欠点=0.3 --inspector a --reason b"; do
    # shellcheck disable=SC2086
    classes $usage
    expect_status 2 "$usage"
done

# Nonconformities: more than the items, some of them marked.
classes 500 --level II --aql 40 --item P-9
expect_status 0 "a draw of a plan of nonconformities"
counted=$(classes --list 1 && cut -f1 "$work/out")
classes --result "$counted" --count 30
[[ $(cat "$work/out") == "$counted"$'\t30\t21\t22\t不合格' ]] || fail "30 nonconformities in 50 items: $(cat "$work/out")"
classes --show "$counted"
grep -qx $'measure\tnonconformities' "$work/out" || fail "--show does not say what the plan counts"
classes --verify
expect_status 0 "--verify of lots of classes and nonconformities"

# A defined item inspected by a double plan (II 1.0 at 500: H, n1 = n2 = 32, 0/2; 1/2), in a
# store of its own: the first sample, its result asking for the second, the second drawn from
# what the first left, and the lot judged on both counts.
twice() { XDG_DATA_HOME="$work/twice" run "$@"; }
twice --define-item D-1 --level II --aql 1.0 --double --inspector 田中 --reason 新規
expect_status 0 "an item of one AQL by a double plan"
twice --define-item D-2 --level II --class 重欠点=1.0 --double --inspector 田中 --reason 新規
expect_status 1 "classes by a double plan"
twice 500 --item D-1 --lot L-1
expect_status 0 "the first sample of a double plan"
first=$(sort -n "$work/out")
[[ $(wc -l <<<"$first") -eq 32 ]] || fail "the first sample is not n1 = 32: $(cat "$work/out")"
grep -q "第 1 サンプル（n1 32、Ac1 0、Re1 2、Ac2 1、Re2 2）" "$work/err" ||
    fail "the double plan is not said: $(cat "$work/err")"
twice --second-sample 2
expect_status 1 "a second sample before the first's result"
twice --result 2 --count 1
[[ $(cat "$work/out") == $'2\t1\t0\t2\t第 2 サンプルへ' ]] || fail "d1 between Ac1 and Re1: $(cat "$work/out")"
grep -q -- "--second-sample 2" "$work/err" || fail "no word of the second sample: $(cat "$work/err")"
twice --second-sample 2
expect_status 0 "the second sample"
second=$(sort -n "$work/out")
[[ $(wc -l <<<"$second") -eq 32 && -z $(comm -12 <(sort <<<"$first") <(sort <<<"$second")) ]] ||
    fail "the second sample is not 32 items the first left"
twice --second-sample 2
expect_status 1 "a second second sample"
[[ ! -s "$work/out" ]] || fail "a refused second sample printed numbers"
twice --result 4 --count 1
[[ $(cat "$work/out") == $'4\t2\t1\t2\t不合格' ]] || fail "the lot on both counts, 1 + 1: $(cat "$work/out")"
twice --show 4
grep -qx $'plan\tII 1.0 H 0 2 累計 1 2' "$work/out" && grep -qx $'second_of\t2' "$work/out" &&
    grep -qx $'first_count\t1' "$work/out" || fail "--show of a second sample: $(cat "$work/out")"
twice --scheme D-1 II 1.0
[[ $(head -n 1 "$work/out" | cut -f1-3) == $'normal\t0\t1' ]] || fail "the double lot's series: $(cat "$work/out")"
for usage in "500 --level II --aql 1.0 --class A=1.0 --double" "500 10 --double" \
    "--second-sample x"; do
    # shellcheck disable=SC2086
    twice $usage
    expect_status 2 "$usage"
done
twice --verify
expect_status 0 "--verify of a double lot"
# Each entry says which of the system's accounts made it, as the system names it.
twice --show 4
grep -qx $'account\t'"$(id -u) $(id -un)" "$work/out" ||
    fail "--show does not give the account: $(grep account "$work/out")"

# A signed checkpoint of the chain, checked later against it: it holds while the chain only grows,
# and fails for a changed or removed entry, a changed note, or another station's key.
signed() { XDG_DATA_HOME="$work/signed" run "$@"; }
for lot in 1 2 3; do signed 100 5; done
signed --station-key
key=$(cat "$work/out")
[[ "$key" =~ ^tolbek/[^+[:space:]]+\+[0-9a-f]{8}\+[A-Za-z0-9+/]{44}$ ]] || fail "the station's key: $key"
signed --checkpoint
cp "$work/out" "$work/checkpoint"
[[ $(sed -n 2p "$work/checkpoint") == 3 && $(sed -n 4p "$work/checkpoint") == "" ]] &&
    grep -q "^— tolbek/" "$work/checkpoint" || fail "the checkpoint: $(cat "$work/checkpoint")"
signed 100 5
signed --verify-checkpoint "$work/checkpoint" --key "$key"
expect_status 0 "a checkpoint the grown chain extends"
signed --station-key
[[ $(cat "$work/out") == "$key" ]] || fail "the station's key changed"
sed 's/^3$/2/' "$work/checkpoint" >"$work/changed"
signed --verify-checkpoint "$work/changed"
expect_status 1 "a checkpoint whose size was changed"
XDG_DATA_HOME="$work/other" run 100 5
XDG_DATA_HOME="$work/other" run --verify-checkpoint "$work/checkpoint"
expect_status 1 "a checkpoint checked with another station's key"
sqlite3 "$work/signed/tolbek/records.sqlite3" "UPDATE draws SET lot_size = 99 WHERE number = 2"
signed --verify-checkpoint "$work/checkpoint"
expect_status 1 "a chain whose entry before the checkpoint was changed"
grep -q "変えられたか" "$work/err" || fail "no word of the changed entry: $(cat "$work/err")"
sqlite3 "$work/signed/tolbek/records.sqlite3" "UPDATE draws SET lot_size = 100 WHERE number = 2"
signed --verify-checkpoint "$work/checkpoint"
expect_status 0 "the chain put back"
# The newest entries deleted together with the head: the store's own check cannot tell.
sqlite3 "$work/signed/tolbek/records.sqlite3" "DELETE FROM draws WHERE number >= 3"
rm "$work/signed/tolbek/records.sqlite3.head"
signed --verify-checkpoint "$work/checkpoint"
expect_status 1 "a chain whose newest entries were removed with its head"
grep -q "消されています" "$work/err" || fail "no word of the removed entries: $(cat "$work/err")"

# The first path line's first digit, changed whatever it was.
flip_path='0,/^path [0-9a-f]/{s/^path 0/path 1/;t;s/^path ./path 0/}'
# One entry proved to a third party with the proof and the public key alone, no store at hand;
# any changed line of the proof, or another key, and it no longer holds.
signed --prove 2
expect_status 0 "--prove"
cp "$work/out" "$work/proof"
XDG_DATA_HOME="$work/nowhere" run --check-proof "$work/proof" --key "$key"
expect_status 0 "a proof checked without a store"
grep -qx "number=2" "$work/out" || fail "the proof does not give its entry: $(cat "$work/out")"
[[ ! -e "$work/nowhere" ]] || fail "checking a proof made a store"
for change in 's/^index 1$/index 0/' 's/^entry ./entry A/' "$flip_path" \
    's/^[0-9][0-9]*$/9/' '$s/.$/A/'; do
    sed "$change" "$work/proof" >"$work/changed"
    ! cmp -s "$work/changed" "$work/proof" || fail "the change $change changed nothing"
    run --check-proof "$work/changed" --key "$key"
    expect_status 1 "a proof changed by $change"
done
XDG_DATA_HOME="$work/other" run --station-key
run --check-proof "$work/proof" --key "$(cat "$work/out")"
expect_status 1 "a proof checked with another station's key"
run --check-proof "$work/proof"
expect_status 2 "--check-proof without a key"

# An auditor's older checkpoint: the chain shown to have only grown since, with the key alone;
# any changed line, or a chain rewritten before it, and the proof does not hold or is refused.
signed --checkpoint
cp "$work/out" "$work/older"
signed --verify-checkpoint "$work/older"
older=$(cat "$work/out")
signed 100 5
signed 100 5
signed --prove-consistency "$work/older"
expect_status 0 "--prove-consistency"
cp "$work/out" "$work/consistency"
XDG_DATA_HOME="$work/nowhere" run --check-proof "$work/consistency" --key "$key"
expect_status 0 "a consistency proof checked without a store"
[[ $(head -n 1 "$work/out") == "$older" && $(sed -n 2p "$work/out" | cut -f1) == 4 ]] ||
    fail "the consistency proof's checkpoints: $(cat "$work/out"), the older $older"
for change in "$flip_path" 's/^2$/1/' 's/^4$/3/' '$s/.$/A/'; do
    sed "$change" "$work/consistency" >"$work/changed"
    ! cmp -s "$work/changed" "$work/consistency" || fail "the change $change changed nothing"
    run --check-proof "$work/changed" --key "$key"
    expect_status 1 "a consistency proof changed by $change"
done
sqlite3 "$work/signed/tolbek/records.sqlite3" "UPDATE draws SET lot_size = 99 WHERE number = 1"
signed --prove-consistency "$work/older"
expect_status 1 "--prove-consistency of a chain rewritten before the checkpoint"
[[ ! -s "$work/out" ]] || fail "a refused consistency proof printed: $(cat "$work/out")"
sqlite3 "$work/signed/tolbek/records.sqlite3" "UPDATE draws SET lot_size = 100 WHERE number = 1"

# Twenty draws at once: all recorded, numbered 1 to 20, the chain whole.
pids=()
for i in $(seq 20); do
    "$draw" 1000 50 >/dev/null 2>"$work/err$i" &
    pids+=($!)
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || fail "a draw of twenty at once failed: $(cat "$work/err$((i + 1))")"
done
[[ $("$draw" --list | cut -f1 | sort -n | tr '\n' ' ') == "$(seq -s ' ' 20) " ]] ||
    fail "twenty draws at once are numbered $("$draw" --list | cut -f1 | tr '\n' ' ')"
run --verify
expect_status 0 "--verify after twenty draws at once"
echo "tolbek-draw: draws, checks, statuses, list, show, CSV, PDF, verify, bad stores, plans, lots and results, a series through the switching rules, and twenty at once"

#!/usr/bin/env bash
# Signatures end to end: the real program proves the signer through PAM, under a scratch service
# "tolbek" in a mount namespace of the test's own, so the machine's own /etc/pam.d is never read
# or changed. Its module checks a password per account, as pam_unix would.
#   signing_test.sh PROGRAM
set -euo pipefail
draw=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ -z ${SIGNING_SCRATCH:-} ]]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/pam.d"
    # pam_exec hands the password over on standard input, ended by a NUL.
    cat >"$work/check-password" <<'CHECK'
#!/bin/sh
password=$(tr -d '\000')
[ "$password" = "pw-$PAM_USER" ]
CHECK
    chmod 755 "$work/check-password"
    # As Debian's common-auth: a failed check ends in pam_deny, which says the password is wrong.
    cat >"$work/pam.d/tolbek" <<PAM
auth [success=1 default=ignore] pam_exec.so quiet expose_authtok $work/check-password
auth requisite pam_deny.so
auth required pam_permit.so
account required pam_permit.so
PAM
    export SIGNING_SCRATCH=$work
    if [[ $(id -u) -eq 0 ]]; then
        namespace=(unshare --mount --propagation private)
    else
        namespace=(unshare --user --map-root-user --mount --propagation private)
    fi
    if ! "${namespace[@]}" true 2>/dev/null; then
        echo "SKIP: no mount namespace here (${namespace[*]})"
        exit 77
    fi
    status=0
    "${namespace[@]}" "$0" "$@" || status=$?
    exit $status
fi

# Inside the namespace: the scratch service in place of the machine's, as root of the namespace.
work=$SIGNING_SCRATCH
mount --bind "$work/pam.d" /etc/pam.d
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
store="$XDG_DATA_HOME/tolbek/records.sqlite3"
# Another account of the system, which approves: one every Debian system has.
approver=daemon
approver_account="$(id -u $approver) $approver"
me="$(id -u) $(id -un)"
run() {
    status=0
    "$draw" "$@" >"$work/out" 2>"$work/err" || status=$?
}
# Signs with the password on standard input, as a script or a pipe gives it.
sign() {
    local password=$1
    shift
    status=0
    "$draw" "$@" <<<"$password" >"$work/out" 2>"$work/err" || status=$?
}
expect_status() { [[ $status -eq $1 ]] || fail "$2: status $status, not $1: $(cat "$work/err")"; }
newest() { sqlite3 "$store" "SELECT max(number) FROM signatures"; }

run --level II --aql 1.0 500
run --result 1 --count 0 --inspector 佐藤
expect_status 0 "the result"

# The inspector signs 実施 with their own password; a wrong one is refused and records nothing.
sign wrong --sign 2 --meaning 実施 --signer "佐藤 一郎"
expect_status 1 "a wrong password"
grep -q "パスワードが違います" "$work/err" || fail "no word of the wrong password: $(cat "$work/err")"
[[ -z $(newest) ]] || fail "a refused signature was recorded"
sign "pw-$(id -un)" --sign 2 --meaning 実施 --signer "佐藤 一郎"
expect_status 0 "実施 by the inspector"
[[ $(cat "$work/out") == 3 ]] || fail "the signature's record number: $(cat "$work/out")"
grep -q "不適合 0 個" "$work/err" || fail "the signer was not shown what is signed: $(cat "$work/err")"
sign "pw-$(id -un)" --sign 2 --meaning 実施 --signer "佐藤 一郎"
expect_status 1 "the same signature twice"

# 承認 needs another account: the inspector's own is refused, the approver's taken.
sign "pw-$(id -un)" --sign 2 --meaning 承認 --signer "佐藤 一郎"
expect_status 1 "承認 by the account that did the work"
grep -q "別のアカウント" "$work/err" || fail "no word of another account: $(cat "$work/err")"
sign "pw-$approver" --sign 2 --meaning 承認 --signer "鈴木 花子" --login $approver
expect_status 0 "承認 by another account"
run --show 1
grep -qx $'signature\t3\t実施\t佐藤 一郎\t[0-9T:+-]*\t'"$me" "$work/out" &&
    grep -qx $'signature\t4\t承認\t鈴木 花子\t[0-9T:+-]*\t'"$approver_account" "$work/out" ||
    fail "--show does not give both signatures: $(cat "$work/out")"
run --show 1 --csv
[[ $(sed -n 2p "$work/out" | tr -d '\r') == *",\"実施 佐藤 一郎（$me）"*"・承認 鈴木 花子（$approver_account）"*'"' ]] ||
    fail "the CSV does not name both signatures: $(sed -n 2p "$work/out")"
run --show 4
grep -q $'^signature\t4\t2\t承認\t鈴木 花子\t' "$work/out" &&
    grep -qx $'account\t'"$me" "$work/out" || fail "--show of a signature: $(cat "$work/out")"

# A correction is unsigned until it is signed; the corrected result can no longer be signed.
run --result 1 --count 1 --reason 測り直し --inspector 佐藤
expect_status 0 "the correction"
run --show 1
[[ $(grep -c $'^signature\t' "$work/out") -eq 3 && $(tail -n +2 "$work/out" | grep -A3 $'^result\t5\t' | grep -c $'^signature\tなし$') -eq 1 ]] ||
    fail "the correction does not show unsigned: $(cat "$work/out")"
sign "pw-$approver" --sign 2 --meaning 確認 --signer "鈴木 花子" --login $approver
expect_status 1 "a signature of a corrected result"
grep -q "記録 5 で訂正" "$work/err" || fail "no word of the correction: $(cat "$work/err")"
# A decision and an item's definition are signed as a result is; an older definition is not.
run --decide tighten --item A-100 --level II --aql 1.0 --inspector 品質課 --reason 顧客の指定
expect_status 0 "the decision"
decision=$(cat "$work/out")
sign "pw-$approver" --sign "$decision" --meaning 承認 --signer "鈴木 花子" --login $approver
expect_status 0 "承認 of a decision"
run --define-item A-100 --level II --aql 1.0 --inspector 品質課 --reason 新規
older=$(cat "$work/out")
run --define-item A-100 --level II --aql 0.65 --inspector 品質課 --reason 図面の改訂
newer=$(cat "$work/out")
sign "pw-$approver" --sign "$older" --meaning 確認 --signer "鈴木 花子" --login $approver
expect_status 1 "a signature of an older definition"
grep -q "記録 $newer で訂正" "$work/err" || fail "no word of the newer definition: $(cat "$work/err")"
sign "pw-$approver" --sign "$newer" --meaning 確認 --signer "鈴木 花子" --login $approver
expect_status 0 "確認 of the newest definition"
run --show "$newer"
grep -q $'^signature\t[0-9]*\t確認\t鈴木 花子\t' "$work/out" || fail "--show of a signed definition: $(cat "$work/out")"

# Only results, decisions and item definitions are signed.
for record in 1 3 99; do
    sign "pw-$(id -un)" --sign $record --meaning 確認 --signer "佐藤 一郎"
    expect_status 1 "a signature of record $record"
done

# A signature's every column is covered by the chain.
run --verify
expect_status 0 "the chain with signatures"
grep -q "全 10 件の記録（抽出 1 件・検査結果 2 件・判断 1 件・品目の定義 2 件・署名 4 件）" "$work/err" ||
    fail "--verify does not count the signatures: $(cat "$work/err")"
for column in signed_at entry_number entry_hash meaning signer name version account; do
    cp "$store" "$work/kept"
    sqlite3 "$store" "UPDATE signatures SET $column = CASE WHEN $column = '2' THEN '3' ELSE '2' END WHERE number = 4"
    rm -f "$store-journal"
    run --verify
    [[ $status -eq 1 ]] || fail "a changed $column was not found: $(cat "$work/out") $(cat "$work/err")"
    cp "$work/kept" "$store"
done
echo "signing: PAM, 承認 by another account, corrections unsigned, every column chained"

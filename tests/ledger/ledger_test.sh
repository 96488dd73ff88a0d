#!/usr/bin/env bash
# The ledger on a real PostgreSQL server: ten stations drawing and pushing at once, the server
# stopped and started again in the middle, a station killed while it pushes, and a ledger that
# refuses every change and is checked against each station's store.
#   ledger_test.sh PROGRAM PUSHER_TEST HISTORY_TEST
set -euo pipefail
draw=$1
pusher_test=$2
history_test=$3
source "$(dirname "$0")/scratch_postgres.sh"
# In the sanitizer build, LeakSanitizer's tracer can crash walking the dynamic TLS of what Qt's
# PostgreSQL driver loads at run time (libpq, OpenSSL). Not following that TLS can only report
# more leaks, never fewer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
scratch_work
fail() { echo "FAIL: $*" >&2; exit 1; }
start_postgres "$work/pg"
# The set-up as docs/ledger.md gives it: the roles made by an administrator, then the schema and the
# stations by the database's owner, who is no superuser.
psql_as ledger_admin -c "CREATE ROLE plant LOGIN" -c "CREATE DATABASE tolbek OWNER plant"
postgres_database=tolbek
"$draw" --ledger-schema >"$work/schema.sql"
psql_as plant -f "$work/schema.sql" 2>"$work/err" && fail "the schema ran without the role tolbek_station"
grep -q "CREATE ROLE tolbek_station NOLOGIN" "$work/err" || fail "no word of the missing role: $(cat "$work/err")"
psql_as ledger_admin -c "CREATE ROLE tolbek_station NOLOGIN"
for i in $(seq 10); do psql_as ledger_admin -c "CREATE ROLE station_$i LOGIN IN ROLE tolbek_station"; done
psql_as plant -f "$work/schema.sql"
psql_as plant -f "$work/schema.sql"  # run again by a careful administrator: no harm
add_station() { # NAME LOGIN
    psql_as plant -c "INSERT INTO tolbek_stations (station, login) VALUES ('$1', '$2')"
}
for i in $(seq 10); do add_station "station-$i" "station_$i"; done

# Each station has its own store and settings; the station's name is set there.
station() { # NUMBER ARGS...: tolbek-draw as that station
    local i=$1
    shift
    XDG_DATA_HOME="$work/station$i/data" XDG_CONFIG_HOME="$work/station$i/config" \
        XDG_RUNTIME_DIR="$work/station$i/run" "$draw" "$@"
}
for i in $(seq 10); do
    mkdir -p "$work/station$i/config/tolbek" "$work/station$i/run"
    chmod 700 "$work/station$i/run"
    printf '[ledger]\nconnection=%s\nstation=station-%s\n' "$(postgres_connection "station_$i")" "$i" \
        >"$work/station$i/config/tolbek/tolbek.conf"
done
ledger_count() { psql_as ledger_admin -At -c "SELECT count(*), count(DISTINCT (station, local_number)) FROM tolbek_ledger"; }

# Ten stations at once, 100 entries each, pushing after every tenth.
pids=()
for i in $(seq 10); do
    (
        for n in $(seq 100); do
            station "$i" 1000 5 >/dev/null
            if ((n % 10 == 0)); then station "$i" --push >/dev/null 2>&1 || exit 1; fi
        done
    ) &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a station's draws and pushes failed"; done
[[ $(ledger_count) == "1000|1000" ]] || fail "ten stations of 100 left the ledger at $(ledger_count)"
for i in 1 7; do
    station "$i" --verify --ledger >"$work/out" 2>"$work/err" || fail "station $i: $(cat "$work/err")"
    [[ $(cat "$work/out") == $'1000\t0' ]] || fail "station $i verifies $(cat "$work/out")"
done
station 3 --ledger-status >"$work/out" 2>/dev/null
[[ $(cut -f1-3 "$work/out") == $'station-3\t0\t100' ]] || fail "--ledger-status says $(cat "$work/out")"
# Each station signed heads of the ledger it saw at its pushes, one a hundred entries at most
# (or five minutes), and each signature holds.
[[ $(psql_as ledger_admin -At -c "SELECT count(DISTINCT station), count(*) BETWEEN 10 AND 100 FROM tolbek_checkpoints") == "10|t" ]] ||
    fail "the stations' signed heads: $(psql_as ledger_admin -At -c "SELECT station, position FROM tolbek_checkpoints")"
station 4 --verify --ledger >"$work/out" 2>"$work/err" || fail "station 4: $(cat "$work/err")"
signed_heads=$(psql_as ledger_admin -At -c "SELECT count(*) FROM tolbek_checkpoints")
grep -q "署名 $signed_heads 件" "$work/err" || fail "--verify --ledger does not count the $signed_heads signed heads: $(cat "$work/err")"

# One series across stations: a lot of A-100 rejected at station 1, another at station 2 (not
# sent yet), and station 2 draws the next under tightened inspection; station 3, once station 2
# has pushed, sees the same series, and --list shows every station's lots.
judged_lot() { # STATION D [ITEM]: a lot of A-100 by its plan, judged with d nonconforming
    station "$1" 500 --level II --aql 1.0 --item "${3:-A-100}" >"$work/lot" || fail "station $1 could not draw ${3:-A-100}"
    local number
    number=$(station "$1" --list 1 2>/dev/null | awk -F'\t' '$1 == "station-'"$1"'" { print $2; exit }')
    station "$1" --result "$number" --count "$2" >/dev/null 2>&1 || fail "station $1 could not judge record $number"
}
judged_lot 1 2
station 1 --push >/dev/null 2>&1
judged_lot 2 2
station 2 500 --level II --aql 1.0 --item A-100 >"$work/lot"
[[ $(wc -l <"$work/lot") -eq 80 ]] || fail "station 2 did not draw the series' tightened plan"
station 2 --push >/dev/null 2>&1
station 3 --scheme A-100 II 1.0 >"$work/out" 2>/dev/null
[[ $(head -n 1 "$work/out" | cut -f1) == tightened ]] || fail "station 3 sees the series as $(cat "$work/out")"
[[ $(tail -n +2 "$work/out" | cut -f6 | sort -u) == A-100 ]] || fail "--scheme lists $(cat "$work/out")"
station 3 --list 4 >"$work/out" 2>"$work/err"
[[ $(cut -f1 "$work/out" | head -n 3 | paste -sd' ') == "station-2 station-2 station-1" &&
   $(wc -l <"$work/out") -eq 4 ]] || fail "--list with a ledger: $(cat "$work/out")"
grep -q "未送信 0 件" "$work/err" || fail "--list does not say what is not sent: $(cat "$work/err")"
# A lot of station 3 numbered as station 1's judged one takes no result of station 1's.
station 3 500 --level II --aql 1.0 --item A-100 >/dev/null
station 3 --push >/dev/null 2>&1
station 5 --list 1 >"$work/out" 2>/dev/null
[[ $(cut -f1,2,9 "$work/out") == $'station-3\t101\t未判定' ]] || fail "station 3's lot is listed as $(cat "$work/out")"
# A decision counts where it arrived among the lots of other stations: a lot of B-200 at station
# 1, tightened by station 2, then a lot at station 4, the first counted under tightened.
judged_lot 1 0 B-200
station 1 --push >/dev/null 2>&1
station 2 --decide tighten --item B-200 --level II --aql 1.0 --inspector 検査長 --reason 工程の変更 \
    >/dev/null 2>&1 || fail "station 2 could not tighten B-200"
station 2 --push >/dev/null 2>&1
judged_lot 4 0 B-200
station 4 --push >/dev/null 2>&1
station 5 --scheme B-200 II 1.0 >"$work/out" 2>/dev/null
[[ $(head -n 1 "$work/out" | cut -f1,3) == $'tightened\t1' ]] || fail "B-200 across stations: $(cat "$work/out")"
# Each class of defect is a series of its own across stations: 軽欠点 of C-9 rejected twice at
# station 6 tightens it at station 7, while 重欠点 stays on normal inspection.
for lot in 1 2; do
    station 6 500 --level II --class 重欠点=1.0 --class 軽欠点=4.0 --item C-9 >/dev/null 2>&1 ||
        fail "station 6 could not draw a lot of classes"
    number=$(station 6 --list 1 2>/dev/null | awk -F'\t' '$1 == "station-6" { print $2; exit }')
    station 6 --result "$number" --count 重欠点=0,軽欠点=9 >/dev/null 2>&1 ||
        fail "station 6 could not judge its lot of classes"
done
station 6 --push >/dev/null 2>&1
station 7 500 --level II --class 重欠点=1.0 --class 軽欠点=4.0 --item C-9 >/dev/null 2>"$work/err"
grep -q "区分 軽欠点（AQL 4.0、n 50、Ac 3、Re 4）" "$work/err" ||
    fail "station 7 does not draw 軽欠点 tightened: $(cat "$work/err")"
grep -q "区分 重欠点（AQL 1.0、n 50、Ac 1、Re 2）" "$work/err" ||
    fail "station 7 moved 重欠点 with 軽欠点: $(cat "$work/err")"
station 7 --scheme C-9 II 4.0 --class 軽欠点 >"$work/out" 2>/dev/null
[[ $(head -n 1 "$work/out" | cut -f1) == tightened ]] || fail "軽欠点 across stations: $(cat "$work/out")"
# An item's definition goes to the ledger as every entry does, and lists as no lot.
station 7 --define-item C-9 --level II --class 重欠点=1.0 --class 軽欠点=4.0 --inspector 田中 \
    --reason 新規 >/dev/null 2>&1 || fail "station 7 could not define an item"
station 7 --push >/dev/null 2>&1 || fail "station 7 could not push an item's definition"
[[ $(psql_as ledger_admin -At -c "SELECT item FROM tolbek_ledger WHERE kind = 'item'") == C-9 ]] ||
    fail "the definition is not in the ledger"
station 7 --verify --ledger >"$work/out" 2>"$work/err" || fail "--verify --ledger with a definition: $(cat "$work/err")"
station 7 --list 1 >"$work/out" 2>/dev/null
[[ $(cut -f1 "$work/out") == station-7 && $(cut -f7 "$work/out") == C-9 ]] ||
    fail "--list with a definition newest: $(cat "$work/out")"
# The master is shared: station 8 draws C-9 by station 7's definition, 軽欠点 as its series stands.
station 8 500 --item C-9 >/dev/null 2>"$work/err" || fail "station 8 could not draw C-9 by the master: $(cat "$work/err")"
grep -q "区分 軽欠点（AQL 4.0、n 50、Ac 3、Re 4）" "$work/err" ||
    fail "station 8 did not take the shared definition: $(cat "$work/err")"
psql_as ledger_admin -At -c "SELECT count(*) FROM tolbek_ledger" >"$work/count"

# The server stopped in the middle: the station keeps drawing, the push says what is not sent,
# and after the server is back one push catches up, nothing lost or doubled.
for n in $(seq 20); do station 1 100 3 >/dev/null; done
stop_postgres
status=0
station 1 --push >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 3 && $(cat "$work/out") == $'0\t20' ]] ||
    fail "a push to a stopped server: status $status, $(cat "$work/out") $(cat "$work/err")"
grep -q "台帳に接続できません" "$work/err" || fail "no word of the ledger down: $(cat "$work/err")"
station 1 --ledger-status >"$work/out" 2>/dev/null && fail "--ledger-status with the server down is not a failure"
[[ $(cut -f2 "$work/out") == 20 && -n $(cut -f4 "$work/out") ]] ||
    fail "--ledger-status with the server down does not say what it knows: $(cat "$work/out")"
station 1 100 3 >/dev/null || fail "a station does not draw while the server is down"
restart_postgres
station 1 --push >"$work/out" 2>/dev/null || fail "the push after the restart"
[[ $(cat "$work/out") == $'21\t0' ]] || fail "the push after the restart sent $(cat "$work/out")"
base=$(cat "$work/count")
station 1 --push >"$work/out" 2>/dev/null
[[ $(cat "$work/out") == $'0\t0' ]] || fail "a repeated push sent $(cat "$work/out")"
[[ $(ledger_count) == "$((base + 21))|$((base + 21))" ]] || fail "after the restart the ledger holds $(ledger_count)"

# A station killed while it pushes: the lock the link trigger takes is held, so the push waits
# inside its statement; killed there, the server ends that statement whole or not at all, and the
# next push sends what is missing, each entry once.
for n in $(seq 5); do station 2 100 3 >/dev/null; done
advisory_locks() { psql_as ledger_admin -At -c "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND $1"; }
wait_for_locks() { # CONDITION: until one advisory lock is so, however busy the machine
    for _ in $(seq 600); do [[ $(advisory_locks "$1") -eq 1 ]] && return; sleep 0.1; done
    fail "no advisory lock is $1"
}
psql_as ledger_admin -c "SELECT pg_advisory_lock(2859001), pg_sleep(600)" >/dev/null 2>&1 &
holder=$!
wait_for_locks granted
PGOPTIONS="-c lock_timeout=1h" station 2 --push >/dev/null 2>&1 &  # waits as long as it takes
pusher=$!
wait_for_locks "NOT granted"
pkill -9 -P "$pusher"  # tolbek-draw itself, not the shell around it
kill -9 "$pusher" 2>/dev/null || true  # the shell, unless it has ended and been reaped already
wait "$pusher" 2>/dev/null || true
psql_as ledger_admin -c "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND granted" >/dev/null
wait "$holder" 2>/dev/null || true
station 2 --push >"$work/out" 2>"$work/err" || fail "the push after a killed one: $(cat "$work/err")"
[[ $(cut -f2 "$work/out") == 0 ]] || fail "the push after a killed one left $(cat "$work/out")"
[[ $(ledger_count) == "$((base + 26))|$((base + 26))" ]] || fail "after a killed push the ledger holds $(ledger_count)"

# A station that holds the link's lock and goes quiet stalls no other: a push waits a while for
# the lock, then says why it gave up, and sends once the lock is free.
psql_as ledger_admin -c "SELECT pg_advisory_lock(2859001), pg_sleep(600)" >/dev/null 2>&1 &
holder=$!
wait_for_locks granted
station 3 100 3 >/dev/null
status=0
timeout 300 env PGOPTIONS="-c lock_timeout=2s" XDG_DATA_HOME="$work/station3/data" \
    XDG_CONFIG_HOME="$work/station3/config" XDG_RUNTIME_DIR="$work/station3/run" \
    "$draw" --push >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 3 ]] && grep -q "lock timeout" "$work/err" ||
    fail "a push behind a held lock ends $status: $(cat "$work/err")"
psql_as ledger_admin -c "SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' AND granted" >/dev/null
wait "$holder" 2>/dev/null || true
station 3 --push >"$work/out" 2>/dev/null && [[ $(cat "$work/out") == $'1\t0' ]] ||
    fail "the push once the lock is free: $(cat "$work/out")"

# Two pushes of one station at once send each entry once, and both succeed.
for n in $(seq 30); do station 5 100 3 >/dev/null; done
station 5 --push >"$work/push1" 2>&1 &
first=$!
station 5 --push >"$work/push2" 2>&1 || fail "the second of two pushes at once: $(cat "$work/push2")"
wait "$first" || fail "the first of two pushes at once: $(cat "$work/push1")"
[[ $(psql_as ledger_admin -At -c "SELECT count(*), max(local_number) FROM tolbek_ledger WHERE station = 'station-5'") == "130|130" ]] ||
    fail "two pushes at once left station 5 with $(psql_as ledger_admin -At -c "SELECT count(*) FROM tolbek_ledger WHERE station = 'station-5'")"

# Two stations of one name (a cloned PC) pushing at once: one's entries are in the ledger, and
# the other says so, not sent, naming who sent the ones in its place.
for twin in a b; do
    mkdir -p "$work/twin-$twin/config/tolbek" "$work/twin-$twin/run"
    chmod 700 "$work/twin-$twin/run"
    printf '[ledger]\nconnection=%s\nstation=twin\n' "$(postgres_connection station_6)" \
        >"$work/twin-$twin/config/tolbek/tolbek.conf"
done
add_station twin station_6
twin() { # a|b ARGS...
    local which=$1
    shift
    XDG_DATA_HOME="$work/twin-$which/data" XDG_CONFIG_HOME="$work/twin-$which/config" \
        XDG_RUNTIME_DIR="$work/twin-$which/run" "$draw" "$@"
}
for n in $(seq 20); do twin a 100 3 >/dev/null; twin b 100 3 >/dev/null; done
status_a=0 status_b=0
twin a --push >/dev/null 2>"$work/err-a" &
pid_a=$!
twin b --push >/dev/null 2>"$work/err-b" || status_b=$?
wait "$pid_a" || status_a=$?
[[ $((status_a + status_b)) -eq 3 ]] || fail "twins pushing at once end $status_a and $status_b"
grep -q "同じ名前" "$work/err-a" "$work/err-b" || fail "the twin refused says $(cat "$work/err-a" "$work/err-b")"
loser=a
[[ $status_b -eq 3 ]] && loser=b
twin "$loser" --ledger-status >"$work/out" 2>/dev/null || true
[[ $(cut -f2 "$work/out") -ge 1 ]] || fail "the refused twin counts its entries as sent: $(cat "$work/out")"

# Nothing a station sends outside its own chain is taken: a copy of an entry under the next
# number, a number far ahead, an entry larger than any the program writes.
next=$(psql_as ledger_admin -At -c "SELECT max(local_number) + 1 FROM tolbek_ledger WHERE station = 'station-4'")
for forged in \
    "SELECT 'station-4', $next, kind, entry, local_hash FROM tolbek_ledger WHERE station = 'station-4' AND local_number = 5" \
    "SELECT 'station-4', 999999999999, kind, replace(entry, E'number=5\n', E'number=999999999999\n'), encode(digest(replace(entry, E'number=5\n', E'number=999999999999\n'), 'sha256'), 'hex') FROM tolbek_ledger WHERE station = 'station-4' AND local_number = 5" \
    "SELECT 'station-4', $next, 'draw', e, encode(digest(e, 'sha256'), 'hex') FROM (SELECT 'tolbek record' || E'\nnumber=$next\n' || repeat('x', 2000000) || E'\n' AS e) AS big"; do
    psql_as station_4 -c "INSERT INTO tolbek_ledger (station, local_number, kind, entry, local_hash) $forged" \
        >/dev/null 2>&1 && fail "the ledger took: $forged"
done
station 4 100 3 >/dev/null
station 4 --push >"$work/out" 2>&1 || fail "station 4 cannot push after the forgeries: $(cat "$work/out")"

# A ledger that cannot be used: a wrong password, a TLS mismatch, another plant's ledger. The
# draw is recorded all the same, the push says why, and the status what is not sent.
config_of() { echo "$work/station$1/config/tolbek/tolbek.conf"; }
with_connection() { # STATION CONNECTION NAME: the station's settings, pointed elsewhere
    printf '[ledger]\nconnection=%s\nstation=%s\n' "$2" "$3" >"$(config_of "$1")"
}
refused_push() { # STATION WHY
    station "$1" 100 3 >/dev/null || fail "station $1 does not draw when its ledger cannot be used"
    status=0
    station "$1" --push >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 3 ]] || fail "a push ($2) ends $status: $(cat "$work/err")"
    grep -q "$2" "$work/err" || fail "the push does not say '$2': $(cat "$work/err")"
    station "$1" --ledger-status >"$work/out" 2>/dev/null || true
    [[ $(cut -f2 "$work/out") -ge 1 ]] || fail "the status does not show the unsent draw: $(cat "$work/out")"
}
psql_as ledger_admin -c "CREATE ROLE locked LOGIN PASSWORD 'right' IN ROLE tolbek_station"
sed -i '1i local all locked scram-sha-256' "$postgres_folder/data/pg_hba.conf"
as_server_user "$pg_bin/pg_ctl" -D "$postgres_folder/data" reload >/dev/null
echo "*:*:*:locked:wrong" >"$work/pgpass"
chmod 600 "$work/pgpass"
with_connection 7 "$(postgres_connection locked)" station-7
PGPASSFILE="$work/pgpass" refused_push 7 "password authentication failed"
with_connection 8 "host=127.0.0.1 port=$postgres_port dbname=tolbek user=station_8 sslmode=require" station-8
refused_push 8 "SSL"
psql_as ledger_admin -c "CREATE DATABASE otherplant"
other=$(postgres_connection ledger_admin | sed 's/dbname=tolbek/dbname=otherplant/')
psql "$other" -X -q -v ON_ERROR_STOP=1 -f "$work/schema.sql" \
    -c "INSERT INTO tolbek_stations VALUES ('station-1', 'ledger_admin')" 2>/dev/null
with_connection 6 "$other" station-1  # another plant's station 1 sends first
station 6 --push >/dev/null 2>&1 || fail "the other plant's station could not push"
with_connection 1 "$other" station-1
refused_push 1 "別の工場の台帳"
for i in 1 6 7 8; do with_connection "$i" "$(postgres_connection "station_$i")" "station-$i"; done
station 7 --push >/dev/null 2>&1 && station 8 --push >/dev/null 2>&1 && station 1 --push >/dev/null 2>&1 ||
    fail "the stations do not catch up once their ledger is theirs again"

# A series the plant has stopped stays stopped at a station that can no longer read the ledger:
# C-300 stopped by station 6's lots, seen so by station 7, which then loses the ledger.
for lot in $(seq 7); do judged_lot 6 2 C-300; done
station 6 --push >/dev/null 2>&1
station 7 --scheme C-300 II 1.0 >"$work/out" 2>/dev/null
[[ $(head -n 1 "$work/out" | cut -f1) == discontinued ]] || fail "C-300 after seven rejected lots: $(cat "$work/out")"
with_connection 7 "host=$postgres_folder port=1 dbname=tolbek user=station_7" station-7
status=0
station 7 500 --level II --aql 1.0 --item C-300 >"$work/out" 2>"$work/err" || status=$?
[[ $status -ne 0 && ! -s "$work/out" ]] || fail "station 7 drew a stopped series without its ledger"
grep -q "検査停止" "$work/err" || fail "the refusal does not say the series is stopped: $(cat "$work/err")"
with_connection 7 "$(postgres_connection station_7)" station-7

# A station with no name of its own is its host's.
printf '[ledger]\nconnection=%s\n' "$(postgres_connection station_9)" >"$work/unnamed.conf"
mkdir -p "$work/unnamed/tolbek"
cp "$work/unnamed.conf" "$work/unnamed/tolbek/tolbek.conf"
XDG_CONFIG_HOME="$work/unnamed" XDG_DATA_HOME="$work/station9/data" XDG_RUNTIME_DIR="$work/station9/run" \
    "$draw" --ledger-status >"$work/out" 2>/dev/null || true
[[ $(cut -f1 "$work/out") == "$(hostname)" ]] || fail "an unnamed station is called $(cut -f1 "$work/out")"

# Nobody changes the ledger: a station may not, and the table's triggers refuse its owner too.
for change in "UPDATE tolbek_ledger SET station = 'x'" "DELETE FROM tolbek_ledger" "TRUNCATE tolbek_ledger"; do
    psql_as station_4 -c "$change" >/dev/null 2>&1 && fail "a station could: $change"
    psql_as ledger_admin -c "$change" >/dev/null 2>&1 && fail "the owner could: $change"
done
# A station cannot write a wrong link: what it sends for the link is replaced by the server's.
psql_as station_4 -c "INSERT INTO tolbek_ledger (station, local_number, kind, entry, local_hash,
    position, previous_hash, hash, written_by) VALUES ('station-4', 1001, 'draw', 'forged',
    encode(digest('forged', 'sha256'), 'hex'), 1, 'x', 'x', 'x')" >/dev/null 2>&1 &&
    fail "the server took an entry that is none"
# ...nor write under another station's name.
psql_as station_4 -c "INSERT INTO tolbek_ledger (station, local_number, kind, entry, local_hash)
    SELECT 'station-9', 101, kind, entry, local_hash FROM tolbek_ledger
    WHERE station = 'station-4' AND local_number = 1" >/dev/null 2>"$work/err" &&
    fail "station 4 wrote for station 9"
grep -q "ログイン station_4 はステーション station-9 の記録を送れません" "$work/err" ||
    fail "the refusal does not say why: $(cat "$work/err")"
station 4 --verify --ledger >/dev/null 2>&1 || fail "the ledger's own links do not hold after refused inserts"
# And a change made with the triggers put aside by a superuser breaks the chain where it is made.
psql_as ledger_admin -c "ALTER TABLE tolbek_ledger DISABLE TRIGGER USER;
    UPDATE tolbek_ledger SET entry = entry || ' ' WHERE position = 500;
    ALTER TABLE tolbek_ledger ENABLE TRIGGER USER" >/dev/null
station 5 --verify --ledger >/dev/null 2>"$work/err" && fail "a changed entry was not found"
grep -q "500 番目" "$work/err" || fail "the changed entry is not named: $(cat "$work/err")"
# The plant's settings file stands in for a station's own.
mkdir -p "$work/etc/tolbek"
mv "$work/station10/config/tolbek/tolbek.conf" "$work/etc/tolbek/tolbek.conf"
XDG_CONFIG_DIRS="$work/etc" station 10 --ledger-status >"$work/out" 2>"$work/err" ||
    fail "the system-wide settings are not read: $(cat "$work/err")"
[[ $(cut -f1-3 "$work/out") == $'station-10\t0\t100' ]] || fail "system-wide: $(cat "$work/out")"

# A store swapped for another is found by its hashes.
cp "$work/station9/data/tolbek/records.sqlite3" "$work/station8/data/tolbek/records.sqlite3"
cp "$work/station9/data/tolbek/records.sqlite3.head" "$work/station8/data/tolbek/records.sqlite3.head"
station 8 --verify --ledger >/dev/null 2>"$work/err" && fail "station 8's swapped store verifies"
grep -q "ハッシュが一致しません" "$work/err" || fail "the swapped store: $(cat "$work/err")"

# The program's own background push, at start and after each commit.
psql_as ledger_admin -c "CREATE ROLE background LOGIN IN ROLE tolbek_station"
add_station background-station background
add_station backlog-station background
LEDGER_CONNECTION=$(postgres_connection background) "$pusher_test" >"$work/out" 2>&1 ||
    fail "the background push: $(cat "$work/out")"

# The history window of a station: every station's lots, and what is not sent yet.
psql_as ledger_admin -c "CREATE ROLE history LOGIN IN ROLE tolbek_station"
add_station history-station history
add_station signing-station history
QT_QPA_PLATFORM=offscreen LEDGER_CONNECTION=$(postgres_connection history) "$history_test" >"$work/out" 2>&1 ||
    fail "the history window with a ledger: $(cat "$work/out")"

# The server rewrites its history from one place on, every link made again so that the chain
# holds: the chain's own check cannot tell, the stations' signed heads do, and a station's next
# push sends nothing to a ledger that no longer holds the head it saw. A note changed, and its
# signature no longer holds.
psql_as ledger_admin -c "ALTER TABLE tolbek_ledger DISABLE TRIGGER USER;
    UPDATE tolbek_ledger SET entry = rtrim(entry, ' ') WHERE position = 500;
    ALTER TABLE tolbek_ledger ENABLE TRIGGER USER" >/dev/null
station 3 --verify --ledger >/dev/null 2>"$work/err" || fail "the ledger put back: $(cat "$work/err")"
psql_as ledger_admin -c "ALTER TABLE tolbek_checkpoints DISABLE TRIGGER USER;
    UPDATE tolbek_checkpoints SET note = replace(note, E'\n' || position || E'\n', E'\n' || position - 1 || E'\n')
    WHERE station = 'station-2' AND position = (SELECT min(position) FROM tolbek_checkpoints WHERE station = 'station-2');
    ALTER TABLE tolbek_checkpoints ENABLE TRIGGER USER" >/dev/null
station 3 --verify --ledger >/dev/null 2>"$work/err" && fail "a changed signed head was not found"
grep -q "ステーション station-2 の台帳 [0-9]* 番目の署名が成り立ちません" "$work/err" ||
    fail "the changed signed head is not named: $(cat "$work/err")"
psql_as ledger_admin -c "ALTER TABLE tolbek_ledger DISABLE TRIGGER USER;
    UPDATE tolbek_ledger SET entry = replace(entry, E'\nlot_size=1000\n', E'\nlot_size=999\n') WHERE position = 600;
    UPDATE tolbek_ledger SET local_hash = encode(digest(convert_to(entry, 'UTF8'), 'sha256'), 'hex') WHERE position = 600;
    DO \$\$ DECLARE r record; link text; BEGIN
        SELECT hash INTO link FROM tolbek_ledger WHERE position = 599;
        FOR r IN SELECT * FROM tolbek_ledger WHERE position >= 600 ORDER BY position LOOP
            link := encode(digest(convert_to(link || E'\n' || r.position || E'\n' || r.station || E'\n' ||
                r.local_number || E'\n' || r.kind || E'\n' || r.local_hash, 'UTF8'), 'sha256'), 'hex');
            UPDATE tolbek_ledger SET previous_hash = (SELECT hash FROM tolbek_ledger WHERE position = r.position - 1),
                hash = link WHERE position = r.position;
        END LOOP;
    END \$\$;
    ALTER TABLE tolbek_ledger ENABLE TRIGGER USER" >/dev/null
owner=$(psql_as ledger_admin -At -c "SELECT station FROM tolbek_ledger WHERE position = 600")
witness=station-3
[[ $owner == station-3 ]] && witness=station-4
witness=${witness#station-}
station "$witness" --verify --ledger >/dev/null 2>"$work/err" && fail "a consistent rewrite was not found"
grep -q "連なりが切れています" "$work/err" && fail "the rewrite broke the chain itself: $(cat "$work/err")"
grep -q "が署名した台帳の [0-9]* 番目と、今の台帳が違います" "$work/err" ||
    fail "the rewrite is not found by the signed heads: $(cat "$work/err")"
station "$witness" 100 3 >/dev/null
status=0
station "$witness" --push >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 3 ]] && grep -q "前に確かめたものと違います" "$work/err" ||
    fail "a push to the rewritten ledger ends $status: $(cat "$work/err")"

echo "ledger: ten stations at once, the server stopped and started, a killed push, refused changes, forged and changed entries found, the plant's settings, the background push, the history window, the stations' signed heads"

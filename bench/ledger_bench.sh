#!/usr/bin/env bash
# The shared ledger at 10, 10,000, 100,000 and 1,000,000 entries, on a PostgreSQL server of its
# own in a scratch folder: a station's reads at a million against the same at ten, the check of
# the whole chain against psql reading the same rows, a push against a COPY of its entries.
#   bench/ledger_bench.sh BUILD_DIR     (some minutes: a million entries are linked one by one)
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/../tests/ledger/scratch_postgres.sh"
scratch_work
start_postgres "$work/pg"
"$build/programs/tolbek-draw/tolbek-draw" --ledger-schema >"$work/schema.sql"
for size in 10 10000 100000 1000000; do
    psql_as ledger_admin -c "CREATE DATABASE ledger_$size"
    postgres_database=ledger_$size psql_as ledger_admin -f "$work/schema.sql" 2>/dev/null
done
postgres_database=ledger_SIZE
LEDGER_CONNECTION=$(postgres_connection ledger_admin) TOLBEK_DRAW="$build/programs/tolbek-draw/tolbek-draw" \
    QT_QPA_PLATFORM=offscreen "$build/bench/ledger_bench" "$work"

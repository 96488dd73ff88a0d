# A PostgreSQL 15 server of a test's own: its data and its Unix socket in a scratch folder,
# and on the loopback address at a port picked at random, run as an unprivileged user (the server
# refuses root, and CI is root).
# Source it; scratch_work, start_postgres FOLDER, then psql_as ROLE ARGS..., stop_postgres,
# restart_postgres.
pg_bin=/usr/lib/postgresql/15/bin
postgres_folder=
postgres_database=postgres  # the one postgres_connection names
postgres_port=$((40000 + RANDOM % 20000))

# A scratch folder in $work that the server's user may enter, removed with the server at exit.
scratch_work() {
    work=$(mktemp -d)
    chmod 755 "$work"
    trap 'stop_postgres 2>/dev/null || true; rm -rf "$work"' EXIT
}

as_server_user() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

start_postgres() {
    postgres_folder=$1
    mkdir -p "$postgres_folder"
    if [[ $(id -u) -eq 0 ]]; then chown nobody "$postgres_folder"; fi
    as_server_user "$pg_bin/initdb" -D "$postgres_folder/data" -U ledger_admin -A trust \
        --no-sync >"$postgres_folder/initdb.log" 2>&1 || { cat "$postgres_folder/initdb.log"; return 1; }
    restart_postgres
}

restart_postgres() {
    as_server_user "$pg_bin/pg_ctl" -D "$postgres_folder/data" -l "$postgres_folder/server.log" -w \
        -o "-k $postgres_folder -c listen_addresses=127.0.0.1 -p $postgres_port -c fsync=off" start >/dev/null ||
        { cat "$postgres_folder/server.log"; return 1; }
}

stop_postgres() {
    as_server_user "$pg_bin/pg_ctl" -D "$postgres_folder/data" -m fast -w stop >/dev/null
}

# The libpq connection string of a role.
postgres_connection() {
    echo "host=$postgres_folder port=$postgres_port dbname=$postgres_database user=$1"
}

psql_as() {
    local role=$1
    shift
    psql "$(postgres_connection "$role")" -X -q -v ON_ERROR_STOP=1 "$@"
}

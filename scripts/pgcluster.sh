#!/bin/sh
# A throwaway PostgreSQL cluster for the tests on a PostgreSQL book:
#   pgcluster.sh start <folder>   initdb into <folder>, a server on a socket
#                                 there (no TCP), fsync off; <folder>/env holds
#                                 the PG* variables that reach it
#   pgcluster.sh stop <folder>    stops it and removes the folder
#   pgcluster.sh run <folder> <command ...>   the command with those variables
# As root the server runs as the "postgres" user.
set -eu

action=${1:-}
dir=${2:-}
[ -n "$action" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|run <folder> [command ...]" >&2; exit 2; }

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ "$(id -u)" = 0 ]; then
    owner=postgres
    as_owner() { runuser -u "$owner" -- "$@"; }
else
    owner=$(id -un)
    as_owner() { "$@"; }
fi

case "$action" in
start)
    if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
        echo "pgcluster: no PostgreSQL server here (apt install postgresql)" >&2
        exit 1
    fi
    # A cluster left by a killed run goes first.
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    [ "$owner" = "$(id -un)" ] || chown "$owner" "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U "$owner" --auth=trust -E UTF8 --no-locale \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o \
        "-F -c listen_addresses='' -c unix_socket_directories='$dir' -c full_page_writes=off \
         -c synchronous_commit=off -c max_connections=300" start >/dev/null ||
        { cat "$dir/server.log" >&2; exit 1; }
    printf 'PGHOST=%s\nPGPORT=5432\nPGUSER=%s\nPGDATABASE=postgres\n' "$dir" "$owner" >"$dir/env"
    ;;
stop)
    if [ -n "$bindir" ] && [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
run)
    shift 2
    [ -f "$dir/env" ] || { echo "pgcluster: no cluster in $dir" >&2; exit 1; }
    unset PGPASSWORD PGSERVICE PGSERVICEFILE PGHOSTADDR PGSSLMODE
    set -a
    . "$dir/env"
    set +a
    export DUNVELL_TEST_ENGINE=postgres
    exec "$@"
    ;;
*)
    echo "usage: $0 start|stop|run <folder> [command ...]" >&2
    exit 2
    ;;
esac

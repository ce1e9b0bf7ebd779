#!/bin/sh
# Runs the test suite against a throwaway PostgreSQL cluster: initdb into a
# temporary folder, a server on a private socket with fsync off, the tests
# with DUNVELL_TEST_ENGINE=postgres, and everything removed afterwards.
# Usage: scripts/pgtests.sh [command ...]   (default: ctest on ./build)
# As root the server runs as the "postgres" user; several runs may share
# the machine, each with its own cluster.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "pgtests: no PostgreSQL server here (apt install postgresql)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dunvell-pg.XXXXXX")
if [ "$(id -u)" = 0 ]; then
    owner=postgres
    chown "$owner" "$work"
    as_owner() { runuser -u "$owner" -- "$@"; }
else
    owner=$(id -un)
    as_owner() { "$@"; }
fi

cleanup() {
    as_owner "$bindir/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

as_owner "$bindir/initdb" -D "$work/data" -U "$owner" --auth=trust -E UTF8 --no-locale >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log" >&2; exit 1; }
as_owner "$bindir/pg_ctl" -D "$work/data" -l "$work/server.log" -w -o \
    "-F -c listen_addresses='' -c unix_socket_directories='$work' -c full_page_writes=off \
     -c synchronous_commit=off -c max_connections=300" start >/dev/null ||
    { cat "$work/server.log" >&2; exit 1; }

unset PGPASSWORD PGSERVICE PGSERVICEFILE PGHOSTADDR PGSSLMODE
export PGHOST="$work" PGPORT=5432 PGUSER="$owner" PGDATABASE=postgres
export DUNVELL_TEST_ENGINE=postgres
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

if [ $# -eq 0 ]; then
    set -- ctest --test-dir "$here/build" --output-on-failure -j2
fi
"$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The record-manager
# and posting tests run a second time ("pg.*") against a private PostgreSQL
# server started here in a temporary directory and stopped at the end; a
# server named by PGHOST/PGPORT/PGUSER/PGDATABASE already is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

if [ -z "${PGHOST:-}" ]; then
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  pgdir=$(mktemp -d "${TMPDIR:-/tmp}/talvera-pg-XXXXXX")
  # initdb refuses to run as root: the server runs as the postgres user.
  as_server=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$pgdir"
    as_server=(runuser -u postgres --)
  fi
  stop_server() {
    "${as_server[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
  }
  trap stop_server EXIT
  "${as_server[@]}" "$pgbin/initdb" -D "$pgdir/data" -A trust -U talvera >"$pgdir/initdb.log"
  # Only for the tests: no fsync (the benchmarks measure a durable server).
  "${as_server[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
    -o "-k $pgdir -c listen_addresses='' -p 5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
  export PGHOST="$pgdir" PGPORT=5432 PGUSER=talvera PGDATABASE=talvera
  "$pgbin/createdb" talvera
fi

ctest --test-dir build -j"${TALVERA_JOBS:-2}" --output-on-failure "$@"

# A PostgreSQL 15 server of its own for a test, sourced by the test scripts:
#
#   . tests/sql/postgresql-server.sh
#   pg_scratch_start SCRATCH EXTENSION_ROOT   # exports PGHOST, PGPORT, PGUSER
#   ...psql, pg_regress...
#   pg_scratch_stop                           # also run on the shell's exit
#
# The server listens on no TCP address at all, only on a socket in
# SCRATCH/socket; the cluster lives in
# SCRATCH/data. Its installation is a copy of the system's postgres binary in
# SCRATCH/install, whose share and library folders hold links to the system's
# files and the extension's files of EXTENSION_ROOT (a DESTDIR of
# `make install`, or the root a package was installed into): PostgreSQL finds
# them relative to its binary, so nothing is installed into the system.
# Run as root, the server runs as the user nobody, since PostgreSQL refuses
# to run as root.
PG_BINDIR=${PG_BINDIR:-/usr/lib/postgresql/15/bin}
pg_scratch_dir=

# Runs a command as the server's user, from the scratch folder (which that
# user may enter, unlike perhaps the caller's).
pg_scratch_as_server() {
  cd "$pg_scratch_dir" || return 1
  if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    exec "$@"
  fi
}

pg_scratch_start() {
  local scratch=$1 extension_root=$2
  local pgshare pglib install share lib f
  pgshare=$("$PG_BINDIR/pg_config" --sharedir)
  pglib=$("$PG_BINDIR/pg_config" --pkglibdir)
  pg_scratch_dir=$scratch
  install=$scratch/install
  # The same layout under install/ as the system's, from / down.
  share=$install$pgshare
  lib=$install$pglib
  mkdir -p "$install$PG_BINDIR" "$share/extension" "$lib" "$scratch/socket"
  cp "$PG_BINDIR/postgres" "$install$PG_BINDIR/postgres"
  for f in "$pgshare"/*; do
    [ "$(basename "$f")" = extension ] || ln -s "$f" "$share/"
  done
  for f in "$pgshare"/extension/*; do ln -s "$f" "$share/extension/"; done
  for f in "$pglib"/*; do ln -s "$f" "$lib/"; done
  # The extension's own files are copied, so that the server's user may
  # read them wherever the tree is.
  for f in "$extension_root$pgshare"/extension/valutrix*; do
    rm -f "$share/extension/$(basename "$f")"
    cp "$f" "$share/extension/"
  done
  rm -f "$lib/valutrix.so"
  cp "$extension_root$pglib/valutrix.so" "$lib/"
  mkdir -p "$scratch/data"
  chmod -R a+rX "$scratch"
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$scratch/socket" "$scratch/data"; fi

  (pg_scratch_as_server "$PG_BINDIR/initdb" --pgdata="$scratch/data" --username=valutrix \
    --auth=trust --encoding=UTF8 --locale=C.UTF-8 --no-sync) >"$scratch/initdb.log" 2>&1 ||
    { cat "$scratch/initdb.log" >&2; return 1; }
  # With no TCP address the port only names the socket file, in a folder of
  # this server's own, so any number does.
  PGPORT=54315
  export PGHOST=$scratch/socket PGPORT PGUSER=valutrix PGDATABASE=postgres
  trap pg_scratch_stop EXIT
  (pg_scratch_as_server "$install$PG_BINDIR/postgres" -D "$scratch/data" -k "$scratch/socket" \
    -p "$PGPORT" -c listen_addresses= -c fsync=off -c max_worker_processes=8 \
    -c max_parallel_workers=8) >"$scratch/server.log" 2>&1 &
  echo $! >"$scratch/server.pid"
  local i
  for i in $(seq 1 100); do
    "$PG_BINDIR/pg_isready" -q && return 0
    kill -0 "$(cat "$scratch/server.pid")" 2>/dev/null || break
    sleep 0.2
  done
  cat "$scratch/server.log" >&2
  echo "the scratch PostgreSQL server did not start" >&2
  return 1
}

pg_scratch_stop() {
  [ -n "$pg_scratch_dir" ] && [ -f "$pg_scratch_dir/server.pid" ] || return 0
  local pid i
  pid=$(cat "$pg_scratch_dir/server.pid")
  rm -f "$pg_scratch_dir/server.pid"
  # A fast shutdown: the sessions are ended, the cluster is thrown away.
  # The server removes postmaster.pid as it exits.
  kill -INT "$pid" 2>/dev/null || return 0
  for i in $(seq 1 100); do
    [ -f "$pg_scratch_dir/data/postmaster.pid" ] || break
    sleep 0.1
  done
  [ ! -f "$pg_scratch_dir/data/postmaster.pid" ] || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

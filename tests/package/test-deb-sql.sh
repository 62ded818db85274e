#!/usr/bin/env bash
# The database extensions' packages that scripts/build-deb.sh made in DIR:
# their control fields, an install into a scratch root of their own, each
# file where PostgreSQL and SQLite look for it and owned by its package; the
# installed PostgreSQL extension created and used in a server of the test's
# own (tests/sql/postgresql-server.sh) that loads it from the scratch root,
# the installed SQLite module loaded by the sqlite3 shell and by Python's
# sqlite3 module; and a purge that leaves nothing behind. lintian checks them
# with the others (tests/package/test-deb.sh, which runs this).
#   tests/package/test-deb-sql.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=$(realpath "${1:-build/deb}")

. tests/package/scratch-root.sh
pg_deb=$dir/postgresql-15-valutrix_${version}_${arch}.deb
sqlite_deb=$dir/libsqlite3-mod-valutrix_${version}_${arch}.deb
packages=(postgresql-15-valutrix libsqlite3-mod-valutrix)
for f in "$pg_deb" "$sqlite_deb"; do
  [ -f "$f" ] || { echo "missing $f: run make deb first" >&2; exit 1; }
done

section "database extensions: control fields"
for deb in "$pg_deb" "$sqlite_deb"; do
  [ "$(field "$deb" Version)" = "$version" ] || problem "$(basename "$deb"): version $(field "$deb" Version)"
  # The library is linked in statically.
  if field "$deb" Depends | grep -q libvalutrix; then
    problem "$(basename "$deb") depends on the shared library: $(field "$deb" Depends)"
  fi
done
field "$pg_deb" Depends | grep -qw 'postgresql-15' ||
  problem "postgresql-15-valutrix does not depend on postgresql-15: $(field "$pg_deb" Depends)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-deb-sql.XXXXXX")
. tests/sql/postgresql-server.sh
cleanup() { pg_scratch_stop; rm -rf "$scratch"; }
trap cleanup EXIT
chmod a+x "$scratch"
scratch_root "$scratch"

section "database extensions: install into $root"
dpkg_root_install "$pg_deb" "$sqlite_deb"
expected=(
  "postgresql-15-valutrix usr/lib/postgresql/15/lib/valutrix.so"
  "postgresql-15-valutrix usr/share/postgresql/15/extension/valutrix.control"
  "postgresql-15-valutrix usr/share/postgresql/15/extension/valutrix--1.0.sql"
  "libsqlite3-mod-valutrix usr/lib/$multiarch/sqlite3/valutrix.so"
)
check_owned "${expected[@]}"

section "installed PostgreSQL extension"
want="5.16|96814|290441|t|51.13|1022.59|21"
if pg_scratch_start "$scratch/server" "$root"; then
  got=$(psql -X -q -At -v ON_ERROR_STOP=1 -c "CREATE EXTENSION valutrix" -c "
    SELECT valutrix_convert(10000, 'ITL', 'EUR'), valutrix_legacy(50, 'EUR', 'ITL'),
           valutrix_convert(150, 'EUR', 'ITL'), valutrix_differs(150, 'EUR', 'ITL'),
           valutrix_convert(100, 'BGN', 'EUR'), valutrix_convert(2000, 'BGN', 'EUR', rounding => 'up'),
           (SELECT count(*) FROM valutrix_currencies())" 2>&1) || true
  [ "$got" = "$want" ] && echo "ok: CREATE EXTENSION and conversions" ||
    problem "the installed PostgreSQL extension gives '$got', not '$want'"
  got=$(psql -X -q -At -c "SELECT valutrix_convert('NaN', 'ITL', 'EUR')" 2>&1) || true
  [ "$got" = "ERROR:  'NaN' is not a valid floating point value." ] && echo "ok: a failure" ||
    problem "the installed PostgreSQL extension's failure: '$got'"
  pg_scratch_stop
else
  problem "no PostgreSQL server for the installed extension"
fi

section "installed SQLite module"
module=$root/usr/lib/$multiarch/sqlite3/valutrix
want="5.16|96814|1|51.13"
query="SELECT valutrix_convert(10000, 'ITL', 'EUR'), valutrix_legacy(50, 'EUR', 'ITL'),
       valutrix_differs(150, 'EUR', 'ITL'), valutrix_convert('100', 'BGN', 'EUR');"
got=$(sqlite3 -batch :memory: ".load $module" "$query" 2>&1) || true
[ "$got" = "$want" ] && echo "ok: the sqlite3 shell" || problem "the sqlite3 shell gives '$got', not '$want'"
got=$(/usr/bin/python3 - "$module" "$query" <<'PY' 2>&1
import sqlite3, sys
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(sys.argv[1])
print("|".join(str(v) for v in db.execute(sys.argv[2]).fetchone()))
PY
) || true
[ "$got" = "$want" ] && echo "ok: Python's sqlite3" || problem "Python's sqlite3 gives '$got', not '$want'"

section "database extensions: purge"
dpkg_root_purge "${packages[@]}"
check_nothing_left

if ((problems)); then
  echo "test-deb-sql: $problems problem(s)" >&2
  exit 1
fi
echo "test-deb-sql: the database extensions' packages install, work and purge cleanly"

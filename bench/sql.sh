#!/usr/bin/env bash
# The SQL functions against what a database user writes today, both sides in
# one session, on ROWS lire amounts (default 5,000,000):
#
#   PostgreSQL (a server of its own, tests/sql/postgresql-server.sh), numeric
#   amounts, serial plans: sum(valutrix_convert(x, 'ITL', 'EUR')) and
#   sum(valutrix_legacy(x, 'ITL', 'EUR')) beside sum(round(x / 1936.27, 2));
#   then valutrix_convert with 4 parallel workers beside its serial time.
#   SQLite (Debian's Python sqlite3 module), the same amounts as INTEGER:
#   sum(valutrix_convert(x, 'ITL', 'EUR')) beside sum(round(x / 1936.27, 2)).
#
#   bench/sql.sh SQL_BUILD [ROWS]     (SQL_BUILD: build/sql of make sql)
#
# Each query runs RUNS times (default 5), the cases in turns, so that a change
# of the machine's speed touches all alike; the fastest run of each counts.
# JIT compilation is off, so that both sides are the same interpreted
# expressions. The targets are informational: the script exits 0 whether they
# hold or not.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: $0 SQL_BUILD [ROWS]}")
rows=${2:-5000000}
runs=${RUNS:-5}
. tests/sql/postgresql-server.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-sql-bench.XXXXXX")
cleanup() { pg_scratch_stop; rm -rf "$scratch"; }
trap cleanup EXIT
chmod a+x "$scratch"
echo "== $rows rows, $runs runs per case, load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"

# Lire amounts of one to ten digits, one in ten with hundredths of a lira,
# as the records of a ledger: deterministic, the same in both databases.
pg_scratch_start "$scratch/server" "$build/postgresql/root"
export PGOPTIONS="-c jit=off"
psql_run() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
psql_run <<SQL
CREATE EXTENSION valutrix;
CREATE TABLE ledger AS
  SELECT CASE WHEN i % 10 = 0 THEN round((i * 7919 % 1000000007)::numeric / 100, 2)
              ELSE (i * 7919 % 1000000007)::numeric END AS lire
  FROM generate_series(1, $rows::bigint) AS i;
VACUUM ANALYZE ledger;
-- Four workers, whatever the planner makes of the table's size.
ALTER TABLE ledger SET (parallel_workers = 4);
SQL

# The time of one query in milliseconds, from psql's \timing.
pg_time() {
  psql -X -q -At -v ON_ERROR_STOP=1 -c "$1" -c '\timing on' -c "$2" | sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' | tail -1
}
serial="SET max_parallel_workers_per_gather = 0"
parallel="SET max_parallel_workers_per_gather = 4; SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET parallel_leader_participation = off"
declare -A pg_sql=(
  [baseline]="SELECT sum(round(lire / 1936.27, 2)) FROM ledger"
  [legal]="SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) FROM ledger"
  [legacy]="SELECT sum(valutrix_legacy(lire, 'ITL', 'EUR')) FROM ledger"
  [legal_parallel]="SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) FROM ledger"
)
declare -A pg_setup=([baseline]=$serial [legal]=$serial [legacy]=$serial [legal_parallel]=$parallel)
declare -A pg_best
for run in $(seq 1 "$runs"); do
  for case in baseline legal legacy legal_parallel; do
    t=$(pg_time "${pg_setup[$case]}" "${pg_sql[$case]}")
    [ -z "${pg_best[$case]:-}" ] || awk -v a="$t" -v b="${pg_best[$case]}" 'BEGIN { exit !(a < b) }' &&
      pg_best[$case]=$t
  done
done
# The sums agree, serial and parallel.
sums=$(psql_run -At -c "$serial" -c "SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')), sum(valutrix_legacy(lire, 'ITL', 'EUR')), sum(round(lire / 1936.27, 2)) FROM ledger")
psums=$(psql_run -At -c "SET max_parallel_workers_per_gather = 4" -c "SET parallel_setup_cost = 0" -c "SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')), sum(valutrix_legacy(lire, 'ITL', 'EUR')), sum(round(lire / 1936.27, 2)) FROM ledger")
workers=$(psql_run -At -c "SET max_parallel_workers_per_gather = 4" -c "SET parallel_setup_cost = 0" -c "SET parallel_tuple_cost = 0" \
  -c "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) ${pg_sql[legal_parallel]}" | sed -n 's/.*Workers Launched: //p')
pg_scratch_stop
echo "PostgreSQL 15 (sums legal|legacy|round: $sums; parallel: $psums; workers launched: $workers)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
target() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "meets" : "MISSES") }'; }
printf '  %-44s %10.0f ms\n' "sum(round(lire / 1936.27, 2))" "${pg_best[baseline]}"
r=$(ratio "${pg_best[legal]}" "${pg_best[baseline]}")
printf '  %-44s %10.0f ms  %sx the baseline (target <= 2: %s)\n' "sum(valutrix_convert(lire, 'ITL', 'EUR'))" "${pg_best[legal]}" "$r" "$(target "$r" 2)"
r=$(ratio "${pg_best[legacy]}" "${pg_best[baseline]}")
printf '  %-44s %10.0f ms  %sx the baseline (target <= 3: %s)\n' "sum(valutrix_legacy(lire, 'ITL', 'EUR'))" "${pg_best[legacy]}" "$r" "$(target "$r" 3)"
r=$(ratio "${pg_best[legal_parallel]}" "${pg_best[legal]}")
printf '  %-44s %10.0f ms  %sx its serial time (target <= 0.4: %s)\n' "the same, 4 parallel workers" "${pg_best[legal_parallel]}" "$r" "$(target "$r" 0.4)"

/usr/bin/python3 - "$build/sqlite/valutrix" "$rows" "$runs" <<'PY'
import sqlite3, sys, time
module, rows, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(module)
db.execute("CREATE TABLE ledger (lire)")
db.execute("""WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)
              INSERT INTO ledger SELECT CASE WHEN i % 10 = 0 THEN (i * 7919 % 1000000007) / 100.0
                                             ELSE i * 7919 % 1000000007 END FROM n""", (rows,))
cases = {
    "baseline": "SELECT sum(round(lire / 1936.27, 2)) FROM ledger",
    "legal": "SELECT sum(valutrix_convert(lire, 'ITL', 'EUR')) FROM ledger",
}
best = {}
for _ in range(runs):
    for name, query in cases.items():
        start = time.perf_counter()
        db.execute(query).fetchone()
        best[name] = min(best.get(name, float("inf")), time.perf_counter() - start)
ratio = best["legal"] / best["baseline"]
print("SQLite %s (Python's sqlite3 module)" % sqlite3.sqlite_version)
print("  %-44s %10.0f ms" % ("sum(round(lire / 1936.27, 2))", best["baseline"] * 1000))
print("  %-44s %10.0f ms  %.2fx the baseline (target <= 3: %s)" % (
    "sum(valutrix_convert(lire, 'ITL', 'EUR'))", best["legal"] * 1000, ratio,
    "meets" if ratio <= 3 else "MISSES"))
PY

#!/usr/bin/env bash
# The SQLite extension in the sqlite3 shell: loaded by .load, a column
# converted, the rows whose legacy and legal results differ found through an
# index on the verdict, and a failure reported with the converter's message
# and a failing exit status.
#   tests/sql/test-sqlite-shell.sh EXTENSION    (the built valutrix.so)
set -euo pipefail
extension=$(realpath "$1")
module=${extension%.so}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-sqlite.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
  local name=$1 want=$2 got=$3
  if [ "$got" = "$want" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name"$'\n'"want:"$'\n'"$want"$'\n'"got:"$'\n'"$got" >&2
    failures=$((failures + 1))
  fi
}

got=$(sqlite3 -batch "$scratch/ledger.db" <<SQL
.load $module
.mode list
.separator " | "
CREATE TABLE ledger (id INTEGER PRIMARY KEY, lire TEXT);
INSERT INTO ledger (lire) VALUES ('10000'), ('2500000'), ('100000000000000000'), ('-1000'), (NULL);
CREATE INDEX ledger_differs ON ledger (valutrix_differs(lire, 'ITL', 'EUR'));
SELECT id, lire, valutrix_convert(lire, 'ITL', 'EUR'), valutrix_legacy(lire, 'ITL', 'EUR') FROM ledger ORDER BY id;
SELECT 'differ: ' || group_concat(id) FROM ledger WHERE valutrix_differs(lire, 'ITL', 'EUR') = 1;
EXPLAIN QUERY PLAN SELECT id FROM ledger WHERE valutrix_differs(lire, 'ITL', 'EUR') = 1;
SELECT valutrix_convert(50, 'EUR', 'ITL'), valutrix_legacy(150, 'EUR', 'ITL'), valutrix_convert(150, 'eur', 'itl');
SQL
)
check "a column converted, the differing rows through the index" "1 | 10000 | 5.16 | 5.16
2 | 2500000 | 1291.14 | 1291.14
3 | 100000000000000000 | 51645689908948.65 | 51645689908948.6
4 | -1000 | -0.52 | -0.52
5 |  |  | 
differ: 3
QUERY PLAN
\`--SEARCH ledger USING INDEX ledger_differs (<expr>=?)
96814 | 290440 | 290441" "$got"

# The index is kept by the extension: the database opened without it
# cannot write the table.
status=0
got=$(sqlite3 -batch "$scratch/ledger.db" "INSERT INTO ledger (lire) VALUES ('1')" 2>&1) || status=$?
check "without the extension, the index's function is missing" \
  "Error: in prepare, unknown function: valutrix_differs()" "$(echo "$got" | head -1)"

status=0
got=$(sqlite3 -batch -bail :memory: ".load $module" "SELECT valutrix_convert('12,5', 'ITL', 'EUR');" \
  "SELECT 'not reached';" 2>&1) || status=$?
check "a failure stops the shell with the converter's message" \
  "Error: stepping, '12,5' is not a valid floating point value." "$got"
[ "$status" -ne 0 ] || { echo "FAIL: the shell's exit status after a failure is 0" >&2; failures=$((failures + 1)); }

((failures == 0)) || { echo "test-sqlite-shell: $failures failure(s)" >&2; exit 1; }
echo "test-sqlite-shell: passed"

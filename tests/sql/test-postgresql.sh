#!/usr/bin/env bash
# The PostgreSQL extension against a server of the test's own: pg_regress's
# tests (sql/postgresql/test) through PGXS's installcheck, then every amount
# text of the generator through SQL beside valutrix-convert's results.
#
#   tests/sql/test-postgresql.sh BUILD CONVERT TEXTS [COUNT]
#
# BUILD is the extension's build folder, with its `make install` in
# BUILD/root; CONVERT the valutrix-convert to compare with; TEXTS the
# amount-texts generator (tests/e2e); COUNT texts per direction.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
build=$(realpath "$1")
convert=$(realpath "$2")
texts=$(realpath "$3")
count=${4:-20000}
. tests/sql/postgresql-server.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-pg.XXXXXX")
cleanup() { pg_scratch_stop; rm -rf "$scratch"; }
trap cleanup EXIT
# The server's user reaches its folder through this one.
chmod a+x "$scratch"
pg_scratch_start "$scratch/server" "$build/root"
psql_run() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }

# The Makefile's list, the shared set-up first.
regress=$(sed -n 's/^REGRESS = //p' sql/postgresql/Makefile)
echo "== pg_regress: $regress"
status=0
make -s -C "$build" -f "$source/sql/postgresql/Makefile" installcheck REGRESS="$regress" >"$scratch/regress.log" 2>&1 || status=$?
cat "$scratch/regress.log"
if [ $status -ne 0 ]; then
  [ -f "$build/regression.diffs" ] && cat "$build/regression.diffs"
  exit 1
fi

# A text reaches the functions as the numeric PostgreSQL reads from it, and
# the library gets that numeric's text; valutrix-convert converts the same
# text (in the C locale, whose mark is '.'). Texts that numeric does not read
# are left out: they never reach the functions; so are texts beyond ASCII.
#   compare NAME SOURCE TARGET TEXTS MODES [SQL_OPTIONS [CONVERT_OPTIONS...]]
# TEXTS is the generator's --to-euro (national amounts) or --to-lire (euro
# amounts); MODES some of legacy, legal, audit; SQL_OPTIONS the named options
# of valutrix_convert (", rounding => 'up'"), CONVERT_OPTIONS the converter's.
compare() {
  local name=$1 source_code=$2 target_code=$3 direction=$4 modes=$5 sql_options=${6:-}
  shift 6 2>/dev/null || shift $#
  local convert_options=("$@")
  local dir=$scratch/$name
  mkdir -p "$dir"
  echo "== $count texts, $source_code to $target_code ($modes) beside valutrix-convert" \
    "--from $source_code --to $target_code ${convert_options[*]}"
  # Texts of printable ASCII without a backslash go through COPY as they are;
  # the others (grouping bytes of other encodings) could never be numeric.
  "$texts" "$direction" --mark . --count "$count" | LC_ALL=C grep -a '^[ -~]*$' |
    LC_ALL=C grep -av '\\' >"$dir/texts" || true
  psql_run <<SQL
CREATE EXTENSION IF NOT EXISTS valutrix;
CREATE TABLE texts_$name (n serial, amount text);
\copy texts_$name (amount) FROM '$dir/texts'
CREATE FUNCTION pg_temp.read(amount text) RETURNS text LANGUAGE plpgsql AS \$\$
BEGIN RETURN amount::numeric::text; EXCEPTION WHEN OTHERS THEN RETURN NULL; END \$\$;
CREATE TABLE read_$name AS SELECT n, pg_temp.read(amount) AS amount FROM texts_$name;
\copy (SELECT amount FROM read_$name WHERE amount IS NOT NULL ORDER BY n) TO '$dir/read'
SQL
  local mode
  for mode in legacy legal audit; do
    local options=(--from "$source_code" --to "$target_code" "${convert_options[@]}")
    [ $mode = legal ] && options+=(--legal)
    [ $mode = audit ] && options+=(--audit)
    if [[ " $modes " != *" $mode "* ]]; then
      : >"$dir/$mode.out"
      : >"$dir/$mode.err"
    else
      LC_ALL=C "$convert" "${options[@]}" <"$dir/read" >"$dir/$mode.out" 2>"$dir/$mode.err" || true
    fi
    # Line number, a unit separator (an audit line has tabs), the line.
    awk '{ print NR "\037" $0 }' "$dir/$mode.out" >"$dir/$mode.lines"
    sed -n 's/^valutrix-convert: line \([0-9]*\): /\1\x1f/p' "$dir/$mode.err" >"$dir/$mode.messages"
  done
  # Each mode's lines and messages, into the tables of those names by kind.
  local loads='' table
  for table in lines messages; do
    for mode in legacy legal audit; do
      loads+="\\copy loaded FROM '$dir/$mode.$table' WITH (DELIMITER E'\\x1f')"$'\n'
      loads+="INSERT INTO $table SELECT '$mode', * FROM loaded; TRUNCATE loaded;"$'\n'
    done
  done
  psql_run -At <<SQL >"$dir/report"
CREATE FUNCTION pg_temp.outcome(kind text, amount numeric) RETURNS text LANGUAGE plpgsql AS \$\$
BEGIN
    RETURN CASE kind
        WHEN 'legacy' THEN valutrix_legacy(amount, '$source_code', '$target_code')::text
        WHEN 'legal' THEN valutrix_convert(amount, '$source_code', '$target_code'$sql_options)::text
        ELSE valutrix_differs(amount, '$source_code', '$target_code')::text END;
EXCEPTION WHEN OTHERS THEN
    RETURN 'ERROR ' || SQLERRM;
END \$\$;
CREATE TEMP TABLE lines (kind text, n integer, line text);
CREATE TEMP TABLE messages (kind text, n integer, message text);
CREATE TEMP TABLE loaded (n integer, line text);
$loads
-- The converter's line numbers count the texts that numeric read.
CREATE TEMP TABLE amounts AS
    SELECT row_number() OVER (ORDER BY n)::integer AS n, amount::numeric AS amount
    FROM read_$name WHERE amount IS NOT NULL;
CREATE TEMP TABLE results AS
    SELECT a.n, k.kind, a.amount, pg_temp.outcome(k.kind, a.amount) AS sql, l.line, m.message
    FROM amounts a CROSS JOIN unnest(string_to_array('$modes', ' ')) AS k (kind)
    LEFT JOIN lines l ON l.kind = k.kind AND l.n = a.n
    LEFT JOIN messages m ON m.kind = k.kind AND m.n = a.n;
-- Equal: the same error message, or the same legacy amount, the same
-- legal text, the same verdict.
CREATE TEMP TABLE mismatches AS SELECT * FROM results WHERE NOT coalesce(CASE
    WHEN sql LIKE 'ERROR %' THEN line = '' AND 'ERROR ' || message = sql
    WHEN kind = 'legacy' THEN line <> '' AND line::numeric = sql::numeric
    WHEN kind = 'legal' THEN line = sql
    ELSE split_part(line, E'\t', 3) = CASE sql WHEN 'true' THEN 'differs' ELSE 'same' END
         AND split_part(line, E'\t', 1)::numeric = valutrix_legacy(amount, '$source_code', '$target_code')
         AND split_part(line, E'\t', 2) = valutrix_convert(amount, '$source_code', '$target_code')::text
    END, false);
SELECT 'compared ' || count(*) FILTER (WHERE kind = 'legal') || ' amounts, '
       || count(*) FILTER (WHERE kind = 'legal' AND sql LIKE 'ERROR %') || ' failing, '
       || count(*) FILTER (WHERE kind = 'audit' AND sql = 'true') || ' differing; '
       || (SELECT count(*) FROM read_$name WHERE amount IS NULL) || ' texts not numeric'
FROM results;
SELECT 'MISMATCH ' || kind || ' line ' || n || ': amount ' || amount || ', SQL ' || coalesce(sql, '(null)')
       || ', converter ' || coalesce(line, '(no line)') || ' / ' || coalesce(message, '(no message)')
FROM mismatches ORDER BY n, kind LIMIT 20;
SELECT 'mismatches ' || count(*) FROM mismatches;
SQL
  cat "$dir/report"
  grep -qx 'mismatches 0' "$dir/report" || { echo "FAIL: SQL and valutrix-convert differ ($name)" >&2; return 1; }
}

compare lire ITL EUR --to-euro "legacy legal audit"
compare euro EUR ITL --to-lire "legacy legal audit"
# The other currencies: from and to the euro, with the rule for pay and other
# decimals, and through the euro, exact and rounded.
compare lev BGN EUR --to-euro legal
compare lev_pay BGN EUR --to-euro legal ", rounding => 'up'" --rounding up
compare to_lev EUR BGN --to-lire legal ", decimals => 4" --decimals 4
compare franc_lire BEF ITL --to-euro legal
compare mark_lire DEM ITL --to-euro legal ", euro_decimals => 3" --euro-decimals 3
compare escudo_pound PTE CYP --to-euro legal ", rounding => 'up', euro_decimals => 6" \
  --rounding up --euro-decimals 6
echo "test-postgresql: passed"

#!/usr/bin/env bash
# The table mode on a generated price list of a million records and 5
# columns (about 60 MB, ';'-separated, quoted text fields with ';' inside),
# one new euro column after the amount column, against
#   Miller: mlr --csv --ifs ';' --ofs ';' put '$euro = fmtnum(roundm($importo / 1936.27, 0.01), "%.2f")'
#   the line mode converting the amount column alone (cut out beforehand),
#   and the same table read as leva (--from BGN, the legal result).
# All run with LC_ALL=C, so all write '.' as the decimal mark. Reports the
# median wall time of TABLE_RUNS runs (default 3; Miller MLR_RUNS, default 1,
# as it takes many seconds), the ratios of one run of this script, and the
# peak resident memory (GNU time) on the file and on a tenth of it.
#
#   bench/table.sh <builddir>
#
# Informational: exits 0 unless a program failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <builddir>}" && pwd)
convert="$build/cli/valutrix-convert"
[[ -x "$convert" ]] || { echo "table: $convert is not built" >&2; exit 1; }
command -v mlr >/dev/null || { echo "table: mlr (Debian's miller) is not installed" >&2; exit 1; }
runs=${TABLE_RUNS:-3}
mlr_runs=${MLR_RUNS:-1}
records=${TABLE_RECORDS:-1000000}

work=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-table.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 "$here/make_table.py" "$work/table.csv" "$work/amounts.txt" "$records"
python3 "$here/make_table.py" "$work/small.csv" "$work/small.txt" $((records / 10))

# Median "seconds maxrss_kb" of $1 runs of a command over a file.
timed() {
    local n=$1 input=$2 output=$3
    shift 3
    for ((i = 0; i < n; i++)); do
        LC_ALL=C python3 "$here/timed.py" "$input" "$output" "$@"
    done | sort -n | awk -v n="$n" 'NR == int((n + 1) / 2)'
}

table=("$convert" --csv --delimiter ';' --column importo --to-euro)
echo "== table mode vs Miller and the line mode (LC_ALL=C, median of $runs runs, Miller $mlr_runs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
read -r t_table rss < <(timed "$runs" "$work/table.csv" "$work/ours.csv" "${table[@]}")
read -r t_line _ < <(timed "$runs" "$work/amounts.txt" "$work/line.txt" "$convert" --to-euro)
# The same file read as a lev price list: the legal result of another currency.
read -r t_bgn rss_bgn < <(timed "$runs" "$work/table.csv" "$work/bgn.csv" \
    "$convert" --csv --delimiter ';' --column importo --from BGN)
read -r _ rss_small < <(timed 1 "$work/small.csv" "$work/small-out.csv" "${table[@]}")
read -r t_mlr mlr_rss < <(timed "$mlr_runs" "$work/table.csv" "$work/mlr.csv" \
    mlr --csv --ifs ';' --ofs ';' put '$euro = fmtnum(roundm($importo / 1936.27, 0.01), "%.2f")')

# The euro columns side by side, as numbers (the converter writes no
# trailing zeros): records whose value differs.
differ=$(python3 - "$work/ours.csv" "$work/mlr.csv" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as a, open(sys.argv[2], newline="", encoding="utf-8") as b:
    ours, theirs = csv.reader(a, delimiter=";"), csv.reader(b, delimiter=";")
    next(ours), next(theirs)
    print(sum(1 for x, y in zip(ours, theirs) if float(x[3]) != float(y[-1])))
PY
)
python3 "$here/report.py" table --table "$t_table" --line "$t_line" --mlr "$t_mlr" \
    --rss "$rss" --rss-small "$rss_small" --mlr-rss "$mlr_rss" --records "$records" \
    --bgn "$t_bgn" --bgn-rss "$rss_bgn" \
    --bytes "$(stat -c %s "$work/table.csv")" --records-out $(($(wc -l <"$work/ours.csv") - 1)) \
    --mlr-records-out $(($(wc -l <"$work/mlr.csv") - 1)) --differ "$differ"

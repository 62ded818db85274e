#!/usr/bin/env bash
# The table mode on a generated price list of a million records and 5
# columns (about 60 MB, ';'-separated, quoted text fields with ';' inside),
# one new euro column after the amount column, against
#   Miller: mlr --csv --ifs ';' --ofs ';' put '$euro = fmtnum(roundm($importo / 1936.27, 0.01), "%.2f")'
#   the line mode converting the amount column alone (cut out beforehand),
#   and the same table read as leva (--from BGN, the legal result).
# All run with LC_ALL=C, so all write '.' as the decimal mark. Reports the
# median wall time of TABLE_RUNS rounds (default 3; a round runs each mode
# of the converter once, in turn; Miller MLR_RUNS, default 1, as it takes
# many seconds), the ratios of one run of this script, and the
# peak resident memory (GNU time) on the file and on a tenth of it.
#
#   bench/table.sh <builddir>
#
# Informational: exits 0 unless a program failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
bench_start table "${1:?usage: $0 <builddir>}"
bench_need mlr "mlr (Debian's miller)"
runs=${TABLE_RUNS:-3}
mlr_runs=${MLR_RUNS:-1}
records=${TABLE_RECORDS:-1000000}

python3 "$here/make_table.py" "$work/table.csv" "$work/amounts.txt" "$records"
python3 "$here/make_table.py" "$work/small.csv" "$work/small.txt" $((records / 10))

table=("$convert" --csv --delimiter ';' --column importo --to-euro)
echo "== table mode vs Miller and the line mode (LC_ALL=C, median of $runs runs, Miller $mlr_runs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
# The three modes in rounds, table, line, leva, then again, so that each
# ratio compares runs made under the same load; the median of each. The
# leva run reads the same file as a lev price list: the legal result of
# another currency.
for ((round = 0; round < runs; round++)); do
    timed_run "$work/table.csv" "$work/ours.csv" "${table[@]}" >>"$work/table.times"
    timed_run "$work/amounts.txt" "$work/line.txt" "$convert" --to-euro >>"$work/line.times"
    timed_run "$work/table.csv" "$work/bgn.csv" \
        "$convert" --csv --delimiter ';' --column importo --from BGN >>"$work/bgn.times"
done
read -r t_table rss < <(median <"$work/table.times")
read -r t_line _ < <(median <"$work/line.times")
read -r t_bgn rss_bgn < <(median <"$work/bgn.times")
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

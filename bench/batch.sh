#!/usr/bin/env bash
# The batch converter on a generated million-line file of lire amounts,
# against the one-liner a user might write instead:
#     mawk '{printf "%.2f\n", $1/1936.27}'
# (quick, but a double division and printf's rounding, not the converter's
# exact steps). Both run with LC_ALL=C, so both read and write '.' as the
# decimal mark. Reports the median wall time of BATCH_RUNS runs (default 3)
# and the converter's peak resident memory on 100k and on 1M lines, which
# should be the same: it streams.
#
#   bench/batch.sh <builddir>
#
# Informational: exits 0 unless a program failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
bench_start batch "${1:?usage: $0 <builddir>}"
bench_need mawk
runs=${BATCH_RUNS:-3}

python3 "$here/report.py" batch-input "$work/1M.txt"
head -n 100000 "$work/1M.txt" >"$work/100k.txt"

echo "== batch converter vs mawk (LC_ALL=C, median of $runs runs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
read -r ours_1m rss_1m < <(timed "$runs" "$work/1M.txt" "$work/ours.txt" "$convert" --to-euro)
read -r mawk_1m mawk_rss < <(timed "$runs" "$work/1M.txt" "$work/mawk.txt" mawk '{printf "%.2f\n", $1/1936.27}')
read -r ours_100k rss_100k < <(timed "$runs" "$work/100k.txt" "$work/ours-100k.txt" "$convert" --to-euro)

lines_ours=$(wc -l <"$work/ours.txt")
lines_mawk=$(wc -l <"$work/mawk.txt")
# Lines whose value differs (the converter writes no trailing zeros, so
# compare numbers, not texts).
differ=$(paste -d ' ' "$work/ours.txt" "$work/mawk.txt" | LC_ALL=C mawk '$1 + 0 != $2 + 0' | wc -l)

python3 "$here/report.py" batch --ours-1m "$ours_1m" --ours-100k "$ours_100k" \
    --mawk-1m "$mawk_1m" --rss-1m "$rss_1m" --rss-100k "$rss_100k" --mawk-rss "$mawk_rss" \
    --lines-ours "$lines_ours" --lines-mawk "$lines_mawk" --differ "$differ"

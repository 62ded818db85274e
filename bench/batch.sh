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
build=$(cd "${1:?usage: $0 <builddir>}" && pwd)
convert="$build/cli/valutrix-convert"
[[ -x "$convert" ]] || { echo "batch: $convert is not built" >&2; exit 1; }
command -v mawk >/dev/null || { echo "batch: mawk is not installed" >&2; exit 1; }
runs=${BATCH_RUNS:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 "$here/report.py" batch-input "$work/1M.txt"
head -n 100000 "$work/1M.txt" >"$work/100k.txt"

# Median "seconds maxrss_kb" of $runs runs of a command over a file.
timed() {
    local input=$1 output=$2
    shift 2
    for ((i = 0; i < runs; i++)); do
        LC_ALL=C python3 "$here/timed.py" "$input" "$output" "$@"
    done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}

echo "== batch converter vs mawk (LC_ALL=C, median of $runs runs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
read -r ours_1m rss_1m < <(timed "$work/1M.txt" "$work/ours.txt" "$convert" --to-euro)
read -r mawk_1m mawk_rss < <(timed "$work/1M.txt" "$work/mawk.txt" mawk '{printf "%.2f\n", $1/1936.27}')
read -r ours_100k rss_100k < <(timed "$work/100k.txt" "$work/ours-100k.txt" "$convert" --to-euro)

lines_ours=$(wc -l <"$work/ours.txt")
lines_mawk=$(wc -l <"$work/mawk.txt")
# Lines whose value differs (the converter writes no trailing zeros, so
# compare numbers, not texts).
differ=$(paste -d ' ' "$work/ours.txt" "$work/mawk.txt" | LC_ALL=C mawk '$1 + 0 != $2 + 0' | wc -l)

python3 "$here/report.py" batch --ours-1m "$ours_1m" --ours-100k "$ours_100k" \
    --mawk-1m "$mawk_1m" --rss-1m "$rss_1m" --rss-100k "$rss_100k" --mawk-rss "$mawk_rss" \
    --lines-ours "$lines_ours" --lines-mawk "$lines_mawk" --differ "$differ"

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

# Three lines in four whole lire of 1 to 12 digits, one in four with one or
# two decimals; the same bytes on every run.
python3 - "$work/1M.txt" <<'EOF'
import random, sys
rng = random.Random(20020228)
lines = []
for i in range(1_000_000):
    digits = rng.randint(1, 12)
    t = str(rng.randint(10 ** (digits - 1), 10 ** digits - 1))
    if i % 4 == 3:
        t += "." + "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 2)))
    lines.append(t)
with open(sys.argv[1], "w") as f:
    f.write("\n".join(lines) + "\n")
EOF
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

python3 - "$ours_1m" "$mawk_1m" "$rss_1m" "$rss_100k" "$mawk_rss" "$ours_100k" \
    "$lines_ours" "$lines_mawk" "$differ" <<'EOF'
import sys
ours, mawk, rss1m, rss100k, mawk_rss, ours100k = map(float, sys.argv[1:7])
lines_ours, lines_mawk, differ = map(int, sys.argv[7:10])
print(f"  valutrix-convert --to-euro, 1M lines   {ours:8.3f} s  ({1e6 / ours / 1e6:5.2f} M lines/s)  peak RSS {rss1m:8.0f} kB")
print(f"  valutrix-convert --to-euro, 100k lines {ours100k:8.3f} s                       peak RSS {rss100k:8.0f} kB")
print(f"  mawk printf %.2f, 1M lines             {mawk:8.3f} s  ({1e6 / mawk / 1e6:5.2f} M lines/s)  peak RSS {mawk_rss:8.0f} kB")
print(f"  time converter / mawk: {ours / mawk:.3f}")
grow = rss1m / rss100k
print(f"  peak RSS 1M / 100k lines: {grow:.3f} ({'flat' if grow <= 1.05 else 'GROWS'})")
print(f"  output lines: converter {lines_ours}, mawk {lines_mawk}; values that differ: {differ}")
EOF

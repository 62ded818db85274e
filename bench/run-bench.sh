#!/usr/bin/env bash
# Runs the core micro-benchmarks once, prints the median of each case and the
# ratios against the baselines, then the whole-program measurements whose
# programs are built.
#
#   bench/run-bench.sh <builddir>
#
# Environment: BENCH_REPETITIONS (default 9), BENCH_MIN_TIME (seconds per
# repetition, default 0.2), BENCH_FILTER (a --benchmark_filter regex),
# BENCH_CPU (the CPU the micro-benchmarks are pinned to, default 0; "none"
# leaves them free), BENCH_SKIP_PROGRAMS=1 to stop after the micro-benchmarks.
#
# Pinning matters on virtual machines: their CPUs can differ in speed (by a
# factor of two on the machine this was written on), and a run that moves
# between them mixes the two speeds into its ratios.
#
# The targets are informational: the script exits 0 whether they hold or not,
# and non-zero only when a measurement could not be made.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <builddir>}" && pwd)
bench="$build/bench/valutrix-bench"
[[ -x "$bench" ]] || { echo "run-bench: $bench is not built (configure with -DVALUTRIX_BUILD_BENCH=ON)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

pin=()
cpu=${BENCH_CPU:-0}
if [[ "$cpu" != none ]] && command -v taskset >/dev/null; then
    pin=(taskset -c "$cpu")
else
    cpu=any
fi

echo "== core micro-benchmarks (CPU $cpu of $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg))"
# Repetitions of all cases are interleaved in random order, so a change of
# the machine's speed during the run touches every case alike instead of
# skewing the ratio of two cases that happened to run at different times.
args=(--benchmark_repetitions="${BENCH_REPETITIONS:-9}"
      --benchmark_enable_random_interleaving=true
      --benchmark_min_time="${BENCH_MIN_TIME:-0.2}"
      --benchmark_report_aggregates_only=true
      --benchmark_out="$work/bench.json" --benchmark_out_format=json)
[[ -n "${BENCH_FILTER:-}" ]] && args+=(--benchmark_filter="$BENCH_FILTER")
# The console table goes to a file: the summary below is what to read.
if ! LC_ALL=C "${pin[@]}" "$bench" "${args[@]}" >"$work/console.txt" 2>&1; then
    cat "$work/console.txt" >&2
    echo "run-bench: $bench failed" >&2
    exit 1
fi

python3 - "$work/bench.json" <<'EOF'
import json, sys

with open(sys.argv[1]) as f:
    data = json.load(f)

scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
median = {}   # case -> median real time per iteration, ns
counters = {}
# Interleaved repetitions come out in random order; list cases in the order
# the source declares them.
rows = sorted((b for b in data["benchmarks"] if b.get("aggregate_name") == "median"),
              key=lambda b: (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
for b in rows:
    name = b["run_name"]
    median[name] = b["real_time"] * scale[b["time_unit"]]
    counters[name] = b

ctx = data.get("context", {})
for key, what in (("lire_to_euro_clib_agrees", "lire to euro"), ("euro_to_lire_clib_agrees", "euro to lire")):
    if key in ctx:
        print(f"  C library pipeline gives the core's text, {what}: {ctx[key]} texts")
print()

def per_text(name):
    return median[name] / counters[name]["texts"]

print(f"  {'case (median of repetitions)':44} {'ns/text':>10}")
for name in median:
    if "texts" in counters[name]:
        print(f"  {name:44} {per_text(name):10.1f}")
print()

# Linear cost: each further character costs the same, so the increments
# between successive lengths give one slope (ns per added character).
print(f"  {'long text':44} {'ns':>10} {'ns/char':>8} {'slope':>8}")
families = {}
for name in median:
    if "chars" in counters[name]:
        chars = counters[name]["chars"]
        family = families.setdefault(name.split("/")[0], [])
        slope = ""
        if family:
            c0, t0 = family[-1]
            slope = f"{(median[name] - t0) / (chars - c0):8.3f}"
        family.append((chars, median[name]))
        print(f"  {name:44} {median[name]:10.0f} {median[name] / chars:8.3f} {slope:>8}")
for family, points in families.items():
    if len(points) < 3:
        continue
    (c0, t0), (c1, t1), (cn, tn) = points[0], points[1], points[-1]
    first, last = (t1 - t0) / (c1 - c0), (tn - points[-2][1]) / (cn - points[-2][0])
    print(f"  {family}: slope at the longest lengths / at the shortest {last / first:.2f} (1.00: linear)")
print()

targets = [
    ("lire-to-euro text / C library (a)", "BM_LireTextToEuroText", "BM_CLibraryLireToEuro", 0.2),
    ("euro-to-lire text / C library (a)", "BM_EuroTextToLireText", "BM_CLibraryEuroToLire", 0.33),
    ("AmountToChars / to_chars 15 general", "BM_AmountToChars", "BM_ToChars15General", 0.5),
    ("AmountFromText / from_chars", "BM_AmountFromText", "BM_FromChars", 1.5),
]
# Not targets: the same conversions in other settings, for comparison.
extras = [
    ("euro-to-lire, conventions given / (a)", "BM_EuroTextToLireTextGivenConventions", "BM_CLibraryEuroToLire"),
    ("lire-to-euro, Italian texts / (a)", "BM_LireTextToEuroTextItalian", "BM_CLibraryLireToEuro"),
    ("euro-to-lire, Italian texts / (a)", "BM_EuroTextToLireTextItalian", "BM_CLibraryEuroToLire"),
    ("AmountToText (std::string) / to_chars 15", "BM_AmountToText", "BM_ToChars15General"),
    ("to_chars shortest / to_chars 15 general", "BM_ToCharsShortest", "BM_ToChars15General"),
]
print(f"  {'ratio':44} {'value':>7} {'target':>8}")
for label, ours, theirs, limit in targets:
    if ours not in median or theirs not in median:
        print(f"  {label:44} {'-':>7} {'<= ' + str(limit):>8}  (not run)")
        continue
    ratio = round(per_text(ours) / per_text(theirs), 3)  # judged as printed
    verdict = "PASS" if ratio <= limit else "MISS"
    print(f"  {label:44} {ratio:7.3f} {'<= ' + str(limit):>8}  {verdict}")
for label, ours, theirs in extras:
    if ours in median and theirs in median:
        print(f"  {label:44} {per_text(ours) / per_text(theirs):7.3f}   (for comparison)")
EOF

[[ "${BENCH_SKIP_PROGRAMS:-0}" == 1 ]] && exit 0

echo
if [[ -x "$build/cli/valutrix-convert" ]]; then
    "$here/batch.sh" "$build"
else
    echo "== batch converter: $build/cli/valutrix-convert is not built; skipped"
fi
echo
if [[ -x "$build/app/valutrix" && -x "$build/bench/valutrix-empty-window" ]]; then
    "$here/startup.sh" "$build"
else
    echo "== start-up: $build/app/valutrix or $build/bench/valutrix-empty-window is not built; skipped"
fi

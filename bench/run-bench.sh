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

python3 "$here/report.py" core "$work/bench.json"

# The conversions again on the software model of the extended format, where
# the build has it beside the x87 unit.
soft="$build/bench/valutrix-bench-soft"
if [[ -x "$soft" ]]; then
    echo
    echo "== the software extended format beside the x87 unit"
    soft_args=("${args[@]/--benchmark_out=*/--benchmark_out=$work/soft.json}")
    soft_args+=(--benchmark_filter='^BM_(LireTextToEuroText|EuroTextToLireText|CLibraryLireToEuro|CLibraryEuroToLire)$')
    if ! LC_ALL=C "${pin[@]}" "$soft" "${soft_args[@]}" >"$work/soft-console.txt" 2>&1; then
        cat "$work/soft-console.txt" >&2
        echo "run-bench: $soft failed" >&2
        exit 1
    fi
    python3 "$here/report.py" soft "$work/bench.json" "$work/soft.json"
fi

[[ "${BENCH_SKIP_PROGRAMS:-0}" == 1 ]] && exit 0

echo
if [[ -x "$build/cli/valutrix-convert" ]]; then
    "$here/batch.sh" "$build"
    echo
    "$here/table.sh" "$build"
else
    echo "== batch converter: $build/cli/valutrix-convert is not built; skipped"
fi
echo
if [[ -x "$build/app/valutrix" && -x "$build/bench/valutrix-empty-window" ]]; then
    "$here/startup.sh" "$build"
else
    echo "== start-up: $build/app/valutrix or $build/bench/valutrix-empty-window is not built; skipped"
fi

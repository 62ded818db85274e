#!/usr/bin/env bash
# The benchmarks of the library's three interfaces, in one run, with their
# ratios: the C library's call against the core's entry point from one
# thread and from every core (and the throughput's scaling), the Python
# sequence call against the decimal loop, and the npm package's conversion
# against the same C call on the native software back-end.
#   bench/lib-bench.sh BUILD_DIR JS_PACKAGE_DIR
# BENCH_REPETITIONS (default 10) and BENCH_MIN_TIME (default 0.05 s) as in
# run-bench.sh; PY_TEXTS (default 1000000). Informational: exits 0 whether
# the targets hold or not.
set -euo pipefail
build=$(cd "$1" && pwd) package=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-lib-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
reps=${BENCH_REPETITIONS:-10} min_time=${BENCH_MIN_TIME:-0.05}

# The repetitions of all cases in a random order, so that a change in the
# machine's load falls on the core and the library alike.
for b in valutrix-lib-bench valutrix-lib-bench-soft; do
  "$build/bench/$b" --benchmark_repetitions="$reps" --benchmark_min_time="$min_time" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/$b.json" 2>/dev/null
done
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/valutrix-lib-bench" --corpus lire >"$work/lire.txt"
"$build/bench/valutrix-lib-bench" --corpus euro >"$work/euro.txt"

python3 - "$work/valutrix-lib-bench.json" "$work/valutrix-lib-bench-soft.json" >"$work/c.txt" <<'PY'
import json, re, sys
def medians(path):
    # (benchmark, case, the caller's x87 flags or None, threads)
    rows = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        m = re.match(r"(\w+)/(\d+)(?:/(\d+))?/real_time/threads:(\d+)", b["run_name"])
        rows[(m[1], int(m[2]), None if m[3] is None else int(m[3]), int(m[4]))] = b
    return rows
native, soft = medians(sys.argv[1]), medians(sys.argv[2])
threads = max(k[3] for k in native)
flags = {0: "flags clear", 1: "inexact standing"}
print(f"C library (x87 build): call / core entry point, and throughput scaling over {threads} threads")
print("  (the library's caller with its x87 flags clear, or with the inexact flag standing as in the core's loop)")
for case in sorted({k[1] for k in native}):
    core1, coreN = native[("CoreEntryPoint", case, None, 1)], native[("CoreEntryPoint", case, None, threads)]
    core_scaling = coreN["items_per_second"] / (threads * core1["items_per_second"])
    for f in (1, 0):
        lib1, libN = native[("LibraryCall", case, f, 1)], native[("LibraryCall", case, f, threads)]
        ratio1 = lib1["real_time"] / core1["real_time"]
        ratioN = coreN["items_per_second"] / libN["items_per_second"]
        scaling = libN["items_per_second"] / (threads * lib1["items_per_second"])
        print(f"  {lib1['label']:34} core {core1['real_time']:6.1f} ns, library {lib1['real_time']:6.1f} ns: "
              f"{ratio1:.3f}x (target <= 1.2); {threads} threads: {ratioN:.3f}x, scaling {scaling:.2f} "
              f"(target >= 0.8; the core's own {core_scaling:.2f})")
print("native software back-end, one thread (the npm package's baseline):")
for case in sorted({k[1] for k in soft}):
    row = soft[("LibraryCall", case, 0, 1)]
    print(f"  soft {row['label'].split(',')[0]}: {row['real_time']:.1f} ns a text")
PY
cat "$work/c.txt"
PYTHONPATH=$build/lib/python /usr/bin/python3 "$here/python_bench.py" "$work/lire.txt" "${PY_TEXTS:-1000000}"
node "$here/js_bench.mjs" "$package" "$work/lire.txt" "$work/euro.txt" | tee "$work/js.txt"
python3 - "$work/c.txt" "$work/js.txt" <<'PY'
import re, sys
soft = dict(re.findall(r"soft (.+?): ([\d.]+) ns", open(sys.argv[1]).read()))
js = dict(re.findall(r"js (.+?): ([\d.]+) ns", open(sys.argv[2]).read()))
print("npm package / native software back-end (target at most 2x):")
for name, t in js.items():
    if name in soft:
        print(f"  {name}: {float(t) / float(soft[name]):.2f}x")
PY

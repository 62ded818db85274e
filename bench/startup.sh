#!/usr/bin/env bash
# Start-up of the converter window against the floor of any Qt Widgets
# program (bench/empty_window.cpp), under a private virtual X display: time
# from exec until the first top-level window is mapped, the CPU time the
# program's threads used until then (which a busy machine disturbs less than
# the wall time), and peak resident memory (VmHWM) half a second later, after
# the first paint. Medians of STARTUP_RUNS runs (default 11) after one warm-up
# run each; the two programs take turns.
#
#   bench/startup.sh <builddir>
#
# Both run with LC_ALL=it_IT.UTF-8 (the converter's own users; any installed
# locale does for the floor). Targets: at most 1.2 times the floor in time and
# in memory; the CPU time is shown for comparison. Informational: exits 0
# either way unless a program failed to start.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <builddir>}" && pwd)
app="$build/app/valutrix"
floor="$build/bench/valutrix-empty-window"
for exe in "$app" "$floor"; do
    [[ -x "$exe" ]] || { echo "startup: $exe is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "startup: Xvfb is not installed" >&2; exit 1; }

locale=it_IT.UTF-8
grep -qix 'it_IT.utf8' <(locale -a 2>/dev/null) || locale=C.UTF-8
echo "== start-up under Xvfb (LC_ALL=$locale, load average $(cut -d' ' -f1-3 /proc/loadavg))"

out=$(mktemp)
summary=$(mktemp)
trap 'rm -f "$out" "$summary"' EXIT
python3 "$here/startup_probe.py" --runs "${STARTUP_RUNS:-11}" --env "LC_ALL=$locale" --json \
    "floor=$floor" "valutrix=$app" >"$out"
sed '$d' "$out"
tail -n 1 "$out" >"$summary"

python3 "$here/report.py" startup "$summary"


# What the whole-program benchmarks of the batch converter share (sourced by
# bench/batch.sh and bench/table.sh, after `here` is set to bench/): the
# converter of a build, a scratch folder and timed runs.

# bench_start NAME BUILDDIR: sets `build`, `convert` (the build's
# valutrix-convert, which must be there) and `work`, a scratch folder removed
# at exit; NAME begins the script's messages.
bench_start() {
    bench_name=$1
    build=$(cd "$2" && pwd)
    convert="$build/cli/valutrix-convert"
    [[ -x "$convert" ]] || { echo "$bench_name: $convert is not built" >&2; exit 1; }
    work=$(mktemp -d "${TMPDIR:-/tmp}/valutrix-$bench_name.XXXXXX")
    trap 'rm -rf "$work"' EXIT
}

# bench_need COMMAND [WHAT]: stops the script when COMMAND is missing.
bench_need() {
    command -v "$1" >/dev/null || { echo "$bench_name: ${2:-$1} is not installed" >&2; exit 1; }
}

# timed_run INPUT OUTPUT CMD...: one run, "seconds maxrss_kb", with LC_ALL=C.
timed_run() {
    LC_ALL=C python3 "$here/timed.py" "$@"
}

# The median of the "seconds ..." lines on standard input (the lower middle
# one of an even count).
median() {
    sort -n | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}

# timed N INPUT OUTPUT CMD...: the median "seconds maxrss_kb" of N runs.
timed() {
    local n=$1
    shift
    for ((i = 0; i < n; i++)); do timed_run "$@"; done | median
}

#!/bin/sh
# The page's tests and benchmarks over a built site (make web-site) and the
# test packages (make web-npm); make test-web and make bench-web call it from
# the top of the tree after that set-up.
#
#   web/run.sh test TEXTS   the WebAssembly converter of lines in Node against
#                           the dev build's (x87) one on TEXTS generated amount
#                           texts per direction and decimal mark, then the
#                           page's tests in headless Chromium (web/tests/)
#   web/run.sh bench TEXTS  the page's size, time to ready and conversion time
#                           on TEXTS amounts beside the same binding compiled
#                           natively, in one run; then the file area on a
#                           1,000,000-record table beside valutrix-convert --csv
#
# JOBS: the build's parallel jobs (default: the number of processors).
set -eu

usage() { echo "usage: $0 test|bench TEXTS" >&2; exit 2; }
[ $# -eq 2 ] || usage
what=$1
texts=$2
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}
web=build/web
dev=build/dev

# The dev build's targets named, the preset configured first.
build_dev() {
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j "$jobs" --target "$@"
}

case $what in
test)
    build_dev valutrix-convert amount-texts
    tests/e2e/compare-converters.sh --reference $dev/cli/valutrix-convert \
        --candidate $web/node/valutrix-convert --texts $dev/tests/e2e/amount-texts --count "$texts"
    SITE=$root/$web/site CONVERT=$root/$dev/cli/valutrix-convert \
        NODE_CONVERT=$root/$web/node/valutrix-convert SITE_BUILD=$root/$web \
        node --test --test-concurrency=1 web/tests/
    ;;
bench)
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j "$jobs" --target valutrix-binding-bench valutrix-convert
    build_dev amount-texts
    out=$web/bench
    mkdir -p $out
    $dev/tests/e2e/amount-texts --to-euro --mark . --count "$texts" >$out/lire.txt
    $dev/tests/e2e/amount-texts --to-lire --mark . --count "$texts" >$out/euro.txt
    node web/bench/page-bench.js $web/site $out/lire.txt $out/euro.txt \
        build/bench/bench/valutrix-binding-bench
    test -f $out/table.csv || python3 bench/make_table.py $out/table.csv $out/amounts.txt
    node web/bench/files-bench.js $web/site build/bench/cli/valutrix-convert $out/table.csv importo
    ;;
*) usage ;;
esac
